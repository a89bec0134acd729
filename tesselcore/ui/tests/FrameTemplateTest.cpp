#include "ControlPage.h"

#include "tesselcore/ui/Dialog.h"
#include "tesselcore/ui/MessageBox.h"
#include "tesselcore/ui/Toast.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using DocumentHandle = ObjectLocalPtr<dom::Document>;

// The glyphs of the close buttons, U+E6A6 and U+E036, as UTF-8.
constexpr const char* kGlyph = "\xee\x9a\xa6";
constexpr const char* kOlderGlyph = "\xee\x80\xb6";

// One element of an expected tree, in document order: its depth, what its start tag holds after "div"
// as the dump writes it, and its text, if any.
struct Element {
    int depth;
    std::string tag;
    std::string text;
};

// The "#1" dump of the tree.
std::string TreeDump(const std::vector<Element>& elements)
{
    std::string dump = "#1\n";
    std::vector<int> open;
    const auto close = [&](int depth) {
        while (!open.empty() && open.back() >= depth) {
            dump += std::string(open.back(), '\t') + "</div>\n";
            open.pop_back();
        }
    };
    for (const Element& element : elements) {
        close(element.depth);
        const std::string indent(element.depth, '\t');
        dump += indent + "<div " + element.tag + ">\n";
        if (!element.text.empty()) {
            dump += indent + "\t" + element.text + "\n";
        }
        open.push_back(element.depth);
    }
    close(0);
    return dump + "\n";
}

// The tree of the newer template of the dialog (prefix "tessel-ui-dialog") or the toast, holding the
// content.
std::vector<Element> NewerTree(const std::string& prefix)
{
    return {
        {0, "class=\"" + prefix + "-frame\"", ""},
        {1, "class=\"" + prefix + "\" tabindex=-1", ""},
        {2, "class=\"" + prefix + "-border\" tabindex=-1", ""},
        {3, "class=\"" + prefix + "-title\"", ""},
        {4, "class=\"" + prefix + "-title-label\"", ""},
        {4, "class=\"" + prefix + "-title-button\"", kGlyph},
        {3, "class=\"" + prefix + "-content\"", ""},
        {4, "id=\"content\"", ""},
        {3, "class=\"" + prefix + "-subtitle\"", ""},
    };
}

// The older template's tree ("wispui-dialog", "wispui-Toast"), its uuid masked.
std::vector<Element> OlderTree(const std::string& prefix)
{
    return {
        {0, "class=\"" + prefix + "-frame\" data-uuid=\"UUID\"", ""},
        {1, "class=\"" + prefix + "\" tabindex=-1", ""},
        {2, "class=\"" + prefix + "-title\"", ""},
        {3, "class=\"" + prefix + "-title-label\"", ""},
        {3, "class=\"" + prefix + "-title-button\"", kOlderGlyph},
        {2, "class=\"" + prefix + "-content\"", ""},
        {3, "id=\"content\"", ""},
        {2, "class=\"" + prefix + "-subtitle\"", ""},
    };
}

// The frame a build made around the content, while the control that holds it lives: the nearest element
// of the frame class, its uuid masked.
std::string FrameDump(const Query& content, const std::wstring& frameClass)
{
    const std::string dump = Utility::ConvertString(content.Closest(L"." + frameClass).Html(false, false));
    return std::regex_replace(dump, std::regex("data-uuid=\"[^\"]+\""), "data-uuid=\"UUID\"");
}

// Builds a control of the type around the content with build and dumps its frame.
template <typename Control>
std::string Built(Query& content, const std::wstring& frameClass, const std::function<void(Control&)>& build)
{
    Control control(content);
    build(control);
    return FrameDump(content, frameClass);
}

// The frames that the templates make, built around a content element and not yet opened: their class
// trees, tab indexes and close glyphs, the older frames' uuid, and the message box's frame closed by the
// parser where its stored markup ends.
TEST(FrameTemplateTest, EachBuildMakesItsTemplatesTree)
{
    struct Case {
        const char* what;
        std::function<std::string(const DocumentHandle&, Query&)> build;
        std::vector<Element> tree;
    };
    const Case cases[] = {
        {"Dialog::Build",
         [](const DocumentHandle& document, Query& content) {
             return Built<ui::Dialog>(content, L"tessel-ui-dialog-frame", [&](ui::Dialog& c) { c.Build(document); });
         },
         NewerTree("tessel-ui-dialog")},
        {"Dialog::Build2",
         [](const DocumentHandle& document, Query& content) {
             return Built<ui::Dialog>(content, L"wispui-dialog-frame",
                                      [&](ui::Dialog& c) { c.Build2(document, Query(), nullptr); });
         },
         OlderTree("wispui-dialog")},
        {"Toast::Build",
         [](const DocumentHandle& document, Query& content) {
             return Built<ui::Toast>(content, L"tessel-ui-toast-frame", [&](ui::Toast& c) { c.Build(document); });
         },
         NewerTree("tessel-ui-toast")},
        {"Toast::Build2",
         [](const DocumentHandle& document, Query& content) {
             return Built<ui::Toast>(content, L"wispui-Toast-frame",
                                     [&](ui::Toast& c) { c.Build2(document, Query(), nullptr); });
         },
         OlderTree("wispui-Toast")},
        {"MessageBox::Build",
         [](const DocumentHandle& document, Query& content) {
             return Built<ui::MessageBox>(content, L"tessel-ui-message-box-frame",
                                          [&](ui::MessageBox& c) { c.Build(document); });
         },
         {
             {0, "class=\"tessel-ui-message-box-frame\"", ""},
             {1, "class=\"tessel-ui-message-box\" tabindex=-1", ""},
             {2, "class=\"tessel-ui-message-box-content\"", ""},
             {3, "id=\"content\"", ""},
             {2, "class=\"tessel-ui-message-box-split\"", ""},
             {3, "class=\"tessel-ui-message-box-split-bar\"", ""},
             {2, "class=\"tessel-ui-message-box-subtitle\"", ""},
         }},
    };
    ControlPage page;
    ASSERT_TRUE(page.LoadBody(std::string()));
    for (const Case& c : cases) {
        std::string dump;
        page.Act([&](const DocumentHandle& document) {
            Query content(L"<div id=\"content\"></div>");
            dump = c.build(document, content);
        });
        EXPECT_EQ(dump, TreeDump(c.tree)) << c.what;
    }
}

}  // namespace
}  // namespace norvane::tessel::test
