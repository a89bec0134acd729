#include "tesselcore/testsupport/PngImage.h"
#include "varselex/settings/tests/SettingsPage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

// The settings dialog drawn into pixels. Every frame looked at is kept for a look as "<test>-<name>.png"
// in the temporary folder's "varselex-settings".
class SettingsPixelTest : public ::testing::Test {
protected:
    void Keep(const std::string& name)
    {
        const fs::path folder = fs::temp_directory_path() / "varselex-settings";
        fs::create_directories(folder);
        EXPECT_TRUE(page.harness.WritePng(
            folder / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" + name + ".png")));
    }
    // How many pixels of the rectangle hold the colour.
    int CountOf(const Rect& area, const std::string& colour)
    {
        int found = 0;
        for (int y = static_cast<int>(area.top); y < static_cast<int>(area.bottom); ++y) {
            for (int x = static_cast<int>(area.left); x < static_cast<int>(area.right); ++x) {
                found += page.harness.PixelAt(x, y) == colour ? 1 : 0;
            }
        }
        return found;
    }

    SettingsPage page{true};
};

// The box covers exactly 750 x 570 at (265, 75): its head, its side and its foot are the dialog's, and
// the window around it lies under one modal shade.
TEST_F(SettingsPixelTest, TheOpenDialogCoversItsBoxInTheMiddleOfTheWindow)
{
    ASSERT_TRUE(page.LoadAndOpen());
    Keep("display");
    const std::string shade = page.harness.PixelAt(100, 400);
    for (const auto& [x, y] : {std::pair{265, 75}, std::pair{1014, 75}, std::pair{265, 644}, std::pair{1014, 644}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_NE(page.harness.PixelAt(x, y), shade);
    }
    for (const auto& [x, y] : {std::pair{264, 300}, std::pair{1015, 300}, std::pair{600, 74}, std::pair{600, 645}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(page.harness.PixelAt(x, y), shade);
    }
    EXPECT_EQ(page.harness.PixelAt(900, 90), "#2A3B4D") << "the head";
    EXPECT_EQ(page.harness.PixelAt(270, 500), "#18242F") << "the tab column";
    EXPECT_EQ(page.harness.PixelAt(700, 630), "#1F2D3A") << "the foot";
    // The preview shows the default background.
    const Rect preview = page.BoxInPage(L"show-setting", L".color-setting-right");
    EXPECT_EQ(page.harness.PixelAt(static_cast<int>(preview.right) - 4, static_cast<int>(preview.bottom) - 4), "#000000");

    page.ShowTab(L"subscribe-setting");
    Keep("subscription");
    page.ShowTab(L"change-password");
    page.ClickInPage(L"change-password", L".change-password-key-board", 1);
    Keep("password");
    page.ClickInShell(L".general-setting-bottom-save");
    Keep("confirmation");
}

TEST_F(SettingsPixelTest, AChosenBackgroundColourFillsThePreview)
{
    ASSERT_TRUE(page.LoadAndOpen());
    const Rect preview = page.BoxInPage(L"show-setting", L".color-setting-right");
    const int area = static_cast<int>((preview.right - preview.left) * (preview.bottom - preview.top));
    EXPECT_EQ(CountOf(preview, "#FF8000"), 0);
    page.harness.nativeCalls().Answer(L"/open-color-dialog", L"", L"#FF8000");
    page.ClickInPage(L"show-setting", L"#color-setting-item-background-color");
    Keep("orange");
    // All of it but its border and the preview's texts.
    EXPECT_GT(CountOf(preview, "#FF8000"), area * 3 / 4);
    const Rect item = page.BoxInPage(L"show-setting", L"#color-setting-item-background-color");
    EXPECT_EQ(page.harness.PixelAt(static_cast<int>(item.left + item.right) / 2, static_cast<int>(item.top + item.bottom) / 2),
              "#FF8000");
}

// A saved background reaches the one board the main form restored, which paints its frame in it.
TEST_F(SettingsPixelTest, ASavedBackgroundRepaintsTheRestoredBoardsFrame)
{
    page.backends.market->SetCodeTable({MakeCodeTableItem("600000", L"浦发银行", "SH")});
    SettingsPage::Store(L"SUBSCRIBE_QUOTE_LIST", L"SH600000,");
    ASSERT_TRUE(page.Load());
    page.harness.RunUntilIdle();
    int boards = 0;
    Rect frame;
    page.harness.OnShown(L"market-quotation-board", [&](Query found) {
        boards = found.GetLength();
        Query board = found.Eq(0);
        board.SetShadowRootMode(true);
        frame = board.Find(L".market-quotation-panel-frame").OffsetRect();
    });
    ASSERT_EQ(boards, 1);
    ASSERT_GT(frame.bottom - frame.top, 100);
    // Its lower part, below the book, holds no text.
    const Rect below{frame.left + 2, frame.bottom - 40, frame.right - 2, frame.bottom - 2};
    EXPECT_EQ(CountOf(below, "#203040"), 0);

    page.Open();
    page.harness.nativeCalls().Answer(L"/open-color-dialog", L"", L"#203040");
    page.ClickInPage(L"show-setting", L"#color-setting-item-background-color");
    page.Save();
    EXPECT_FALSE(page.IsOpen());
    page.harness.RunUntilIdle();
    page.harness.harness().DrawFrame();
    Keep("board");
    EXPECT_EQ(SettingsPage::Stored(L"Backgrand_Color"), L"#203040");
    const int area = static_cast<int>((below.right - below.left) * (below.bottom - below.top));
    EXPECT_GT(CountOf(below, "#203040"), area * 9 / 10);
}

// The bottom bar's button opens the server settings, which fill their box edge to edge; the quote-site
// list opens under its head.
TEST_F(SettingsPixelTest, TheServerDialogFillsItsBoxAndOpensItsListUnderTheHead)
{
    ASSERT_TRUE(page.Load());
    Rect opener;
    page.harness.OnShown(L"bottom-menu", [&](Query bar) {
        bar.SetShadowRootMode(true);
        opener = bar.Find(L".setting-frame").OffsetRect();
    });
    page.harness.Click((opener.left + opener.right) / 2, (opener.top + opener.bottom) / 2);
    const Rect box = page.harness.BoxOf(L".tessel-ui-message-box").value_or(Rect());
    ASSERT_EQ(box, Rect(310, 168, 970, 553));
    // The dialog's title band starts at the box's top edge, inside its border.
    EXPECT_EQ(page.harness.PixelAt(600, 172), "#2A3B4D");
    EXPECT_EQ(page.harness.PixelAt(600, 540), "#1F2D3A") << "the foot";
    const Rect head = page.harness.BoxOf(L".server-quote-site-content").value_or(Rect());
    page.harness.Click((head.left + head.right) / 2, (head.top + head.bottom) / 2);
    Keep("server");
    const Rect list = page.harness.BoxOf(L".quote-site-dropdown").value_or(Rect());
    EXPECT_EQ(list.top, head.bottom + 4);
    EXPECT_EQ(page.harness.PixelAt(static_cast<int>(list.right) - 4, static_cast<int>(list.bottom) - 4), "#243442");
}

}  // namespace
}  // namespace norvane::tessel::test
