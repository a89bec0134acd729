#include "DockPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

    // A point of the last frame and the colour it must have there.
    struct Probe {
        int x;
        int y;
        const char* colour;
        const char* what;
    };
    void ExpectPixels(const std::vector<Probe>& probes)
    {
        for (const Probe& probe : probes) {
            EXPECT_EQ(page.PixelAt(probe.x, probe.y), probe.colour)
                << probe.what << " at " << probe.x << ", " << probe.y;
        }
    }

    DockPage page{PageHarness::Settings{.pixels = true}};
};

// The modal box of 400 x 300 lies at (300, 200): it shows from (306, 206) to (694, 494).
TEST_F(DialogPixelTest, AModalDialogShowsItsFrameOverAMaskedPage)
{
    Open(L"a", 0, 0, true);
    ExpectPixels({
        {50, 50, kMask, "the page under the mask"},
        {302, 300, kMask, "the band is the box's but shows what lies below"},
        {306, 300, kBorder, "the left border"},
        {693, 300, kBorder, "the right border"},
        {500, 206, kBorder, "the top border"},
        {500, 220, kTitle, "the title"},
        {500, 300, kContent, "the content"},
        {696, 300, kMask, "the band on the right"},
    });
}

// "a" at (20, 60) and "b" at (200, 100) overlap; "b", opened last, paints above until a press in "a".
TEST_F(DialogPixelTest, APressBringsTheDialogBehindAboveTheOther)
{
    Open(L"a", 20, 60, false);
    Open(L"b", 200, 100, false);
    ExpectPixels({
        {206, 200, kBorder, "b's left border over a's content"},
        {100, 200, kContent, "a's content"},
        {500, 500, kPage, "the page"},
    });

    page.MouseDown(100, 200);
    page.MouseUp(100, 200);
    ExpectPixels({
        {206, 200, kContent, "a's content over b's border"},
        {413, 200, kBorder, "a's right border"},
        {450, 200, kContent, "b's content"},
    });
}

// Minimised, the box is a 200 x 40 bar at (0, 650) without its band: a 1 px border around the title.
// Maximised, it covers the main frame, its band included.
TEST_F(DialogPixelTest, AMinimisedDialogIsATitleBarAtTheBottomAndAMaximisedOneCoversTheMainFrame)
{
    Open(L"a", 20, 60, false);
    page.ClickPart(L"a", L".min-btn");
    ExpectPixels({
        {100, 200, kPage, "the dialog's former place"},
        {0, 670, kBorder, "the bar's left border"},
        {60, 650, kBorder, "its top border"},
        {60, 670, kTitle, "its title"},
        {60, 688, kTitle, "its title just above the bottom border"},
        {199, 670, kBorder, "its right border"},
        {60, 691, kPage, "below the bar"},
        {201, 670, kPage, "right of the bar"},
    });

    page.ClickPart(L"a", L".max-btn");
    ExpectPixels({
        {6, 300, kBorder, "the left border inside the band"},
        {500, 20, kTitle, "the title"},
        {500, 400, kContent, "the content"},
        {500, 670, kContent, "the content over the bar's place"},
        {2, 300, kPage, "the band"},
    });
}

}  // namespace
}  // namespace norvane::tessel::test
