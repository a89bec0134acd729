#include "platform/mfc/CWinApp.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/TestSupport.h"
#include "tools/common/PageCanvas.h"
#include "tools/common/PageToolSupport.h"
#include "varselex/shell/CVarselEXDlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

// Last: Xlib's macros would clash with the names of the headers above.
#include "platform/win32/tests/XTestHelpers.h"

#include <X11/extensions/XTest.h>

namespace {

namespace fs = std::filesystem;
namespace tessel = norvane::tessel;
using namespace std::chrono_literals;
using tessel::test::PngImage;
using tessel::test::Rgb;
using tessel::test::WaitFor;

struct Area {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Holds(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    int CentreX() const { return x + width / 2; }
    int CentreY() const { return y + height / 2; }
};

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
// Where the main dialog is moved to: below the screen's centre, so that a box centred on the screen is
// not centred over it; no lower than its least height, 60 % of the screen's, and wider than the file
// dialogs, which leave strips of it to be seen.
constexpr Area kOwner{40, 130, 1200, 640};
// The page's first cell and the frame around the host, as the fixture draws them.
constexpr Rgb kRedCell{0xc0, 0x30, 0x30};
constexpr Rgb kFrame{0x44, 0x4a, 0x54};

// The main dialog on the fixture page, moved off-centre once it is set up; it tells the test its
// framework window.
class BoxesDialog : public CVarselEXDlg {
public:
    BoxesDialog() : CVarselEXDlg(L"/pages/boxes.html") {}

    std::promise<std::shared_ptr<tessel::Window>> setUp;

    win32::BOOL OnInitDialog() override
    {
        const win32::BOOL result = CVarselEXDlg::OnInitDialog();
        MoveWindow(kOwner.x, kOwner.y, kOwner.width, kOwner.height);
        setUp.set_value(GetHost().GetWindow());
        return result;
    }
};

// The test's own view of the X server: windows found by title, their places, the keyboard through
// XTest, windows of its own over others, and screenshots.
class ScreenView {
public:
    ScreenView() : display_(XOpenDisplay(nullptr)) {}
    ~ScreenView()
    {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    Display* display() const { return display_; }

    Window FindTitled(const std::string& title) const
    {
        return win32::test::FindWindowWhere(
            display_, [&](Window window) { return win32::test::Title(display_, window) == title; });
    }
    Window FindClass(const std::string& className) const
    {
        return win32::test::FindWindowWhere(
            display_, [&](Window window) { return win32::test::ClassOf(display_, window) == className; });
    }

    Area Of(Window window) const
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window, &attributes);
        Area area{0, 0, attributes.width, attributes.height};
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &area.x, &area.y, &child);
        return area;
    }
    // The window with the frame a window manager put around it.
    Area FramedOf(Window window) const
    {
        for (;;) {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display_, window, &root, &parent, &children, &count)) {
                return Of(window);
            }
            if (children != nullptr) {
                XFree(children);
            }
            if (parent == root) {
                return Of(window);
            }
            window = parent;
        }
    }
    bool Viewable(Window window) const
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    // The window itself or one of its descendants holds the keyboard focus.
    bool HoldsFocus(Window window) const
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        while (focus != 0 && focus != PointerRoot && focus != DefaultRootWindow(display_)) {
            if (focus == window) {
                return true;
            }
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display_, focus, &root, &parent, &children, &count)) {
                return false;
            }
            if (children != nullptr) {
                XFree(children);
            }
            focus = parent;
        }
        return false;
    }

    void Press(KeySym key) const
    {
        const KeyCode code = XKeysymToKeycode(display_, key);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XSync(display_, False);
    }

    // Shows a magenta window of the test's own over the area, as another program's window would, and
    // takes it away again: what it covered is exposed.
    void CoverAndUncover(const Area& area) const
    {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0xff00ff;
        const Window cover = XCreateWindow(display_, DefaultRootWindow(display_), area.x, area.y,
                                           static_cast<unsigned>(area.width), static_cast<unsigned>(area.height), 0,
                                           CopyFromParent, InputOutput, CopyFromParent,
                                           CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(display_, cover);
        XSync(display_, False);
        std::this_thread::sleep_for(100ms);
        XDestroyWindow(display_, cover);
        XSync(display_, False);
    }

    bool Shot(const fs::path& png) const
    {
        std::string error;
        const bool written = norvane::tools::WriteScreenshot(display_, DefaultRootWindow(display_), kScreenWidth,
                                                             kScreenHeight, png, error);
        EXPECT_TRUE(written) << error;
        return written;
    }

private:
    Display* display_;
};

// The pixels of the area outside the box, and those of them that differ between two screenshots.
struct Comparison {
    int compared = 0;
    int changed = 0;
};

Comparison CompareOutside(const PngImage& before, const PngImage& after, const Area& area, const Area& box)
{
    Comparison comparison;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            if (!box.Holds(x, y)) {
                ++comparison.compared;
                comparison.changed += before.At(x, y) != after.At(x, y) ? 1 : 0;
            }
        }
    }
    return comparison;
}

// One box the host opens and how the test opens it: the promise is kept once the box has closed.
struct BoxCase {
    const char* name;
    std::function<void(BoxesDialog& dialog, tessel::Window& window, std::promise<void>& closed)> open;
};

// Whether a window manager of the test's own runs.
enum class Manager { Absent, Openbox };

class HostBoxesXTest : public ::testing::TestWithParam<Manager> {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no X display";
        }
        ASSERT_NE(screen_.display(), nullptr);
        ASSERT_EQ(DisplayWidth(screen_.display(), DefaultScreen(screen_.display())), kScreenWidth);
        ASSERT_EQ(DisplayHeight(screen_.display(), DefaultScreen(screen_.display())), kScreenHeight);
        if (GetParam() == Manager::Openbox) {
            manager_ = std::make_unique<win32::test::WindowManager>(screen_.display());
            ASSERT_TRUE(manager_->Running()) << "openbox did not start";
        }
        tessel::StartupLibrary();
        base_ = std::make_unique<norvane::tools::ResourceBaseFolder>(HOST_BOXES_FIXTURE, "host-boxes");
        tessel::ResourceLoader::GetInstance()->SetBaseUrl(base_->Url());
    }
    void TearDown() override
    {
        if (base_ != nullptr) {
            base_.reset();
            tessel::ShutdownLibrary();
        }
    }

    // Runs the main dialog on a thread of its own, the program's host thread, until the test closes it;
    // opens each box over it, checks it and closes it from the keyboard.
    void OpenEachBox(const std::vector<BoxCase>& boxes, const std::string& shotPrefix)
    {
        mfc::CWinApp application;
        BoxesDialog dialog;
        std::future<std::shared_ptr<tessel::Window>> setUp = dialog.setUp.get_future();
        std::thread host([&] {
            application.m_pMainWnd = &dialog;
            dialog.DoModal();
            application.m_pMainWnd = nullptr;
        });
        // However the test ends, the dialog is closed as a window manager would.
        struct Closing {
            ScreenView& screen;
            std::thread& host;
            ~Closing()
            {
                WaitFor([&] {
                    const Window shown = screen.FindClass("#32770");
                    if (shown != 0) {
                        win32::test::RequestClose(screen.display(), shown);
                    }
                    return shown != 0;
                }, 20s);
                host.join();
            }
        } closing{screen_, host};
        ASSERT_EQ(setUp.wait_for(20s), std::future_status::ready);
        const std::shared_ptr<tessel::Window> window = setUp.get();
        ASSERT_NE(window, nullptr);
        Window owner = 0;
        ASSERT_TRUE(WaitFor([&] {
            owner = screen_.FindClass("#32770");
            const Area at = owner != 0 ? screen_.Of(owner) : Area{};
            return owner != 0 && screen_.Viewable(owner) && at.x == kOwner.x && at.y == kOwner.y &&
                   at.width == kOwner.width && at.height == kOwner.height;
        }, 20s)) << "the main dialog is not where it was moved";
        const Area ownerArea = kOwner;
        const fs::path shots = HOST_BOXES_SHOTS;
        const fs::path before = shots / (shotPrefix + "before.png");
        // The page is drawn at the moved dialog's size, inside its frame, and stays so.
        const auto drawnOver = [&](const PngImage& shot) {
            return shot.At(kOwner.x, kOwner.y) == kFrame &&
                   shot.At(kOwner.x + kOwner.width - 1, kOwner.y + kOwner.height - 1) == kFrame &&
                   shot.At(kOwner.x + 2 + 10, kOwner.y + 2 + 10) == kRedCell;
        };
        ASSERT_TRUE(WaitFor([&] { return screen_.Shot(before) && drawnOver(PngImage(before)); }, 20s))
            << "the page is not drawn over the dialog: see " << before;
        const PngImage drawn(before);

        for (const BoxCase& box : boxes) {
            SCOPED_TRACE(box.name);
            std::promise<void> closed;
            std::future<void> answered = closed.get_future();
            box.open(dialog, *window, closed);
            Window shown = 0;
            ASSERT_TRUE(WaitFor([&] {
                shown = screen_.FindTitled("VarselEX");
                return shown != 0 && screen_.Viewable(shown);
            }, 20s)) << "no box";
            // Centred over its owner, whatever frame a window manager adds, and holding the keyboard.
            Area boxArea;
            EXPECT_TRUE(WaitFor([&] {
                boxArea = screen_.Of(shown);
                return std::abs(boxArea.CentreX() - ownerArea.CentreX()) <= 16 &&
                       std::abs(boxArea.CentreY() - ownerArea.CentreY()) <= 32;
            }, 5s)) << "the box is at " << boxArea.x << "," << boxArea.y << " " << boxArea.width << "x" << boxArea.height;
            EXPECT_TRUE(WaitFor([&] { return screen_.HoldsFocus(shown); }, 5s)) << "the box has no keyboard focus";

            // What another window covered is drawn again from the last frame: the frame and the page.
            const Area covered{ownerArea.x - 30, ownerArea.y - 30, 300, 260};
            screen_.CoverAndUncover(covered);
            const Area inside{ownerArea.x, ownerArea.y, 270, 230};
            const fs::path after = shots / (shotPrefix + box.name + ".png");
            Comparison comparison;
            WaitFor([&] {
                comparison = screen_.Shot(after) ? CompareOutside(drawn, PngImage(after), inside, screen_.FramedOf(shown)) : Comparison{};
                return comparison.compared > 0 && comparison.changed == 0;
            }, 5s);
            // Beside the box: the frame's corner and the first cells.
            EXPECT_GT(comparison.compared, 10000);
            EXPECT_EQ(comparison.changed, 0) << "see " << after;

            screen_.Press(XK_Escape);
            if (answered.wait_for(5s) != std::future_status::ready) {
                ADD_FAILURE() << "the box did not close from the keyboard";
                win32::test::RequestClose(screen_.display(), shown);
                EXPECT_EQ(answered.wait_for(10s), std::future_status::ready);
            }
            WaitFor([&] { return screen_.FindTitled("VarselEX") == 0; }, 5s);
            EXPECT_TRUE(WaitFor([&] { return screen_.HoldsFocus(owner); }, 5s)) << "the keyboard is not back";
        }
        screen_.Shot(shots / (shotPrefix + "closed.png"));
    }

    ScreenView screen_;
    std::unique_ptr<norvane::tools::ResourceBaseFolder> base_;
    std::unique_ptr<win32::test::WindowManager> manager_;
};

// The page asks its host for a box: the call blocks the page's window thread until the box closes.
void NativeCall(tessel::Window& window, const std::wstring& name, const std::wstring& param,
                std::promise<void>& closed)
{
    window.PostTask(L"", [&window, name, param, &closed] {
        window.NativeCall(name, param, tessel::Window::Reply());
        closed.set_value();
    }, true);
}

TEST_P(HostBoxesXTest, TheBoxesAreCentredOverTheMainWindowHoldTheKeysAndTheWindowIsDrawnMeanwhile)
{
    OpenEachBox({
        {"colour", [](BoxesDialog&, tessel::Window& window, std::promise<void>& closed) {
             NativeCall(window, L"/open-color-dialog", L"", closed);
         }},
        {"file", [](BoxesDialog&, tessel::Window& window, std::promise<void>& closed) {
             NativeCall(window, L"/open-file-dialog-file", L"/tmp", closed);
         }},
        {"folder", [](BoxesDialog&, tessel::Window& window, std::promise<void>& closed) {
             NativeCall(window, L"/open-file-dialog", L"/tmp", closed);
         }},
        {"message", [](BoxesDialog& dialog, tessel::Window&, std::promise<void>& closed) {
             // A failing step of the host shows its message on the host's thread; the next task runs once
             // the box is closed.
             dialog.GetHost().PostHostTask([] { throw tessel::Exception(L"NotFoundError: /pages/missing.html"); });
             dialog.GetHost().PostHostTask([&closed] { closed.set_value(); });
         }},
    }, GetParam() == Manager::Openbox ? "openbox-" : "dialogs-");
}

INSTANTIATE_TEST_SUITE_P(Screens, HostBoxesXTest, ::testing::Values(Manager::Absent, Manager::Openbox),
                         [](const ::testing::TestParamInfo<Manager>& info) {
                             return info.param == Manager::Openbox ? "WithOpenbox" : "WithoutAWindowManager";
                         });

}  // namespace
