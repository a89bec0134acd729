#include "DockPage.h"

#include <gtest/gtest.h>

#include <string>

namespace norvane::tessel::test {
namespace {

using DocumentHandle = ObjectLocalPtr<dom::Document>;

// The black theme's colours over the test page's background.
constexpr const char* kPage = "#203040";
constexpr const char* kMask = "#101820";
constexpr const char* kTitle = "#33475C";
constexpr const char* kContent = "#18242F";
constexpr const char* kBorder = "#4F6479";

// Dialogs drawn into pixels with the black theme. A box is 6 px wider than what it shows on every
// side; what it shows is framed by a 1 px border, and its title is 32 px high below that border.
class DialogPixelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(page.LoadMainFrame()); }

    void Open(const std::wstring& id, float x, float y, bool modal)
    {
        page.Make(id, [=](ui::DialogExtend& dialog, const DocumentHandle& document) {
            dialog.Build(document).SetSize(400, 300).SetModal(modal).SetTitle(L"Quotes").Open();
            if (!modal) {
                dialog.SetOffset(Offset(x, y));
            }
        });
    }

    DockPage page{PageHarness::Settings{.pixels = true}};
};

// The modal box of 400 x 300 lies at (300, 200): it shows from (306, 206) to (694, 494).
TEST_F(DialogPixelTest, AModalDialogShowsItsFrameOverAMaskedPage)
{
    Open(L"a", 0, 0, true);
    EXPECT_EQ(page.PixelAt(50, 50), kMask);
    EXPECT_EQ(page.PixelAt(302, 300), kMask) << "the band is the box's but shows what lies below";
    EXPECT_EQ(page.PixelAt(306, 300), kBorder);
    EXPECT_EQ(page.PixelAt(693, 300), kBorder);
    EXPECT_EQ(page.PixelAt(500, 206), kBorder);
    EXPECT_EQ(page.PixelAt(500, 220), kTitle);
    EXPECT_EQ(page.PixelAt(500, 300), kContent);
    EXPECT_EQ(page.PixelAt(696, 300), kMask);
}

// "a" at (20, 60) and "b" at (200, 100) overlap; "b", opened last, paints above until a press in "a".
TEST_F(DialogPixelTest, APressBringsTheDialogBehindAboveTheOther)
{
    Open(L"a", 20, 60, false);
    Open(L"b", 200, 100, false);
    EXPECT_EQ(page.PixelAt(206, 200), kBorder) << "b's left border over a's content";
    EXPECT_EQ(page.PixelAt(100, 200), kContent);
    EXPECT_EQ(page.PixelAt(500, 500), kPage);

    page.MouseDown(100, 200);
    page.MouseUp(100, 200);
    EXPECT_EQ(page.PixelAt(206, 200), kContent) << "a's content over b's border";
    EXPECT_EQ(page.PixelAt(413, 200), kBorder) << "a's right border";
    EXPECT_EQ(page.PixelAt(450, 200), kContent) << "b's content";
}

// Minimised, the box is a 200 x 40 bar at (0, 650) without its band: a 1 px border around the title.
TEST_F(DialogPixelTest, AMinimisedDialogIsATitleBarAtTheBottomAndAMaximisedOneCoversTheMainFrame)
{
    Open(L"a", 20, 60, false);
    page.ClickPart(L"a", L".min-btn");
    EXPECT_EQ(page.PixelAt(100, 200), kPage);
    EXPECT_EQ(page.PixelAt(0, 670), kBorder);
    EXPECT_EQ(page.PixelAt(60, 650), kBorder);
    EXPECT_EQ(page.PixelAt(60, 670), kTitle);
    EXPECT_EQ(page.PixelAt(60, 688), kTitle);
    EXPECT_EQ(page.PixelAt(199, 670), kBorder);
    EXPECT_EQ(page.PixelAt(60, 691), kPage);
    EXPECT_EQ(page.PixelAt(201, 670), kPage);

    page.ClickPart(L"a", L".max-btn");
    EXPECT_EQ(page.PixelAt(6, 300), kBorder);
    EXPECT_EQ(page.PixelAt(500, 20), kTitle);
    EXPECT_EQ(page.PixelAt(500, 400), kContent);
    EXPECT_EQ(page.PixelAt(500, 670), kContent);
    EXPECT_EQ(page.PixelAt(2, 300), kPage);
}

}  // namespace
}  // namespace norvane::tessel::test
