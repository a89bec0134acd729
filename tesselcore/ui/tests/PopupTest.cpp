#include "ControlPage.h"

#include "tesselcore/ui/Popup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// Popup contents of 200 x 60 or 200 x 30 made of rows, made fresh for each opening; the first has a
// slot (its second row) for a nested popup. The test sheet pads popup elements by 10 px, so that a
// press can hit one itself; a box outside every popup hears the presses that reach it.
constexpr const char* kStyle = R"(
.tessel-ui-popup { padding: 10px; }
#outside { position: absolute; left: 600px; top: 500px; width: 100px; height: 40px; }
.content { flex-direction: column; width: 200px; background-color: #FF8000; }
.row { height: 30px; }
#inner { background-color: #0080FF; }
)";

// The content of an id: "first", "second" or "inner".
std::wstring ContentMarkup(const std::wstring& id)
{
    const std::wstring slot = id == L"first" ? L"<div id=\"slot\" class=\"row\"></div>" : L"";
    return L"<div id=\"" + id + L"\" class=\"content\"><div id=\"" + id + L"-row\" class=\"row\"></div>" + slot +
           L"</div>";
}

// Popups of fresh contents opened on a page with the box outside them.
class PopupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page.LoadBody("<div id=\"outside\"></div>", kStyle));
        page.Act([&](const DocumentHandle& document) { Listen(Query(document, L"#outside"), "outside"); });
    }

    // Listeners that write "<name> <event>" for the presses.
    void Listen(Query element, const std::string& name)
    {
        element.MouseDown(page.Note(name + " mousedown"))
            .Wheel(page.Note(name + " wheel"))
            .ContextMenu(page.Note(name + " contextmenu"));
    }

    // A new content of the id, its first row listening.
    Query MakeContent(const std::wstring& id)
    {
        Query content(ContentMarkup(id));
        Listen(content.Find(L"#" + id + L"-row"), Utility::ConvertString(id) + "-row");
        return content;
    }

    // Opens a new content of the id in a popup at (x, y) in the body, or in the parent's first
    // element; onClose writes "<id> closed <event type>".
    void Open(const std::wstring& id, float x, float y, const std::wstring& parent = std::wstring(),
              bool stopContextMenu = false)
    {
        page.Act([&](const DocumentHandle& document) {
            ui::Popup popup(MakeContent(id));
            if (parent.empty()) {
                popup.Build(document, stopContextMenu);
            } else {
                popup.Build(document, Query(document, parent), stopContextMenu);
            }
            popup.SetOffset(Offset(x, y)).Open(OnClose(Utility::ConvertString(id)));
        });
    }

    dom::EventListener OnClose(const std::string& id)
    {
        return [journal = page.harness().journal, id](ObjectLocalPtr<dom::Event> event) {
            journal->Write(id + " closed " + std::to_string(static_cast<int>(event->GetType())));
        };
    }

    int Popups() { return page.Count(L".tessel-ui-popup"); }

    ControlPage page;
};

// A popup at (100, 100): its element spans 100 to 320 across, its first row 110 to 140 down.
TEST_F(PopupTest, APressOutsideClosesThePopupOnceAndReachesItsTarget)
{
    struct Case {
        const char* what;
        std::function<void(PageHarness&)> press;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"a mouse down", [](PageHarness& p) { p.MouseDown(650, 520); }, {"first closed 21", "outside mousedown"}},
        {"a wheel turn", [](PageHarness& p) { p.Wheel(650, 520, -50); }, {"first closed 23", "outside wheel"}},
        {"a context menu", [](PageHarness& p) { p.ContextMenu(650, 520); }, {"first closed 15", "outside contextmenu"}},
    };
    for (const Case& c : cases) {
        Open(L"first", 100, 100);
        EXPECT_EQ(page.BoxOf(L"#first-row")->top, 110) << c.what;
        EXPECT_EQ(Popups(), 1) << c.what;

        page.MouseDown(150, 120);
        EXPECT_THAT(page.Heard(), ElementsAre("first-row mousedown")) << c.what;
        EXPECT_EQ(Popups(), 1) << c.what;

        c.press(page);
        EXPECT_EQ(page.Heard(), c.heard) << c.what;
        EXPECT_EQ(Popups(), 0) << c.what;
        EXPECT_EQ(page.Count(L"#first"), 0) << c.what;
        page.MouseDown(650, 520);
        EXPECT_THAT(page.Heard(), ElementsAre("outside mousedown")) << c.what;
        page.MouseUp(650, 520);
    }
}

TEST_F(PopupTest, APressOnThePopupElementItselfCountsAsOutside)
{
    Open(L"first", 100, 100);
    // In the element's padding, beside the content.
    page.MouseDown(105, 105);
    EXPECT_THAT(page.Heard(), ElementsAre("first closed 21"));
    EXPECT_EQ(Popups(), 0);
}

TEST_F(PopupTest, APressInsideOneOfTwoPopupsSideBySideClosesTheOther)
{
    Open(L"first", 100, 100);
    Open(L"second", 400, 100);
    page.MouseDown(450, 120);
    EXPECT_THAT(page.Heard(), ElementsAre("first closed 21", "second-row mousedown"));
    EXPECT_EQ(Popups(), 1);
    EXPECT_EQ(page.Count(L"#second"), 1);
}

// The inner popup sits in the outer one's slot (its second row, 140 to 170 down).
TEST_F(PopupTest, APressInANestedPopupIsInsideBothAndOneBesideItClosesOnlyTheInnerOne)
{
    Open(L"first", 100, 100);
    Open(L"inner", 400, 300, L"#slot");
    int inSlot = 0;
    page.OnShown(L"#slot", [&](Query slot) { inSlot = slot.Children(L".tessel-ui-popup").GetLength(); });
    EXPECT_EQ(inSlot, 1);
    EXPECT_EQ(Popups(), 2);

    page.MouseDown(450, 320);
    EXPECT_THAT(page.Heard(), ElementsAre("inner-row mousedown"));
    EXPECT_EQ(Popups(), 2);

    page.MouseDown(150, 120);
    EXPECT_THAT(page.Heard(), ElementsAre("inner closed 21", "first-row mousedown"));
    EXPECT_EQ(Popups(), 1);
    EXPECT_EQ(page.Count(L"#first"), 1);
}

TEST_F(PopupTest, CloseDetachesThePopupsAroundTheTargetWithoutCallingOnClose)
{
    Open(L"first", 100, 100);
    Open(L"inner", 400, 300, L"#slot");
    page.Act([](const DocumentHandle& document) { ui::Popup(Query(document, L"#inner-row")).Close(false); });
    EXPECT_EQ(Popups(), 1);
    EXPECT_EQ(page.Count(L"#first"), 1);

    Open(L"inner", 400, 300, L"#slot");
    page.Act([](const DocumentHandle& document) { ui::Popup(Query(document, L"#inner-row")).Close(true); });
    EXPECT_EQ(Popups(), 0);

    page.MouseDown(650, 520);
    EXPECT_THAT(page.Heard(), ElementsAre("outside mousedown"));
}

// The opening's listeners hold onClose: once they are gone, so is the token it holds.
TEST_F(PopupTest, APressAfterCloseCallsNothingAndRemovesTheOpeningsListeners)
{
    const auto token = std::make_shared<int>(0);
    page.Act([&](const DocumentHandle& document) {
        ui::Popup(MakeContent(L"first"))
            .Build(document, false)
            .Open([token, journal = page.harness().journal](ObjectLocalPtr<dom::Event>) { journal->Write("closed"); })
            .Close(false);
    });
    EXPECT_EQ(Popups(), 0);
    EXPECT_GT(token.use_count(), 1);

    page.MouseDown(650, 520);
    EXPECT_THAT(page.Heard(), ElementsAre("outside mousedown"));
    EXPECT_EQ(token.use_count(), 1);
}

TEST_F(PopupTest, StopContextMenuKeepsAContextMenuInsideFromBubblingPastThePopupElement)
{
    page.Act([&](const DocumentHandle& document) {
        Query(document, L"body").ContextMenu(page.Note("body contextmenu"));
    });
    for (const bool stop : {true, false}) {
        Open(L"first", 100, 100, std::wstring(), stop);
        page.ContextMenu(150, 120);
        if (stop) {
            EXPECT_THAT(page.Heard(), ElementsAre("first-row contextmenu"));
        } else {
            EXPECT_THAT(page.Heard(), ElementsAre("first-row contextmenu", "body contextmenu"));
        }
        EXPECT_EQ(Popups(), 1);
        page.MouseDown(650, 520);
        page.Heard();
    }
}

TEST_F(PopupTest, WithoutAParentNothingShowsAndTheFirstPressRemovesTheListeners)
{
    const auto token = std::make_shared<int>(0);
    page.Act([&](const DocumentHandle& document) {
        ui::Popup(MakeContent(L"first"))
            .Build(document, Query(), false)
            .Open([token, journal = page.harness().journal](ObjectLocalPtr<dom::Event>) { journal->Write("closed"); });
    });
    EXPECT_EQ(Popups(), 0);
    EXPECT_EQ(page.Count(L"#first"), 0);

    page.Wheel(650, 520, 50);
    EXPECT_THAT(page.Heard(), ElementsAre("outside wheel"));
    EXPECT_EQ(token.use_count(), 1);
}

// Drawn: the popup paints above a box of z-index 10 that comes before it, and leaves the page
// background around it.
TEST(PopupPixelTest, ThePopupIsDrawnAtItsOffsetAboveThePage)
{
    ControlPage page(PageHarness::Settings{.pixels = true});
    ASSERT_TRUE(page.LoadBody("<div id=\"cover\"></div>",
                              std::string(kStyle) + "#cover { position: absolute; z-index: 10; left: 150px; top: 120px; "
                                                    "width: 300px; height: 100px; background-color: #00FF00; }"));
    page.Act([](const DocumentHandle& document) {
        ui::Popup(Query(L"<div class=\"content\"><div class=\"row\"></div></div>"))
            .Build(document, false)
            .SetOffset(Offset(100, 100))
            .Open(nullptr);
    });
    // The content spans 110 to 310 across and 110 to 140 down.
    EXPECT_EQ(page.PixelAt(111, 111), "#FF8000");
    EXPECT_EQ(page.PixelAt(200, 130), "#FF8000");
    EXPECT_EQ(page.PixelAt(309, 139), "#FF8000");
    EXPECT_EQ(page.PixelAt(311, 130), "#00FF00");
    EXPECT_EQ(page.PixelAt(200, 141), "#00FF00");
    EXPECT_EQ(page.PixelAt(105, 105), "#203040");
    EXPECT_EQ(page.PixelAt(600, 400), "#203040");

    page.MouseDown(600, 400);
    EXPECT_EQ(page.PixelAt(200, 130), "#00FF00");
    EXPECT_EQ(page.PixelAt(120, 115), "#203040");
}

}  // namespace
}  // namespace norvane::tessel::test
