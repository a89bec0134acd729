/*
 * Checks the markup a popup menu makes from single items, from lists of labels and from JSON, by
 * comparing dumps of the whole menu element. Menu builds a menu inside one page.Act, lets the test
 * fill it and returns the dump; Json does this for one JSON text, and MenuDump writes the expected
 * string. As whole strings are compared, the order of classes and attributes and the depth of each
 * line count too. The last test opens its menu and reads the laid-out element instead.
 */
#include "ControlPage.h"

#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/ui/PopupMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using DocumentHandle = ObjectLocalPtr<dom::Document>;

// Menus built on a page and dumped as markup, before they are opened.
class PopupMenuContentTest : public ::testing::Test {
protected:
    // The inner node "own" is what the tests hand to AddItemList as extra; counting it in the page
    // afterwards tells whether a menu took it.
    void SetUp() override { ASSERT_TRUE(page.LoadBody("<div id=\"extra\"><div id=\"own\">own</div></div>")); }

    // The menu element's markup after fill ran on a menu built on the page.
    std::string Menu(const std::function<void(ui::PopupMenu& menu, const DocumentHandle& document)>& fill)
    {
        // Filled inside the callback and converted after it, since the menu is a local of the
        // callback and is gone once that returns.
        std::wstring dump;
        page.Act([&](const DocumentHandle& document) {
            ui::PopupMenu menu;
            menu.Build(document);
            fill(menu, document);
            dump = menu.GetTarget().Html(false, false);
        });
        return Utility::ConvertString(dump);
    }

    // The markup of a menu from one JSON text.
    std::string Json(const std::wstring& json)
    {
        // Passes neither a match label nor extra nodes, so an empty sub-menu gets no template in
        // these dumps.
        return Menu([&](ui::PopupMenu& menu, const DocumentHandle&) { menu.AddItemList(json); });
    }

    ControlPage page;
};

// The markup of one "#1" dump of a menu element holding the given lines, each one level deeper.
std::string MenuDump(const std::vector<std::string>& lines)
{
    // Adds one tab to each entry, not to each line: an entry "\tkept" comes out with two tabs, but
    // an entry that holds line breaks must bring the full depth of its later lines itself. An
    // empty list gives just the opening and closing lines of the menu.
    std::string dump = "#1\n<div class=\"tessel-ui-popup-menu\">\n";
    for (const std::string& line : lines) {
        dump += "\t" + line + "\n";
    }
    return dump + "</div>\n\n";
}

TEST_F(PopupMenuContentTest, BuildMakesTheMenuTheTargetInsideAPopupElement)
{
    std::wstring popup;
    // Starts as true, so the check fails if the callback never ran.
    bool openBefore = true;
    page.Act([&](const DocumentHandle& document) {
        ui::PopupMenu menu;
        // Asked before Build, when the menu has no elements yet.
        openBefore = menu.IsOpen();
        menu.Build(document).AddItem(L"a", L"1", false);
        // The target is the menu element, so the popup around it is reached as its parent. The
        // dump starts at the popup, which puts the menu and its items one level deeper than in the
        // other tests.
        popup = menu.GetTarget().Parent().Html(false, false);
    });
    EXPECT_FALSE(openBefore);
    EXPECT_EQ(Utility::ConvertString(popup),
              "#1\n<div class=\"tessel-ui-popup\">\n\t<div class=\"tessel-ui-popup-menu\">\n"
              "\t\t<div class=\"tessel-ui-popup-menu-item\" data-menu-item-data=\"1\" data-menu-item-label=\"a\">\n"
              "\t\t\ta\n\t\t</div>\n\t</div>\n</div>\n\n");
    // Nothing was inserted.
    EXPECT_EQ(page.Count(L".tessel-ui-popup"), 0);
}

// AddItem shows a tag as text; the lists parse it into an element; extra labels or data are left out.
// The dump writes text as it is: a text child stays on one line, an element child spans three.
TEST_F(PopupMenuContentTest, AddItemShowsTheLabelAsTextAndTheListsParseIt)
{
    // The third argument sets the disabled class, on the first item only. The markup and the
    // character reference stay as written, both in the text and in the label attribute.
    EXPECT_EQ(Menu([](ui::PopupMenu& menu, const DocumentHandle&) {
                  menu.AddItem(L"<div>A</div>", L"1", true).AddItem(L"B&#x4e00;", L"2", false);
              }),
              MenuDump({"<div class=\"tessel-ui-popup-menu-item tessel-ui-popup-menu-item-disabled\" "
                        "data-menu-item-data=\"1\" data-menu-item-label=\"<div>A</div>\">",
                        "\t<div>A</div>", "</div>",
                        "<div class=\"tessel-ui-popup-menu-item\" data-menu-item-data=\"2\" "
                        "data-menu-item-label=\"B&#x4e00;\">",
                        "\tB&#x4e00;", "</div>"}));

    // Three labels meet two data strings, so two items are made and "C" is dropped. Only the shown
    // content is parsed: "B&#x4e00;" becomes B and the one character written below as the UTF-8
    // bytes e4 b8 80, while the label attribute keeps the raw text.
    EXPECT_EQ(Menu([](ui::PopupMenu& menu, const DocumentHandle&) {
                  const std::vector<std::wstring> labels{L"<div>A</div>", L"B&#x4e00;", L"C"};
                  const std::vector<std::wstring> datas{L"1", L"2"};
                  menu.AddItemList(labels, datas);
              }),
              MenuDump({"<div class=\"tessel-ui-popup-menu-item\" data-menu-item-data=\"1\" "
                        "data-menu-item-label=\"<div>A</div>\">",
                        "\t<div>", "\t\tA", "\t</div>", "</div>",
                        "<div class=\"tessel-ui-popup-menu-item\" data-menu-item-data=\"2\" "
                        "data-menu-item-label=\"B&#x4e00;\">",
                        "\tB\xe4\xb8\x80", "</div>"}));
}

// Each key of an entry, alone: the element order is icon, text, arrow, template.
TEST_F(PopupMenuContentTest, EachJsonKeyOfAnEntryGivesItsPart)
{
    const std::string text = "\t<div class=\"tessel-ui-popup-menu-item-text\">";
    // One entry of three lines. MenuDump indents only its first line, so the glyph and the closing
    // tag already carry their final three and two tabs.
    const std::string arrow = "\t<div class=\"tessel-ui-popup-menu-item-icon\">\n\t\t\t\xee\x81\x94\n\t\t</div>";
    struct Case {
        const wchar_t* entry;
        std::vector<std::string> lines;
    };
    // An entry without keys still gives empty data, ex1 and label attributes and an empty text
    // element. A number serves as data, 7 giving "7". The selection is on for 1 and for the string
    // "2" and off for 0; only a selected entry gets an icon element, with its own menu-icon in
    // place of the default mark. An array as sub-menu gives the arrow even when empty, whereas an
    // object gives nothing. In the last case the parent is marked but its selected sub-entry is
    // not, as the parent has no sub-select flag.
    const Case cases[] = {
        {LR"({})",
         {"<div class=\"tessel-ui-popup-menu-item\" data-menu-item-data=\"\" data-menu-item-data-ex1=\"\" "
          "data-menu-item-label=\"\">",
          text, "\t</div>", "</div>"}},
        {LR"({"menu-label": "<div>L</div>", "menu-data": 7, "menu-data-ex1": "x"})",
         {"<div class=\"tessel-ui-popup-menu-item\" data-menu-item-data=\"7\" data-menu-item-data-ex1=\"x\" "
          "data-menu-item-label=\"<div>L</div>\">",
          text, "\t\t<div>", "\t\t\tL", "\t\t</div>", "\t</div>", "</div>"}},
        {LR"({"menu-label": "S", "menu-selected": 1})",
         {"<div class=\"tessel-ui-popup-menu-item tessel-ui-popup-menu-item-selected\" data-menu-item-data=\"\" "
          "data-menu-item-data-ex1=\"\" data-menu-item-label=\"S\">",
          "\t<div class=\"tessel-ui-popup-menu-item-icon\">", "\t\t\xee\x81\x85", "\t</div>", text, "\t\tS",
          "\t</div>", "</div>"}},
        {LR"({"menu-label": "S", "menu-selected": "2", "menu-icon": "&#x2713;"})",
         {"<div class=\"tessel-ui-popup-menu-item tessel-ui-popup-menu-item-selected\" data-menu-item-data=\"\" "
          "data-menu-item-data-ex1=\"\" data-menu-item-label=\"S\">",
          "\t<div class=\"tessel-ui-popup-menu-item-icon\">", "\t\t\xe2\x9c\x93", "\t</div>", text, "\t\tS",
          "\t</div>", "</div>"}},
        {LR"({"menu-label": "N", "menu-selected": 0, "menu-icon": "&#x2713;"})",
         {"<div class=\"tessel-ui-popup-menu-item\" data-menu-item-data=\"\" data-menu-item-data-ex1=\"\" "
          "data-menu-item-label=\"N\">",
          text, "\t\tN", "\t</div>", "</div>"}},
        {LR"({"menu-label": "E", "sub-menu": []})",
         {"<div class=\"tessel-ui-popup-menu-item\" data-menu-item-data=\"\" data-menu-item-data-ex1=\"\" "
          "data-menu-item-label=\"E\">",
          text, "\t\tE", "\t</div>", arrow, "</div>"}},
        {LR"({"menu-label": "T", "sub-menu": {"menu-label": "not an array"}})",
         {"<div class=\"tessel-ui-popup-menu-item\" data-menu-item-data=\"\" data-menu-item-data-ex1=\"\" "
          "data-menu-item-label=\"T\">",
          text, "\t\tT", "\t</div>", "</div>"}},
        {LR"({"menu-label": "U", "menu-selected": 1, "sub-menu": [{"menu-label": "u1", "menu-selected": 1}]})",
         {"<div class=\"tessel-ui-popup-menu-item tessel-ui-popup-menu-item-selected\" data-menu-item-data=\"\" "
          "data-menu-item-data-ex1=\"\" data-menu-item-label=\"U\">",
          "\t<div class=\"tessel-ui-popup-menu-item-icon\">", "\t\t\xee\x81\x85", "\t</div>", text, "\t\tU",
          "\t</div>", arrow, "\t<div class=\"tessel-ui-popup-sub-menu\">",
          "\t\t<div class=\"tessel-ui-popup-menu-item\" data-menu-item-data=\"\" data-menu-item-data-ex1=\"\" "
          "data-menu-item-label=\"u1\">",
          "\t\t" + text, "\t\t\t\tu1", "\t\t\t</div>", "\t\t</div>", "\t</div>", "</div>"}},
    };
    // Each entry is wrapped as the only one of a "menu" array, so its dump holds that item and
    // nothing else.
    for (const Case& c : cases) {
        EXPECT_EQ(Json(std::wstring(LR"({"menu": [)") + c.entry + L"]}"), MenuDump(c.lines))
            << Utility::ConvertString(c.entry);
    }
}

// Two entries, the first with a label and a data string only, the second with a sub-select flag and two
// sub-entries of which the second is selected.
TEST_F(PopupMenuContentTest, TheTwoEntryExampleGivesTwoItemsWithAnIconColumnInTheSubMenu)
{
    // The first entry has no selection and no sub-menu, so its item is just a text element. The
    // flag stands on the parent "Two" but acts on its sub-entries.
    const std::string dump = Json(LR"({"menu": [
        {"menu-label": "One", "menu-data": "1"},
        {"menu-label": "Two", "menu-data": "2", "menu-sub-select-flag": 1, "sub-menu": [
            {"menu-label": "A", "menu-data": "a"},
            {"menu-label": "B", "menu-data": "b", "menu-selected": 1}
        ]}
    ]})");
    // With the flag, both sub-entries get an icon element in front of the text: the one of "A"
    // stays empty and the one of "B" holds the mark, and only "B" has the selected class. The
    // parents get no such column; the icon element of "Two" after its text is the arrow.
    EXPECT_EQ(dump,
              MenuDump({
                  "<div class=\"tessel-ui-popup-menu-item\" data-menu-item-data=\"1\" data-menu-item-data-ex1=\"\" "
                  "data-menu-item-label=\"One\">",
                  "\t<div class=\"tessel-ui-popup-menu-item-text\">", "\t\tOne", "\t</div>", "</div>",
                  "<div class=\"tessel-ui-popup-menu-item\" data-menu-item-data=\"2\" data-menu-item-data-ex1=\"\" "
                  "data-menu-item-label=\"Two\">",
                  "\t<div class=\"tessel-ui-popup-menu-item-text\">", "\t\tTwo", "\t</div>",
                  "\t<div class=\"tessel-ui-popup-menu-item-icon\">", "\t\t\xee\x81\x94", "\t</div>",
                  "\t<div class=\"tessel-ui-popup-sub-menu\">",
                  "\t\t<div class=\"tessel-ui-popup-menu-item\" data-menu-item-data=\"a\" data-menu-item-data-ex1=\"\" "
                  "data-menu-item-label=\"A\">",
                  "\t\t\t<div class=\"tessel-ui-popup-menu-item-icon\">", "\t\t\t</div>",
                  "\t\t\t<div class=\"tessel-ui-popup-menu-item-text\">", "\t\t\t\tA", "\t\t\t</div>", "\t\t</div>",
                  "\t\t<div class=\"tessel-ui-popup-menu-item tessel-ui-popup-menu-item-selected\" "
                  "data-menu-item-data=\"b\" data-menu-item-data-ex1=\"\" data-menu-item-label=\"B\">",
                  "\t\t\t<div class=\"tessel-ui-popup-menu-item-icon\">", "\t\t\t\t\xee\x81\x85", "\t\t\t</div>",
                  "\t\t\t<div class=\"tessel-ui-popup-menu-item-text\">", "\t\t\t\tB", "\t\t\t</div>", "\t\t</div>",
                  "\t</div>",
                  "</div>",
              }));
}

// An empty sub-menu takes extra's nodes when its label is matchLabel, exactly; otherwise it has none.
TEST_F(PopupMenuContentTest, AnEmptySubMenuOfTheMatchingLabelTakesTheExtraNodes)
{
    // "Pick" has no sub-menu at all and "Custom" an empty one, so a matching label can be told
    // apart from a matching label with a place for the nodes.
    const std::wstring json = LR"({"menu": [{"menu-label": "Pick"}, {"menu-label": "Custom", "sub-menu": []}]})";
    struct Case {
        const wchar_t* matchLabel;
        int templates;
        int extraLeftInPage;
    };
    // Only the exact label takes the nodes: a different case and a mere prefix both fail, and
    // "Pick" matches an entry that has no sub-menu to fill.
    const Case cases[] = {{L"Custom", 1, 0}, {L"custom", 0, 1}, {L"Custo", 0, 1}, {L"Pick", 0, 1}};
    for (const Case& c : cases) {
        // Loaded anew for each case, because a match moves "own" out of the page and the next case
        // needs it back.
        ASSERT_TRUE(page.LoadBody("<div id=\"extra\"><div id=\"own\">own</div></div>"));
        int templates = -1;
        std::wstring content;
        page.Act([&](const DocumentHandle& document) {
            ui::PopupMenu menu;
            // The nodes are moved, not copied. The menu is never inserted in the page, so after a
            // match the page counts no "own" any more.
            menu.Build(document).AddItemList(json, c.matchLabel, Query(document, L"#own"));
            const Query found = menu.GetTarget().Find(L".tessel-ui-popup-sub-menu");
            templates = found.GetLength();
            content = found.Html(false, false);
        });
        EXPECT_EQ(templates, c.templates) << Utility::ConvertString(c.matchLabel);
        EXPECT_EQ(page.Count(L"#own"), c.extraLeftInPage) << Utility::ConvertString(c.matchLabel);
        if (c.templates == 1) {
            EXPECT_EQ(Utility::ConvertString(content),
                      "#1\n<div class=\"tessel-ui-popup-sub-menu\">\n\t<div id=\"own\">\n\t\town\n\t</div>\n</div>\n\n");
        }
    }
}

TEST_F(PopupMenuContentTest, SubEntriesGetNoSelectionMarkWithoutTheSubSelectFlag)
{
    const std::string dump = Json(LR"({"menu": [{"menu-label": "P", "sub-menu": [{"menu-label": "s", "menu-selected": 1}]}]})");
    EXPECT_EQ(dump.find("tessel-ui-popup-menu-item-selected"), std::string::npos) << dump;
    // These bytes are the default selection mark, the same glyph that the selected entries show in
    // the tests above; with the class check this covers both signs of a selection.
    EXPECT_EQ(dump.find("\xee\x81\x85"), std::string::npos) << dump;
}

// Text that is not JSON, or has no "menu" array, adds nothing; markup that does not parse throws and
// adds nothing either, not even the entries before it, and leaves extra where it was.
TEST_F(PopupMenuContentTest, JsonThatGivesNoItemsOrDoesNotParseAddsNothing)
{
    // In turn: no text, text that breaks off, an array at the top level, a "menu" that is an
    // object, and an empty "menu" array. None of them throws; the menu stays an empty element.
    for (const wchar_t* json : {L"", L"{\"menu\": ", L"[1, 2]", L"{\"menu\": {\"menu-label\": \"a\"}}", L"{\"menu\": []}"}) {
        EXPECT_EQ(Json(json), "#1\n<div class=\"tessel-ui-popup-menu\">\n</div>\n\n") << Utility::ConvertString(json);
    }

    std::string thrown;
    std::wstring dump;
    page.Act([&](const DocumentHandle& document) {
        ui::PopupMenu menu;
        // Added before the failing list, to show that a failure leaves earlier items alone.
        menu.Build(document).AddItem(L"kept", L"", false);
        try {
            // The first entry is valid and its label matches, so on its own it would take "own";
            // the second entry's label does not parse. Adding items or moving nodes entry by entry
            // would leave "fine" in the menu and "own" out of the page, so the whole list has to
            // be parsed before either is touched.
            menu.AddItemList(LR"({"menu": [{"menu-label": "fine", "sub-menu": []}, {"menu-label": "<b>bad</b>"}]})",
                             L"fine", Query(document, L"#own"));
        } catch (const Exception& failure) {
            thrown = Utility::ConvertString(failure.GetMessageAsString());
        }
        // Dumped from the same menu after the exception was caught, so it shows what the failed
        // call left behind.
        dump = menu.GetTarget().Html(false, false);
    });
    EXPECT_NE(thrown, "");
    EXPECT_EQ(Utility::ConvertString(dump), MenuDump({"<div class=\"tessel-ui-popup-menu-item\" "
                                                      "data-menu-item-data=\"\" data-menu-item-label=\"kept\">",
                                                      "\tkept", "</div>"}));
    // Still in the page, although the valid entry before the failure had asked for it.
    EXPECT_EQ(page.Count(L"#own"), 1);
}

TEST_F(PopupMenuContentTest, TheSizeSettersSetTheMenusInlineSize)
{
    float width = 0;
    float height = 0;
    Variant overflow;
    page.Act([&](const DocumentHandle& document) {
        ui::PopupMenu menu;
        // The sizes are set before Open. The PopupMenu object ends with this callback, yet the
        // opened element is still there for OnShown to measure.
        menu.Build(document).AddItem(L"a", L"", false).SetWidth(120).SetHeight(200).Open();
    });
    page.OnShown(L".tessel-ui-popup-menu", [&](Query menu) {
        width = menu.Width();
        height = menu.Height();
        overflow = menu.Css(cssom::CssPropertyName::OverflowY);
    });
    EXPECT_EQ(width, 120);
    EXPECT_EQ(height, 200);
    // A menu with a set size reads overflow-y as auto, so items taller than its 200 scroll inside
    // it.
    EXPECT_TRUE(overflow.IsAuto());
}

}  // namespace
}  // namespace norvane::tessel::test
