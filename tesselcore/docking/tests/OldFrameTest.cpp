#include "DockPage.h"

#include "tesselcore/dom/Document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// A Build2 frame around "#a" in the main frame, opened at (0, 38); its onClose writes to the journal
// whether the frame was still in the page then. The page's body hears the moves and releases that get
// through to it.
class OldFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page.LoadMainFrame("", "", "<input id=\"field\"/>"));
        page.Make(L"a", [this](ui::DialogExtend& dialog, const DocumentHandle& document) {
            dialog.Build2(document, Query(document, L".main-frame"), [this, document] {
                const int frames = Query(document, L".wispui-DialogExtend-frame").GetLength();
                page.harness().journal->Write("onClose with " + std::to_string(frames) + " frame");
            });
            dialog.SetSize(400, 300).Open();
        });
        page.Act([&](const DocumentHandle& document) {
            Query(document, L"body")
                .MouseMove(page.Note("body mousemove"))
                .MouseUp(page.Note("body mouseup"));
        });
    }

    std::wstring Uuid()
    {
        std::wstring uuid;
        page.harness().OnWindow([&] { uuid = page.FrameOf(L"a").Data(L"uuid").GetString(); });
        return uuid;
    }

    DockPage page;
};

TEST_F(OldFrameTest, TheCloseGlyphCallsOnCloseThenTakesTheFrameOut)
{
    EXPECT_EQ(page.BoxRect(L"a"), Rect(0, 38, 400, 338));
    page.Heard();
    page.ClickPart(L"a", L".wispui-DialogExtend-title-button");
    EXPECT_THAT(page.Heard(), Contains("onClose with 1 frame"));
    EXPECT_EQ(page.Count(L".wispui-DialogExtend-frame"), 0);
}

// A frame that the page made modal gives the focus back to the element saved before it opened.
TEST_F(OldFrameTest, ClosingAFrameThePageMadeModalReturnsTheSavedFocus)
{
    page.Act([&](const DocumentHandle& document) {
        Query(document, L"#field").Focus();
        document->SaveLastActiveElement();
        page.FrameOf(L"a").AddClass(L"wispui-DialogExtend-frame-modal");
        page.DialogBox(L"a").Focus();
    });
    bool boxFocused = false;
    page.OnShown(L".wispui-DialogExtend", [&](Query box) { boxFocused = box.IsFocus(); });
    EXPECT_TRUE(boxFocused);
    page.ClickPart(L"a", L".wispui-DialogExtend-title-button");
    bool fieldFocused = false;
    page.OnShown(L"#field", [&](Query field) { fieldFocused = field.IsFocus(); });
    EXPECT_TRUE(fieldFocused);
    EXPECT_EQ(page.Count(L".wispui-DialogExtend-frame"), 0);
}

// Pressed at (100, 50) on the title of the box at (0, 38): the box follows the pointer past the page's
// edges, the page sees neither the moves nor the release, and after the release the box stays while
// the moves reach the page again.
TEST_F(OldFrameTest, TheTitleDragMovesTheBoxUnclampedUntilTheRelease)
{
    page.MouseMove(100, 50);
    page.Heard();
    page.MouseDown(100, 50);
    page.MouseMove(300, 250);
    EXPECT_THAT(page.Heard(), IsEmpty());
    EXPECT_EQ(TopLeft(page.BoxRect(L"a")), Spot(200, 238));
    page.MouseMove(-100, -100);
    EXPECT_THAT(page.Heard(), IsEmpty());
    EXPECT_EQ(TopLeft(page.BoxRect(L"a")), Spot(-200, -112));
    page.MouseUp(-100, -100);
    EXPECT_THAT(page.Heard(), Not(Contains("body mouseup")));

    page.MouseMove(500, 500);
    EXPECT_EQ(TopLeft(page.BoxRect(L"a")), Spot(-200, -112));
    EXPECT_THAT(page.Heard(), ElementsAre("body mousemove"));
}

TEST_F(OldFrameTest, TheDragListenersAreNamedWithTheFramesUuid)
{
    const std::wstring uuid = Uuid();
    EXPECT_FALSE(uuid.empty());
    page.MouseDown(100, 50);
    page.Act([&](const DocumentHandle& document) {
        Query(document).Unbind(dom::EventType::MouseMove, uuid, true);
    });
    page.MouseMove(300, 250);
    EXPECT_EQ(TopLeft(page.BoxRect(L"a")), Spot(0, 38));
    page.Heard();
    page.MouseUp(300, 250);
    EXPECT_THAT(page.Heard(), Not(Contains("body mouseup")));
}

// The operations find the older frame's elements only where they share the selectors: the size, the
// placement, the modal class and its context-menu guard; Close, the title, the buttons and the
// resizable class look for the newer names.
TEST_F(OldFrameTest, OnlyTheOperationsWhoseSelectorsMatchChangeTheOlderFrame)
{
    page.Act([&](const DocumentHandle& document) {
        Query(document, L"body").ContextMenu(page.Note("body contextmenu"));
    });
    const std::string before = page.FrameDump(L"a");
    page.With(L"a", [](ui::DialogExtend& dialog, auto&) {
        dialog.SetTitle(L"Old").SetResizable(true).AddButton(L"OK", nullptr).AddCloseButton(L"Close").Close();
    });
    EXPECT_EQ(page.FrameDump(L"a"), before);
    EXPECT_EQ(page.Count(L".wispui-DialogExtend-frame"), 1);

    page.With(L"a", [](ui::DialogExtend& dialog, auto&) { dialog.SetSize(300, 200).SetModal(true).Open(); });
    EXPECT_EQ(page.BoxRect(L"a"), Rect(350, 250, 650, 450));
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-frame-modal"), 1);
    page.Heard();
    page.ContextMenu(400, 300);
    EXPECT_THAT(page.Heard(), Not(Contains("body contextmenu")));
}

}  // namespace
}  // namespace norvane::tessel::test
