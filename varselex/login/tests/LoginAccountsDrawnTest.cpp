// The account list of the login page as drawn: open, a row per remembered account and the clear
// button; closed again, the form as it was.
#include "varselex/login/tests/LoginPage.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/Rect.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/PngImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

// The colours of login-element.css.
const Rgb kListBackground{0x24, 0x34, 0x42};

// The page's last frame, written beside the test program so that it can be looked at afterwards.
std::unique_ptr<PngImage> Frame(LoginPage& page, const std::string& name)
{
    const fs::path folder = fs::path(Utility::ConvertString(Utility::GetBaseUrl())) / "login-drawn";
    fs::create_directories(folder);
    const fs::path file = folder / (name + ".png");
    EXPECT_TRUE(page.harness.WritePng(file));
    auto image = std::make_unique<PngImage>(file);
    EXPECT_TRUE(image->IsRead());
    return image;
}

int Differing(const PngImage& image, const Rect& box, Rgb colour)
{
    return image.DifferingIn(static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.right),
                             static_cast<int>(box.bottom), colour);
}

// The rightmost column of the box with a pixel other than the colour; the box's left edge when none.
int InkEnd(const PngImage& image, const Rect& box, Rgb colour)
{
    for (int x = static_cast<int>(box.right) - 1; x > box.left; --x) {
        if (image.DifferingIn(x, static_cast<int>(box.top), x + 1, static_cast<int>(box.bottom), colour) > 0) {
            return x;
        }
    }
    return static_cast<int>(box.left);
}

// The pixels of the box where two frames differ.
int Changed(const PngImage& one, const PngImage& other, const Rect& box)
{
    int changed = 0;
    for (int y = static_cast<int>(box.top); y < box.bottom; ++y) {
        for (int x = static_cast<int>(box.left); x < box.right; ++x) {
            changed += one.At(x, y) == other.At(x, y) ? 0 : 1;
        }
    }
    return changed;
}

TEST(LoginAccountsDrawnTest, TheOpenListShowsARowPerAccountThenTheClearButtonAndClosedTheForm)
{
    LoginPage page(true);
    const std::vector<std::wstring> accounts = {L"u3", L"trader-000042", L"mm07"};
    dataservice::GetDataService()->SetLocalStorageItem(
        L"HISTORY_ACCOUNT_LIST", L"[{\"account\":\"u3|\"},{\"account\":\"trader-000042|\"},{\"account\":\"mm07|\"}]");
    ASSERT_TRUE(page.Load());
    const std::unique_ptr<PngImage> before = Frame(page, "accounts-closed");

    ASSERT_TRUE(page.harness.Click(L".login-account-content-right-icon"));
    std::vector<Rect> rows;
    Rect clear;
    Rect popup;
    page.OnForm([&](Query form) {
        const Query list = form.Find(L".tessel-ui-popup");
        popup = list.OffsetRect();
        const Query items = list.Find(L".account-item");
        for (int i = 0; i < items.GetLength(); ++i) {
            rows.push_back(items.Eq(i).OffsetRect());
        }
        clear = list.Find(L".clear-button").OffsetRect();
    });
    ASSERT_EQ(rows.size(), accounts.size());
    const std::unique_ptr<PngImage> open = Frame(page, "accounts-open");
    std::vector<int> inkEnds;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(Utility::ConvertString(accounts[i]));
        EXPECT_EQ(rows[i].GetHeight(), 26);
        if (i > 0) {
            EXPECT_EQ(rows[i].top, rows[i - 1].bottom);
        }
        EXPECT_GT(Differing(*open, rows[i], kListBackground), 15);
        // The text starts after the row's padding.
        EXPECT_EQ(Differing(*open, Rect(rows[i].left, rows[i].top, rows[i].left + 9, rows[i].bottom), kListBackground), 0);
        inkEnds.push_back(InkEnd(*open, rows[i], kListBackground));
    }
    // Each row draws its own account: the longest reaches furthest.
    EXPECT_GT(inkEnds[1], inkEnds[0] + 40);
    EXPECT_GT(inkEnds[1], inkEnds[2] + 40);
    EXPECT_GT(inkEnds[2], inkEnds[0]);
    EXPECT_EQ(clear.top, rows.back().bottom);
    EXPECT_GT(Differing(*open, clear, kListBackground), 15);
    EXPECT_GT(Changed(*before, *open, popup), 1000);

    page.harness.Wheel(100, 420, 120);
    const std::unique_ptr<PngImage> after = Frame(page, "accounts-closed-again");
    EXPECT_EQ(Changed(*before, *after, popup), 0);
}

}  // namespace
}  // namespace norvane::tessel::test
