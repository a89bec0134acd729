#include "ControlPage.h"

#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/ui/Popup.h"
#include "tesselcore/ui/PopupMenu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// Three items, the second with a sub-menu of two.
constexpr const wchar_t* kJson = LR"({"menu": [
    {"menu-label": "One", "menu-data": "1"},
    {"menu-label": "Two", "menu-data": "2", "sub-menu": [
        {"menu-label": "Two A", "menu-data": "2a"},
        {"menu-label": "Two B", "menu-data": "2b"}
    ]},
    {"menu-label": "Three", "menu-data": "3"}
]})";

// Item centres of a menu at (100, 100): its border is 1 px, its items 28 px high and 158 px wide.
constexpr float kItemX = 150;
constexpr float ItemY(int index)
{
    return 101 + 28 * index + 14;
}

// Menus at (100, 100) on a page with a box outside them that hears the presses; the item callback writes
// "item <label> <data>" and returns `result`, onClose writes "closed".
class PopupMenuInteractionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page.LoadBody("<div id=\"outside\"></div>",
                                  "#outside { position: absolute; left: 600px; top: 500px; width: 100px; height: 40px; }"));
        page.Act([&](const DocumentHandle& document) {
            Query(document, L"#outside").MouseDown(page.Note("outside mousedown")).ContextMenu(page.Note("outside contextmenu"));
        });
    }

    using Fill = std::function<void(ui::PopupMenu& menu, const DocumentHandle& document)>;

    // Builds a menu in the parent (the body when empty), fills it, binds the item callback and opens it
    // with Open2, or with Open.
    void OpenMenu(const Fill& fill, bool open2 = true, const std::wstring& parent = std::wstring())
    {
        page.Act([&](const DocumentHandle& document) {
            ui::PopupMenu menu;
            parent.empty() ? menu.Build(document) : menu.Build(document, Query(document, parent));
            fill(menu, document);
            menu.SetOffset(Offset(100, 100)).OnItemClick(ItemCallback());
            open2 ? menu.Open2(page.Note("closed")) : menu.Open();
        });
    }

    void OpenJsonMenu(bool open2 = true) { OpenMenu([](ui::PopupMenu& menu, auto&) { menu.AddItemList(kJson); }, open2); }

    ui::PopupMenu::ItemClick ItemCallback()
    {
        return [journal = page.harness().journal, result = result](const std::wstring& label, const std::wstring& data,
                                                                    Query& item) {
            journal->Write("item " + Utility::ConvertString(label) + " " + Utility::ConvertString(data) +
                           (item.HasClass(L"tessel-ui-popup-menu-item") ? "" : " not an item"));
            return *result;
        };
    }

    int Menus() { return page.Count(L".tessel-ui-popup-menu"); }

    ControlPage page;
    std::shared_ptr<int> result = std::make_shared<int>(1);
};

TEST_F(PopupMenuInteractionTest, Open2CapsTheHeightAtAFloatMaxHeightWhenTheItemsAreTaller)
{
    struct Case {
        const char* what;
        Variant cap;
        int items;
        bool capped;
    };
    const Case cases[] = {
        {"five items under a float 100", Variant(100.0f), 5, true},
        {"four items under a float 100", Variant(100.0f), 4, true},
        {"three items under a float 100", Variant(100.0f), 3, false},
        {"five items under an int 100", Variant(100), 5, false},
        {"five items under a string 100", Variant(L"100"), 5, false},
        {"five items under a float 0", Variant(0.0f), 5, false},
        {"five items without a cap", Variant(), 5, false},
    };
    for (const Case& c : cases) {
        OpenMenu([&](ui::PopupMenu& menu, auto&) {
            for (int i = 0; i < c.items; ++i) {
                menu.AddItem(L"item", L"", false);
            }
            menu.GetTarget().Data(L"max-height", c.cap);
        });
        Variant overflow;
        Variant height;
        float laidOut = 0;
        page.OnShown(L".tessel-ui-popup-menu", [&](Query menu) {
            overflow = menu.Css(cssom::CssPropertyName::OverflowY);
            height = menu.Css(cssom::CssPropertyName::Height);
            laidOut = menu.Height();
        });
        if (c.capped) {
            EXPECT_TRUE(overflow.IsAuto()) << c.what;
            EXPECT_EQ(laidOut, 100) << c.what;
        } else {
            EXPECT_TRUE(overflow.IsNull()) << c.what;
            EXPECT_TRUE(height.IsNull()) << c.what;
            EXPECT_EQ(laidOut, 28 * c.items + 2) << c.what;
        }
        page.MouseDown(650, 520);
        page.Heard();
    }
}

TEST_F(PopupMenuInteractionTest, Open2MarksThePopupElementWithTheUuidOfItsOpening)
{
    OpenJsonMenu();
    std::wstring first;
    page.OnShown(L".tessel-ui-popup", [&](Query popup) { first = popup.Data(L"uuid").GetString(); });
    page.MouseDown(650, 520);
    OpenJsonMenu();
    std::wstring second;
    page.OnShown(L".tessel-ui-popup", [&](Query popup) { second = popup.Data(L"uuid").GetString(); });
    EXPECT_FALSE(first.empty());
    EXPECT_FALSE(second.empty());
    EXPECT_NE(first, second);
}

// A press inside a menu that holds a disabled item, or one that page code marked as having a sub-menu,
// stops at the document: not even a later capture listener there hears it.
TEST_F(PopupMenuInteractionTest, APressInsideAMenuWithADisabledOrHasSubItemStopsAtTheDocument)
{
    struct Case {
        const char* what;
        Fill fill;
        bool stopped;
    };
    const Case cases[] = {
        {"plain items", [](ui::PopupMenu& m, auto&) { m.AddItem(L"a", L"", false).AddItem(L"b", L"", false); }, false},
        {"a disabled item", [](ui::PopupMenu& m, auto&) { m.AddItem(L"a", L"", false).AddItem(L"b", L"", true); }, true},
        {"an item marked has-sub", [](ui::PopupMenu& m, auto&) {
             m.AddItem(L"a", L"", false).AddItem(L"b", L"", false);
             m.GetTarget().Children().Eq(1).AddClass(L"tessel-ui-popup-menu-item-has-sub");
         }, true},
    };
    for (const Case& c : cases) {
        OpenMenu(c.fill);
        page.Act([&](const DocumentHandle& document) {
            Query(document).MouseDown(page.Note("document mousedown"), true, L"later");
            Query(document, L".tessel-ui-popup-menu-item").MouseDown(page.Note("item mousedown"));
        });
        page.MouseDown(kItemX, ItemY(0));
        if (c.stopped) {
            EXPECT_THAT(page.Heard(), IsEmpty()) << c.what;
        } else {
            EXPECT_THAT(page.Heard(), ElementsAre("document mousedown", "item mousedown")) << c.what;
        }
        EXPECT_EQ(Menus(), 1) << c.what;
        page.Act([](const DocumentHandle& document) { Query(document).Unbind(dom::EventType::MouseDown, L"later", true); });
        page.MouseDown(650, 520);
        EXPECT_THAT(page.Heard(), ElementsAre("closed", "outside mousedown")) << c.what;
    }
}

// Open closes at a mouse down or a context menu outside, with no callback; Open2 calls onClose at a
// mouse down, and a context-menu request, which raises no ContextMenuDown, leaves it open.
TEST_F(PopupMenuInteractionTest, OpenAndOpen2CloseOnTheirOwnPresses)
{
    OpenJsonMenu(false);
    page.ContextMenu(650, 520);
    EXPECT_THAT(page.Heard(), ElementsAre("outside contextmenu"));
    EXPECT_EQ(Menus(), 0);
    OpenJsonMenu(false);
    page.MouseDown(650, 520);
    EXPECT_THAT(page.Heard(), ElementsAre("outside mousedown"));
    EXPECT_EQ(Menus(), 0);

    OpenJsonMenu();
    page.ContextMenu(650, 520);
    EXPECT_THAT(page.Heard(), ElementsAre("outside contextmenu"));
    EXPECT_EQ(Menus(), 1);
    page.Wheel(650, 520, 50);
    EXPECT_THAT(page.Heard(), ElementsAre("closed"));
    EXPECT_EQ(Menus(), 0);
    page.MouseDown(650, 520);
    EXPECT_THAT(page.Heard(), ElementsAre("outside mousedown"));
}

// However an Open2 menu was closed, its listeners stay until the next press anywhere, which calls
// onClose once.
TEST_F(PopupMenuInteractionTest, AfterAnyCloseTheNextPressCallsOnCloseOnce)
{
    struct Case {
        const char* what;
        std::function<void(ControlPage&)> close;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"an item result of 1", [](ControlPage& p) { p.Click(kItemX, ItemY(0)); }, {"item One 1"}},
        {"Close", [](ControlPage& p) {
             p.Act([](const DocumentHandle& d) { ui::PopupMenu(Query(d, L".tessel-ui-popup-menu")).Close(false); });
         }, {}},
        {"a sub-item click", [](ControlPage& p) {
             p.MouseMove(kItemX, ItemY(1));
             p.Click(300, ItemY(1));
         }, {"item Two A 2a"}},
    };
    for (const Case& c : cases) {
        OpenJsonMenu();
        c.close(page);
        EXPECT_EQ(page.Heard(), c.heard) << c.what;
        EXPECT_EQ(Menus(), 0) << c.what;
        // Inside where the menu was.
        page.MouseDown(kItemX, ItemY(0));
        EXPECT_THAT(page.Heard(), ElementsAre("closed")) << c.what;
        page.MouseDown(650, 520);
        EXPECT_THAT(page.Heard(), ElementsAre("outside mousedown")) << c.what;
    }
}

// The menu sits in a popup (at (400, 300)); a callback result closes that many popups around the item,
// nearest first.
TEST_F(PopupMenuInteractionTest, TheItemResultClosesThatManyPopupsAroundTheItem)
{
    for (const int levels : {0, 1, 2, 3}) {
        page.Act([](const DocumentHandle& document) {
            ui::Popup(Query(L"<div id=\"holder\"></div>")).Build(document, false).SetOffset(Offset(400, 300)).Open(nullptr);
        });
        *result = levels;
        OpenMenu([](ui::PopupMenu& menu, auto&) { menu.AddItem(L"a", L"1", false); }, true, L"#holder");
        page.Click(kItemX, ItemY(0));
        EXPECT_THAT(page.Heard(), ElementsAre("item a 1")) << levels;
        EXPECT_EQ(Menus(), levels >= 1 ? 0 : 1) << levels;
        EXPECT_EQ(page.Count(L"#holder"), levels >= 2 ? 0 : 1) << levels;
        page.MouseDown(650, 520);
        page.Heard();
    }
}

// A click on an item's text or icon hands over the item; disabled items reach the callback too; every
// OnItemClick adds a callback; the click goes no further than the menu element.
TEST_F(PopupMenuInteractionTest, TheCallbackGetsTheItemOfAClickBelowIt)
{
    *result = 0;
    OpenMenu([&](ui::PopupMenu& menu, const DocumentHandle& document) {
        menu.AddItemList(LR"({"menu": [{"menu-label": "Marked", "menu-data": "m", "menu-selected": 1}]})");
        menu.AddItem(L"Off", L"o", true).OnItemClick(ItemCallback());
        Query(document, L"body").Click(page.Note("body click"));
    });
    const std::optional<Rect> icon = page.BoxOf(L".tessel-ui-popup-menu-item-icon");
    ASSERT_TRUE(icon);
    page.Click((icon->left + icon->right) / 2, (icon->top + icon->bottom) / 2);
    EXPECT_THAT(page.Heard(), ElementsAre("item Marked m", "item Marked m"));
    ASSERT_TRUE(page.Click(L".tessel-ui-popup-menu-item-text"));
    EXPECT_THAT(page.Heard(), ElementsAre("item Marked m", "item Marked m"));
    page.Click(kItemX, ItemY(1));
    EXPECT_THAT(page.Heard(), ElementsAre("item Off o", "item Off o"));
    EXPECT_EQ(Menus(), 1);
}

// The shown copy opens 2 px right of its item and top-aligned with it; entering another item closes
// it, entering the item again opens a fresh one.
TEST_F(PopupMenuInteractionTest, TheHoverSubMenuOpensBesideItsItemUntilAnotherItemIsEntered)
{
    OpenJsonMenu();
    page.MouseMove(kItemX, ItemY(1));
    const std::optional<Rect> item = page.BoxOf(L".tessel-ui-popup-menu-item");
    std::optional<Rect> two;
    page.OnShown(L".tessel-ui-popup-menu", [&](Query menu) { two = menu.Children().Eq(1).OffsetRect(); });
    const std::optional<Rect> shown = page.BoxOf(L".tessel-ui-popup-sub-menu-selected");
    ASSERT_TRUE(item && two && shown);
    EXPECT_EQ(two->top, 129);
    EXPECT_EQ(shown->left, two->right + 2);
    EXPECT_EQ(shown->top, two->top);
    EXPECT_EQ(page.Count(L".tessel-ui-popup-sub-menu-selected"), 1);
    EXPECT_EQ(page.Count(L".tessel-ui-popup"), 2);

    page.MouseMove(kItemX, ItemY(2));
    EXPECT_EQ(page.Count(L".tessel-ui-popup-sub-menu-selected"), 0);
    EXPECT_EQ(page.Count(L".tessel-ui-popup"), 1);
    page.MouseMove(kItemX, ItemY(0));
    EXPECT_EQ(page.Count(L".tessel-ui-popup-sub-menu-selected"), 0);

    page.MouseMove(kItemX, ItemY(1));
    EXPECT_EQ(page.Count(L".tessel-ui-popup-sub-menu-selected"), 1);
    // Into the sub-menu, which hangs below the item: still one copy.
    page.MouseMove(300, ItemY(1));
    EXPECT_EQ(page.Count(L".tessel-ui-popup-sub-menu-selected"), 1);
}

TEST_F(PopupMenuInteractionTest, ASubItemClickClosesEveryPopupAroundItAndReportsTheSubItem)
{
    page.Act([](const DocumentHandle& document) {
        ui::Popup(Query(L"<div id=\"holder\"></div>")).Build(document, false).SetOffset(Offset(400, 300)).Open(nullptr);
    });
    *result = 0;
    OpenMenu([](ui::PopupMenu& menu, auto&) { menu.AddItemList(kJson); }, true, L"#holder");
    page.MouseMove(kItemX, ItemY(1));
    page.Click(300, ItemY(2));
    EXPECT_THAT(page.Heard(), ElementsAre("item Two B 2b"));
    EXPECT_EQ(page.Count(L".tessel-ui-popup"), 0);
}

// Custom content given for an empty sub-menu shows on hover; a click on any of its elements closes
// the menu.
TEST_F(PopupMenuInteractionTest, ACustomSubMenuClosesTheMenuWhenClicked)
{
    *result = 0;
    OpenMenu([](ui::PopupMenu& menu, auto&) {
        menu.AddItemList(LR"({"menu": [{"menu-label": "Custom", "sub-menu": []}]})", L"Custom",
                         Query(L"<div id=\"custom\" class=\"custom\"><div id=\"deep\">deep</div></div>"));
    });
    page.MouseMove(kItemX, ItemY(0));
    // The template's and the shown copy's.
    ASSERT_EQ(page.Count(L"#deep"), 2);
    const std::optional<Rect> shown = page.BoxOf(L".tessel-ui-popup-sub-menu-selected");
    ASSERT_TRUE(shown);
    page.Click(shown->left + 5, shown->top + 5);
    EXPECT_THAT(page.Heard(), IsEmpty());
    EXPECT_EQ(Menus(), 0);
}

TEST_F(PopupMenuInteractionTest, IsOpenHoldsFromBuildOnAndAfterAClose)
{
    // Touched on the window thread only.
    std::unique_ptr<ui::PopupMenu> menu;
    std::vector<bool> open;
    page.Act([&](const DocumentHandle& document) {
        menu = std::make_unique<ui::PopupMenu>();
        open.push_back(menu->IsOpen());
        menu->Build(document).AddItem(L"a", L"", false);
        open.push_back(menu->IsOpen());
        menu->SetOffset(Offset(100, 100)).Open();
    });
    page.MouseDown(650, 520);
    EXPECT_EQ(Menus(), 0);
    page.Act([&](const DocumentHandle&) {
        open.push_back(menu->IsOpen());
        menu.reset();
    });
    EXPECT_THAT(open, ElementsAre(false, true, true));
}

// Drawn with the shared sheet: the menu's border and background, the hovered item's highlight, and the
// sub-menu beside it after a 2 px gap of page background.
TEST(PopupMenuPixelTest, TheHoveredItemsSubMenuIsDrawnBesideIt)
{
    ControlPage page(PageHarness::Settings{.pixels = true});
    ASSERT_TRUE(page.LoadBody(""));
    page.Act([](const DocumentHandle& document) {
        ui::PopupMenu().Build(document).AddItemList(kJson).SetOffset(Offset(100, 100)).Open2(nullptr);
    });
    page.MouseMove(kItemX, ItemY(1));
    struct Probe {
        const char* what;
        int x;
        int y;
        const char* colour;
    };
    const Probe probes[] = {
        {"the menu's border", 100, 105, "#4F6479"},
        {"the first item", 250, 105, "#2A3B4D"},
        {"the hovered item", 250, 133, "#3A5C80"},
        {"the menu's right border", 259, 133, "#4F6479"},
        {"the gap", 260, 133, "#203040"},
        {"the sub-menu's border", 261, 133, "#4F6479"},
        {"the sub-menu", 395, 133, "#2A3B4D"},
        {"beyond the sub-menu", 401, 133, "#203040"},
        {"below the menu", 150, 190, "#203040"},
    };
    for (const Probe& probe : probes) {
        EXPECT_EQ(page.PixelAt(probe.x, probe.y), probe.colour) << probe.what;
    }
}

}  // namespace
}  // namespace norvane::tessel::test
