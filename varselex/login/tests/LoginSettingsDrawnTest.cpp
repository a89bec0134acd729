#include "varselex/login/tests/DrawnFrame.h"
#include "varselex/login/tests/SettingsPage.h"

#include "tesselcore/runtime/Rect.h"

#include <gtest/gtest.h>

#include <string>

namespace norvane::tessel::test {
namespace {

// The colours of login-element.css, login-route-table.css and the tables' shared sheet.
const Rgb kFormBackground{0x1B, 0x26, 0x31};
const Rgb kDialogBackground{0x1F, 0x2D, 0x3A};
const Rgb kTableBackground{0x1B, 0x28, 0x36};
const Rgb kActiveRow{0x2C, 0x4A, 0x6E};
const Rgb kMark{0x3D, 0xDC, 0x84};

// A colour under the modal boxes' half-transparent black.
Rgb Dimmed(Rgb c)
{
    return Rgb{c.r / 2, c.g / 2, c.b / 2};
}

Rect Inset(const Rect& box, float by)
{
    return Rect(box.left + by, box.top + by, box.right - by, box.bottom - by);
}

// The box of a cell of a data row of a route table.
Rect CellBox(SettingsPage& page, const std::wstring& frame, int row, int cell)
{
    Rect box;
    page.OnForm([&](Query form) {
        Query table = form.Find(L".login-route-table");
        table.SetShadowRootMode(true);
        box = RouteTablePage::Row(table, frame, row).Children().Eq(cell).OffsetRect();
    });
    return box;
}

// The row of a server in use: the active colour around its text, its speed drawn, its mark shown.
void ExpectChosen(const DrawnFrame& frame, SettingsPage& page, const std::wstring& table, int row)
{
    const Rect box = page.RouteRowBox(table, row);
    EXPECT_TRUE(NearRgb(frame.At(box.left + 2, box.top + 2), kActiveRow)) << RgbText(frame.At(box.left + 2, box.top + 2));
    EXPECT_GT(frame.Differing(CellBox(page, table, row, 1), kActiveRow), 10);
    EXPECT_GT(frame.Matching(CellBox(page, table, row, 2), kMark), 4);
}

// A row of a server not chosen: the table's colour, the speed drawn, no mark.
void ExpectNotChosen(const DrawnFrame& frame, SettingsPage& page, const std::wstring& table, int row)
{
    const Rect box = page.RouteRowBox(table, row);
    EXPECT_TRUE(NearRgb(frame.At(box.left + 2, box.top + 2), kTableBackground)) << RgbText(frame.At(box.left + 2, box.top + 2));
    EXPECT_GT(frame.Differing(CellBox(page, table, row, 1), kTableBackground), 10);
    EXPECT_EQ(frame.Matching(CellBox(page, table, row, 2), kMark), 0);
}

TEST(LoginSettingsDrawnTest, TheBoxShowsBothTablesWithTheServerInUseChosen)
{
    SettingsPage page(true);
    ASSERT_TRUE(page.Load());
    ASSERT_TRUE(page.Open());
    const Rect box = page.MessageBoxOf(L".setting-dialog");
    ASSERT_EQ(box, Rect(11, 34, 671, 419));
    const DrawnFrame frame(page.harness, "settings-open");
    // Inside the box its own colour along its content's left edge; outside it the form, dimmed.
    EXPECT_EQ(frame.Differing(Rect(box.left + 2, box.top + 40, box.left + 10, box.bottom - 50), kDialogBackground), 0);
    EXPECT_TRUE(NearRgb(frame.At(5, 5), Dimmed(kFormBackground))) << RgbText(frame.At(5, 5));
    EXPECT_TRUE(NearRgb(frame.At(box.right + 4, box.bottom + 4), Dimmed(kFormBackground)));
    for (const wchar_t* table : {L".route-table", L".route-table-sz"}) {
        SCOPED_TRACE(std::string(table[12] == L'-' ? "Shenzhen" : "Shanghai"));
        ExpectChosen(frame, page, table, 0);
        ExpectNotChosen(frame, page, table, 1);
        for (const int empty : {2, 3}) {
            EXPECT_EQ(frame.Differing(page.RouteRowBox(table, empty), kTableBackground), 0) << empty;
        }
    }
}

TEST(LoginSettingsDrawnTest, AClickMovesTheChoiceToTheOtherRowInTheNextFrame)
{
    SettingsPage page(true);
    ASSERT_TRUE(page.Load());
    ASSERT_TRUE(page.Open());
    const Rect row = page.RouteRowBox(L".route-table", 1);
    page.harness.Click(row.left + 30, row.top + 12);
    // Away from the rows, so that no hover shows.
    page.harness.MouseMove(5, 5);
    const DrawnFrame frame(page.harness, "settings-other-row");
    ExpectChosen(frame, page, L".route-table", 1);
    ExpectNotChosen(frame, page, L".route-table", 0);
    ExpectChosen(frame, page, L".route-table-sz", 0);
}

TEST(LoginSettingsDrawnTest, TheConfirmationIsDrawnOverTheSettingsBox)
{
    SettingsPage page(true);
    ASSERT_TRUE(page.Load());
    ASSERT_TRUE(page.Open());
    ASSERT_TRUE(page.harness.Click(L".server-setting-save-button"));
    const Rect settings = page.MessageBoxOf(L".setting-dialog");
    const Rect confirm = page.MessageBoxOf(L".server-confirm-dialog");
    // (682 - 360) / 2 and (452 - 142) / 2.
    ASSERT_EQ(confirm, Rect(161, 155, 521, 297));
    EXPECT_EQ(page.OffsetRect(L".server-confirm-dialog"), confirm);
    const DrawnFrame frame(page.harness, "settings-confirm");
    EXPECT_TRUE(NearRgb(frame.At(confirm.left + 4, confirm.bottom - 4), kDialogBackground))
        << RgbText(frame.At(confirm.left + 4, confirm.bottom - 4));
    // The hint's text.
    const Rect hint = page.OffsetRect(L".setting-confirm-dialog-hint");
    EXPECT_GT(frame.Differing(Inset(hint, 2), kDialogBackground), 20);
    // The settings box beside it, dimmed once more.
    EXPECT_TRUE(NearRgb(frame.At(settings.left + 4, confirm.top + 40), Dimmed(kDialogBackground)))
        << RgbText(frame.At(settings.left + 4, confirm.top + 40));
}

}  // namespace
}  // namespace norvane::tessel::test
