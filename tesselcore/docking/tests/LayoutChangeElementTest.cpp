/*
 * Tests the custom element that turns attribute writes and its first size change into bubbling
 * events. The page listens on the parent "#host" and writes each event to the journal as one line,
 * which Heard hands back. What has been heard so far must therefore be taken out before a step
 * whose events are to be compared exactly. The last test asks the factory directly which tags it
 * makes.
 */
#include "tesselcore/docking/MultiWndExtendResize.h"
#include "tesselcore/docking/UIObjectFactory.h"
#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/dom/Length.h"

#include "LayoutPage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::Contains;
using ::testing::IsEmpty;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// Compared with a whole journal line, so the address, the parameter text and the bubbling are
// checked at once.
constexpr const char* kAgency = "/agency-message {\"agency-message\" : \"agency-message\"} bubbles";
constexpr const char* kAgencyEmpty =
    "/agency-message-empty {\"agency-message-empty\" : \"agency-message-empty\"} bubbles";

// A page whose #host hears every custom event from the change elements inside it as
// "<uri> <param> bubbles|stays".
class ChangeElementPage : public LayoutPage {
public:
    bool LoadElements(const std::string& inside)
    {
        // Both ids get a size of their own, so that an element without content still has a size to
        // change to.
        if (!LoadBody("<div id=\"host\">" + inside + "</div>",
                      "#r { width: 40px; height: 10px; }\n#copy { width: 40px; height: 10px; }\n")) {
            return false;
        }
        // The journal is captured by value at both levels, since the listener stays on "#host"
        // after this call has returned.
        Act([journal = harness().journal](const DocumentHandle& document) {
            Query(document, L"#host").Custom([journal](ObjectLocalPtr<dom::Event> event) {
                const auto custom = event.Cast<dom::CustomEvent>();
                journal->Write(Utility::ConvertString(custom->GetUri() + L" " + custom->GetParam()) +
                               (event->GetBubbles() ? " bubbles" : " stays"));
            });
        });
        return true;
    }

    void Write(const std::wstring& attribute, const std::wstring& value)
    {
        Act([&](const DocumentHandle& document) { Query(document, L"#r").Attr(attribute, value); });
    }

    std::wstring AttributeOf(const std::wstring& attribute)
    {
        std::wstring value;
        OnShown(L"#r", [&](Query found) { value = found.Attr(attribute); });
        return value;
    }
};

// Written without attributes, so that the first "true" comes from a test's own write.
constexpr const char* kElement = "<multiwnd-extend-resize-custom id=\"r\"></multiwnd-extend-resize-custom>";

TEST(LayoutChangeElementTest, TrueSendsOneEventAndIsResetEveryTime)
{
    ChangeElementPage page;
    ASSERT_TRUE(page.LoadElements(kElement));
    // Lets the element connect and be laid out, then discards what it sent, so that the first step
    // does not hear the event of the first size change.
    page.RunUntilIdle();
    page.harness().DrawFrame();
    page.Heard();
    struct Step {
        const wchar_t* attribute;
        const wchar_t* value;
        std::vector<std::string> heard;
    };
    // Each "true" is written twice in a row. The second can count as a change because the element
    // set the attribute back to "false" after the first. Other words send nothing but are set back
    // as well.
    const std::vector<Step> steps = {
        {L"multi-wnd-change", L"true", {kAgency}},
        {L"multi-wnd-change", L"true", {kAgency}},
        {L"multi-wnd-change", L"MouseMove", {}},
        {L"multi-wnd-change", L"MouseUp", {}},
        {L"multi-wnd-change-empty", L"true", {kAgencyEmpty}},
        {L"multi-wnd-change-empty", L"true", {kAgencyEmpty}},
        {L"multi-wnd-change-empty", L"yes", {}},
    };
    for (const Step& step : steps) {
        page.Write(step.attribute, step.value);
        EXPECT_EQ(page.Heard(), step.heard) << Utility::ConvertString(step.attribute) << " = "
                                            << Utility::ConvertString(step.value);
        // Both attributes are read after every step, so a write to one must not leave the other at
        // anything but "false".
        EXPECT_EQ(page.AttributeOf(L"multi-wnd-change"), L"false");
        EXPECT_EQ(page.AttributeOf(L"multi-wnd-change-empty"), L"false");
    }
}

TEST(LayoutChangeElementTest, MarkupHoldingTrueSendsWhenItConnects)
{
    ChangeElementPage page;
    // The host starts empty, so the element can be made with the attribute already set and
    // connected afterwards.
    ASSERT_TRUE(page.LoadElements(""));
    page.Heard();
    page.Act([](const DocumentHandle& document) {
        Query(document, L"#host")
            .Append(Query(std::wstring(L"<multiwnd-extend-resize-custom id=\"r\" multi-wnd-change=\"true\">"
                                       L"</multiwnd-extend-resize-custom>")));
    });
    // The element's first size change may come in the same frame or a later one.
    EXPECT_THAT(page.Heard(), Contains(kAgency).Times(1));
    EXPECT_EQ(page.AttributeOf(L"multi-wnd-change"), L"false");
}

// Each element sends its first size change once; a clone is an element of its own.
TEST(LayoutChangeElementTest, TheFirstSizeChangeSendsWindowResizeOncePerElement)
{
    ChangeElementPage page;
    ASSERT_TRUE(page.LoadElements(""));
    page.Heard();
    // Work already queued runs first, the frame then gives elements their sizes, and the second
    // run delivers what that frame queued.
    const auto settle = [&] {
        page.RunUntilIdle();
        page.harness().DrawFrame();
        page.RunUntilIdle();
    };
    page.Act([](const DocumentHandle& document) {
        Query(document, L"#host").Append(Query(std::wstring(L"<multiwnd-extend-resize-custom id=\"r\"></multiwnd-extend-resize-custom>")));
    });
    settle();
    EXPECT_THAT(page.Heard(), ElementsAre("/window-resize {\"result\":\"change\"} bubbles"));
    page.Act([](const DocumentHandle& document) {
        // An inline width of 60 overrides the style sheet's 40, so the size really changes a
        // second time.
        Query(document, L"#r").Css(cssom::CssPropertyName::Width, cssom::Length(60, cssom::Unit::Pixels));
    });
    settle();
    EXPECT_THAT(page.Heard(), IsEmpty()) << "a second size change";
    page.Act([](const DocumentHandle& document) {
        Query original(document, L"#r");
        // The copy gets its own id, which keeps ids unique and matches the "#copy" size rule. It
        // is cloned from an element that has already sent its event, so the sent state must not
        // come along.
        Query(document, L"#host").Append(original.Clone(false, false, true).Attr(L"id", L"copy"));
    });
    settle();
    EXPECT_THAT(page.Heard(), ElementsAre("/window-resize {\"result\":\"change\"} bubbles")) << "the clone's own";
}

TEST(LayoutChangeElementTest, TheFactoryMakesOnlyTheExactTag)
{
    ChangeElementPage page;
    ASSERT_TRUE(page.LoadElements(""));
    page.harness().OnWindow([] {
        // The refused tags are near misses: a capital letter, one letter short, one letter over, a
        // bare prefix and an empty name. Matching by prefix or without regard to case would fail
        // here.
        UIObjectFactory factory;
        const std::vector<std::pair<std::wstring, bool>> tags = {
            {L"multiwnd-extend-resize-custom", true},  {L"Multiwnd-extend-resize-custom", false},
            {L"multiwnd-extend-resize-custo", false},  {L"multiwnd-extend-resize-customs", false},
            {L"multiwnd-extend-resize", false},        {L"", false},
        };
        for (const auto& [tag, made] : tags) {
            const auto element = factory.CreateCustomElement(tag);
            EXPECT_EQ(static_cast<bool>(element), made) << Utility::ConvertString(tag);
            if (element) {
                EXPECT_EQ(element->GetNodeName(), tag);
            }
        }
        // The factory makes elements and no scripts, so a script request must come back empty.
        EXPECT_FALSE(factory.CreateScript(L"gallery/multiwnd"));
    });
}

}  // namespace
}  // namespace norvane::tessel::test
