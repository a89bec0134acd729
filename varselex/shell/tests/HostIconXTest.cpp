#include "platform/mfc/CWinApp.h"
#include "platform/win32/Menu.h"
#include "platform/win32/MessageLoop.h"
#include "tesselcore/testsupport/TestSupport.h"
#include "tools/common/PageToolSupport.h"
#include "varselex/shell/CVarselEXDlg.h"
#include "varselex/shell/ProgramIcon.h"
#include "varselex/shell/VarselEXLogin.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros would clash with the names of the headers above.
#include "platform/win32/tests/XTestHelpers.h"

namespace {

namespace fs = std::filesystem;
namespace tessel = norvane::tessel;
using namespace std::chrono_literals;
using tessel::test::WaitFor;

// A square picture as _NET_WM_ICON carries it: 0xAARRGGBB, colour not multiplied by alpha.
struct Picture {
    int size = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * size + x)]; }
};

// The program icon's PNG of that size as the build drew it, read by cairo.
Picture ReadIconPng(int size)
{
    const fs::path file = fs::path(HOST_ICON_RESOURCES) / ("program-" + std::to_string(size) + ".png");
    cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
    Picture picture;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(surface) == size) {
        picture.size = size;
        const unsigned char* rows = cairo_image_surface_get_data(surface);
        for (int y = 0; y < size; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(rows + y * cairo_image_surface_get_stride(surface));
            for (int x = 0; x < size; ++x) {
                // The icon's pixels are opaque or clear, where multiplying by alpha changes nothing.
                picture.pixels.push_back((row[x] >> 24) == 0 ? 0 : row[x]);
            }
        }
    }
    cairo_surface_destroy(surface);
    return picture;
}

// Keeps a picture of the property for a look at it.
void WritePng(const Picture& picture, const fs::path& file)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.size, picture.size);
    unsigned char* rows = cairo_image_surface_get_data(surface);
    for (int y = 0; y < picture.size; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(rows + y * cairo_image_surface_get_stride(surface));
        for (int x = 0; x < picture.size; ++x) {
            row[x] = (picture.At(x, y) >> 24) == 0 ? 0 : picture.At(x, y);
        }
    }
    cairo_surface_mark_dirty(surface);
    cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
}

// The pictures of a window's _NET_WM_ICON, in their order; a picture whose size does not fit what is
// left of the property ends the list.
std::vector<Picture> IconsOf(Display* display, Window window)
{
    const std::string bytes = win32::test::PropertyBytes(display, window, "_NET_WM_ICON", XA_CARDINAL);
    std::vector<long> values(bytes.size() / sizeof(long));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(long));
    std::vector<Picture> pictures;
    for (std::size_t at = 0; at + 2 <= values.size();) {
        const long width = values[at];
        const long height = values[at + 1];
        at += 2;
        if (width <= 0 || width != height || values.size() - at < static_cast<std::size_t>(width * height)) {
            break;
        }
        Picture picture;
        picture.size = static_cast<int>(width);
        for (long i = 0; i < width * height; ++i) {
            picture.pixels.push_back(static_cast<std::uint32_t>(values[at + static_cast<std::size_t>(i)]));
        }
        at += static_cast<std::size_t>(width * height);
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<HostDialog>()> make;
    const char* title;
    // The sizes of the pictures the window shows the window manager, in their order.
    std::vector<int> sizes;
    // Where the dialog ends up on the 1280 x 1024 screen: the login dialog centred, the main one maximised.
    win32::RECT place;
};

bool Same(const win32::RECT& one, const win32::RECT& other)
{
    return one.left == other.left && one.top == other.top && one.right == other.right && one.bottom == other.bottom;
}

class HostIconXTest : public ::testing::TestWithParam<DialogCase> {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no X display";
        }
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        tessel::StartupLibrary();
        base_ = std::make_unique<norvane::tools::ResourceBaseFolder>(HOST_ICON_FIXTURE, "host-icon");
        tessel::ResourceLoader::GetInstance()->SetBaseUrl(base_->Url());
    }
    void TearDown() override
    {
        if (base_ != nullptr) {
            base_.reset();
            tessel::ShutdownLibrary();
        }
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }

    Display* display_ = nullptr;
    std::unique_ptr<norvane::tools::ResourceBaseFolder> base_;
};

TEST_P(HostIconXTest, TheDialogShowsTheProgramIconAndItsAboutItemDoesNothing)
{
    const DialogCase& dialogCase = GetParam();
    mfc::CWinApp application;
    const ProgramIcon icon;
    ASSERT_NE(icon.Handle(), nullptr);
    const std::unique_ptr<HostDialog> dialog = dialogCase.make();
    dialog->UseIcon(icon.Handle());
    std::atomic<bool> ended{false};
    std::thread host([&] {
        dialog->DoModal();
        ended = true;
    });
    Window shown = 0;
    // However the test ends, the dialog is closed as a window manager would.
    struct Closing {
        Display* display;
        Window& shown;
        std::thread& host;
        ~Closing()
        {
            if (shown != 0) {
                win32::test::RequestClose(display, shown);
            }
            host.join();
        }
    } closing{display_, shown, host};
    std::vector<Picture> pictures;
    ASSERT_TRUE(WaitFor([&] {
        const Window found = win32::test::FindWindowWhere(
            display_, [&](Window window) { return win32::test::Title(display_, window) == dialogCase.title; });
        if (found != 0) {
            shown = found;
            pictures = IconsOf(display_, shown);
        }
        return !pictures.empty();
    }, 20s)) << "no window titled " << dialogCase.title << " with an icon";

    // The pictures of the program icon, at the sizes the window asks for.
    std::vector<int> sizes;
    for (const Picture& picture : pictures) {
        sizes.push_back(picture.size);
    }
    ASSERT_EQ(sizes, dialogCase.sizes);
    for (const Picture& picture : pictures) {
        WritePng(picture, fs::path(HOST_ICON_SHOTS) / (std::string(dialogCase.name) + "-" +
                                                       std::to_string(picture.size) + ".png"));
        const Picture drawn = ReadIconPng(picture.size);
        ASSERT_EQ(drawn.size, picture.size);
        int differing = 0;
        for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
            differing += picture.pixels[i] != drawn.pixels[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0) << picture.size << " px";
        // Clear corners around an opaque tile, with the rising candle's red in it.
        const int cell = picture.size / 16;
        EXPECT_EQ(picture.At(0, 0) >> 24, 0u);
        EXPECT_EQ(picture.At(picture.size - 1, picture.size - 1) >> 24, 0u);
        EXPECT_EQ(picture.At(cell, cell), 0xFF2B3A55u);
        EXPECT_EQ(picture.At(8 * cell, 6 * cell), 0xFFE84545u);
    }

    const win32::HWND window = win32::FindWindow(mfc::CDialogEx::kClassName, nullptr);
    ASSERT_NE(window, nullptr);
    // Everything the dialog's set-up did is done.
    win32::SendMessage(window, win32::WM_NULL, 0, 0);
    const bool large = dialogCase.sizes.size() == 2;
    EXPECT_EQ(win32::SendMessage(window, win32::WM_GETICON, win32::ICON_SMALL, 0),
              reinterpret_cast<win32::LRESULT>(icon.Handle()));
    EXPECT_EQ(win32::SendMessage(window, win32::WM_GETICON, win32::ICON_BIG, 0),
              large ? reinterpret_cast<win32::LRESULT>(icon.Handle()) : 0);
    EXPECT_EQ(win32::SendMessage(window, win32::WM_QUERYDRAGICON, 0, 0), reinterpret_cast<win32::LRESULT>(icon.Handle()));

    // A separator, then the About item.
    const win32::HMENU menu = win32::GetSystemMenu(window, win32::FALSE);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(win32::GetMenuItemCount(menu), 2);
    EXPECT_EQ(menu->items[0].flags, win32::MF_SEPARATOR);
    EXPECT_EQ(win32::GetMenuItemID(menu, 1), 16u);
    EXPECT_EQ(win32::GetMenuString(menu, 1), L"关于 VarselEX(&A)...");

    // Choosing it changes nothing: the dialog stays open where it was, with its icon.
    const auto placed = [&] {
        win32::RECT rect{};
        return win32::IsWindowVisible(window) && win32::GetWindowRect(window, &rect) && Same(rect, dialogCase.place);
    };
    ASSERT_TRUE(WaitFor(placed, 20s)) << "the dialog is not shown in its place";
    win32::SendMessage(window, win32::WM_SYSCOMMAND, win32::GetMenuItemID(menu, 1), 0);
    win32::SendMessage(window, win32::WM_NULL, 0, 0);
    EXPECT_FALSE(ended.load());
    EXPECT_TRUE(placed());
    EXPECT_EQ(IconsOf(display_, shown).size(), dialogCase.sizes.size());
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, HostIconXTest,
    ::testing::Values(
        DialogCase{"login", [] { return std::make_unique<VarselEXLogin>(L"/pages/boxes.html"); }, "登录窗口", {32, 16},
                   {299, 286, 299 + 682, 286 + 452}},
        DialogCase{"main", [] { return std::make_unique<CVarselEXDlg>(L"/pages/boxes.html"); }, "行情查看器客户端", {16},
                   {0, 0, 1280, 1024}}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

}  // namespace
