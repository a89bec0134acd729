// The whole program as a user meets it: the installed program and the simulated peers as processes of
// their own, driven only through X input (XTest) and read only from screenshots of its windows, its exit
// codes and the files it leaves in its folder.
#include "tests/e2e/Walk.h"

#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>

namespace varselex::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using norvane::tessel::test::Near;
using norvane::tessel::test::PngImage;
using norvane::tessel::test::ProgramOutcome;
using norvane::tessel::test::ReadFile;
using norvane::tessel::test::Rgb;
using norvane::tessel::test::RunProgram;
using norvane::tessel::test::TempFolder;
using norvane::tools::WindowPlace;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr char kLoginTitle[] = "登录窗口";
constexpr char kMainTitle[] = "行情查看器客户端";
// GTK's message boxes of the program.
constexpr char kMessageBoxTitle[] = "VarselEX";

struct Point {
    int x;
    int y;
    Rgb colour;
};

// The login page's pixel points: the form's left panel, the right panel's background below the footer,
// the login button's face.
constexpr Point kLoginPagePoints[] = {{100, 300, {0x15, 0x3A, 0x5E}}, {400, 430, {0x1B, 0x26, 0x31}}, {380, 265, {0x2E, 0x7C, 0xF6}}};
// The picture box, and the blank picture that stands in it until the server's comes.
constexpr int kPictureBox[] = {520, 181, 602, 205};
constexpr Rgb kBlankPicture{0xF2, 0xF4, 0xF7};
// The fields of the login page and its picture's refresh button.
constexpr int kAccountField[] = {450, 94};
constexpr int kPasswordField[] = {450, 144};
constexpr int kCodeField[] = {437, 194};
constexpr int kRefreshButton[] = {630, 194};

bool LoginPageIn(const PngImage& shot)
{
    for (const Point& point : kLoginPagePoints) {
        if (!Near(shot.At(point.x, point.y), point.colour.r, point.colour.g, point.colour.b, 4)) {
            return false;
        }
    }
    return true;
}

int PictureInkIn(const PngImage& shot)
{
    return shot.DifferingIn(kPictureBox[0], kPictureBox[1], kPictureBox[2], kPictureBox[3], kBlankPicture);
}

class WalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string reason;
        if (!screen_.Ready(reason)) {
            GTEST_SKIP() << reason;
        }
        // Every peer is on loopback, which the login form would not take as being online.
        setenv("VARSELEX_INTERNET", "1", 1);
        ASSERT_TRUE(folder_.Made()) << folder_.Report();
    }

    void StartPeers(Peers& peers, std::initializer_list<Peer> which)
    {
        for (const Peer peer : which) {
            std::string errors;
            ASSERT_TRUE(peers.Start(peer, errors)) << errors;
        }
    }

    std::unique_ptr<Program> Start(const std::string& name)
    {
        return std::make_unique<Program>(folder_, temp_.Path() / (name + "-errors.txt"));
    }

    // Waits for the login window and its drawn page, with the server's picture when asked; the window.
    std::optional<WindowPlace> LoginWindowShowing(const std::string& shot, bool picture)
    {
        const std::optional<WindowPlace> login = screen_.WaitForWindow(kLoginTitle, 60s);
        if (!login) {
            ADD_FAILURE() << "no login window within 60 s";
            return std::nullopt;
        }
        const bool shown = Eventually([&] {
            const fs::path png = screen_.Shot(*login, shot);
            const PngImage image(png);
            return image.IsRead() && LoginPageIn(image) && (!picture || PictureInkIn(image) > 200);
        }, 30s);
        EXPECT_TRUE(shown) << "the login page" << (picture ? " with its picture" : "") << " within 30 s: see " << shot;
        return login;
    }

    // Types into the login window's fields, as a user does, emptying each first, and presses Enter.
    void TypeLogin(const WindowPlace& login, const std::string& password)
    {
        const auto type = [&](const int (&field)[2], const std::string& text) {
            screen_.ClickIn(login, field[0], field[1]);
            screen_.Input().Key("End");
            for (int i = 0; i < 18; ++i) {
                screen_.Input().Key("BackSpace");
            }
            ASSERT_TRUE(screen_.Input().Type(text));
        };
        type(kAccountField, Peers::kAccount);
        type(kPasswordField, password);
        type(kCodeField, Peers::kPinCode);
        ASSERT_TRUE(screen_.Input().Key("Return"));
    }

    // Logs in through the window: it closes and the main window shows within 30 s; the main window.
    std::optional<WindowPlace> LogIn(const WindowPlace& login, const std::string& password)
    {
        TypeLogin(login, password);
        std::optional<WindowPlace> main = screen_.WaitForWindow(kMainTitle, 30s);
        if (!main) {
            screen_.Shot(login, "login-refused");
        }
        EXPECT_TRUE(main.has_value()) << "no main window within 30 s of the login: see login-refused";
        EXPECT_FALSE(screen_.Shows(kLoginTitle));
        return main;
    }

    // The main window covers the screen, framed, with the head menu at its top and the status bar at its
    // bottom, which shows the logged-in account, once drawn (within 30 s).
    void ExpectMainWindow(const WindowPlace& main, const std::string& shot)
    {
        EXPECT_EQ(main.width, screen_.Width());
        EXPECT_EQ(main.height, screen_.Height());
        const auto drawn = [&main](const PngImage& image, bool report) {
            bool all = true;
            const auto check = [&](bool holds, const std::string& what) {
                EXPECT_TRUE(holds || !report) << what;
                all = all && holds;
            };
            for (const auto& [x, y] : {std::pair{0, main.height / 2}, std::pair{main.width - 1, 10}}) {
                check(Near(image.At(x, y), 0x44, 0x4A, 0x54, 2), "the frame at " + std::to_string(x) + "," + std::to_string(y));
            }
            check(!Near(image.At(main.width / 2, 20), 0, 0, 0, 4), "the head menu");
            check(image.DifferingIn(10, main.height - 30, 60, main.height - 5, image.At(5, main.height - 15)) > 20,
                  "the account in the status bar");
            return all;
        };
        Eventually([&] {
            const PngImage image(screen_.Shot(main, shot));
            return image.IsRead() && drawn(image, false);
        }, 30s);
        const PngImage image(screen_.Shot(main, shot));
        ASSERT_TRUE(image.IsRead());
        drawn(image, true);
    }

    // Closes the main window as its window manager does; the program ends with 0 within 30 s.
    void CloseMain(Program& program, const WindowPlace& main)
    {
        screen_.Close(main);
        EXPECT_EQ(program.Wait(30s), 0) << ReadFile(program.Errors());
    }

    // The program's local storage, decrypted and listed by the tools.
    std::string LocalStorage()
    {
        const fs::path plain = temp_.Path() / "local-storage";
        const ProgramOutcome decrypt = RunProgram(E2E_FILE_ENCRYPTER,
                                                  {"decrypt", (folder_.Path() / "Resources" / "local-storage-gen").string(),
                                                   plain.string()}, temp_.Path());
        EXPECT_EQ(decrypt.code, 0) << decrypt.errors;
        const ProgramOutcome dump = RunProgram(E2E_LOCALSTORAGE_DUMP, {plain.string()}, temp_.Path());
        EXPECT_EQ(dump.code, 0) << dump.errors;
        fs::remove(plain);
        return dump.output;
    }

    Screen screen_;
    TempFolder temp_;
    InstallFolder folder_{temp_.Path()};
};

// Start, a second copy refused, log in, the market feed lost and back, exit; the files of the run; a
// crash and the start after it.
TEST_F(WalkTest, FirstStartLoginSecondCopyFeedLossExitAndACrash)
{
    StepClock clock;
    Peers peers(folder_.Path(), temp_.Path());
    clock.Step("peers");
    StartPeers(peers, {Peer::Market, Peer::Login, Peer::BondList, Peer::Update, Peer::Ftp});

    clock.Step("1 login window");
    auto program = Start("program");
    const std::optional<WindowPlace> login = LoginWindowShowing("1-login", true);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->width, 682);
    EXPECT_EQ(login->height, 452);
    EXPECT_EQ(login->x, (screen_.Width() - 682) / 2);
    EXPECT_EQ(login->y, (screen_.Height() - 452) / 2);

    clock.Step("second copy");
    {
        auto second = Start("second");
        const int pid = second->Pid();
        std::optional<WindowPlace> box;
        EXPECT_TRUE(Eventually([&] {
            box = screen_.WaitForWindow(kMessageBoxTitle, 100ms);
            return box && screen_.Input().ProcessOf(box->window) == pid;
        }, 30s)) << "the second copy shows no message box";
        if (box) {
            const PngImage shot(screen_.Shot(*box, "second-copy"));
            EXPECT_GT(shot.IsRead() ? shot.InkIn(0, 0, shot.Width(), shot.Height()) : 0, 50) << "the box holds no text";
            // The window manager gave the new box the focus.
            screen_.Input().Key("Escape");
        }
        EXPECT_EQ(second->Wait(30s), 0);
        EXPECT_TRUE(program->Running());
        EXPECT_TRUE(screen_.Shows(kLoginTitle));
    }

    clock.Step("2 log in");
    const std::optional<WindowPlace> main = LogIn(*login, peers.Password());
    ASSERT_TRUE(main);
    ExpectMainWindow(*main, "2-main");

    // The market feed killed and started again on its ports: the program notices, keeps running and
    // connects again.
    clock.Step("feed lost and back");
    const int shanghai = peers.QuotePort();
    EXPECT_TRUE(Eventually([&] { return ConnectedTo(shanghai); }, 30s)) << "the program holds no quote connection";
    peers.Kill(Peer::Market);
    EXPECT_TRUE(Eventually([&] { return !ConnectedTo(shanghai); }, 30s));
    StartPeers(peers, {Peer::Market});
    EXPECT_TRUE(Eventually([&] { return ConnectedTo(shanghai); }, 30s)) << "no new quote connection within 30 s";
    EXPECT_TRUE(program->Running());
    EXPECT_TRUE(screen_.Shows(kMainTitle));
    screen_.Shot(*main, "feed-back");

    clock.Step("exit");
    CloseMain(*program, *main);

    clock.Step("files");
    const fs::path folder = folder_.Path();
    const std::string log = ReadFile(TodaysLog(folder));
    EXPECT_THAT(log, HasSubstr("VarselEX starts in '" + folder.string() + "'."));
    EXPECT_TRUE(fs::exists(folder / "Resources" / "log" / "timestamp.csv"));
    EXPECT_FALSE(fs::exists(folder / "Resources" / "local-storage"));
    ASSERT_TRUE(fs::exists(folder / "Resources" / "local-storage-gen"));
    const std::string storage = LocalStorage();
    EXPECT_THAT(storage, HasSubstr("\"HISTORY_ACCOUNT_LIST\""));
    EXPECT_THAT(storage, HasSubstr("demo"));
    EXPECT_THAT(FilesHolding(folder, peers.Password()), IsEmpty());

    clock.Step("crash");
    program = Start("crashing");
    ASSERT_TRUE(LoginWindowShowing("crash-login", false));
    ASSERT_EQ(kill(program->Pid(), SIGSEGV), 0);
    EXPECT_EQ(program->Wait(30s), -1);
    std::vector<std::string> dumps;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        dumps.push_back(entry.path().filename().string());
    }
    std::string stamp;
    for (const std::string& name : dumps) {
        if (name.starts_with("Dump") && name.ends_with(".dmp")) {
            stamp = name.substr(4, name.size() - 8);
        }
    }
    EXPECT_FALSE(stamp.empty()) << "no Dump<stamp>.dmp beside the program";
    EXPECT_TRUE(fs::exists(folder / ("Dump" + stamp + "_callstack.txt")));

    clock.Step("start after the crash");
    program = Start("after-crash");
    const std::optional<WindowPlace> again = LoginWindowShowing("after-crash-login", true);
    ASSERT_TRUE(again);
    const std::optional<WindowPlace> mainAgain = LogIn(*again, peers.Password());
    ASSERT_TRUE(mainAgain);
    ExpectMainWindow(*mainAgain, "after-crash-main");
    CloseMain(*program, *mainAgain);
    EXPECT_THAT(LocalStorage(), HasSubstr("\"HISTORY_ACCOUNT_LIST\""));
    EXPECT_THAT(FilesHolding(folder, peers.Password()), IsEmpty());
}

// The login server down at the start: the window waits without a picture while the program runs; once
// the server is up, the picture's refresh button brings one and the login goes through.
TEST_F(WalkTest, TheLoginServerStartedLateGivesThePictureOnRefresh)
{
    StepClock clock;
    Peers peers(folder_.Path(), temp_.Path());
    StartPeers(peers, {Peer::Market, Peer::BondList, Peer::Update, Peer::Ftp});
    clock.Step("login window without its server");
    auto program = Start("program");
    const std::optional<WindowPlace> login = LoginWindowShowing("late-login", false);
    ASSERT_TRUE(login);
    const PngImage waiting(screen_.Shot(*login, "late-login"));
    EXPECT_LT(PictureInkIn(waiting), 20);
    EXPECT_TRUE(program->Running());

    clock.Step("server started, refresh");
    StartPeers(peers, {Peer::Login});
    screen_.ClickIn(*login, kRefreshButton[0], kRefreshButton[1]);
    EXPECT_TRUE(Eventually([&] {
        const PngImage shot(screen_.Shot(*login, "late-picture"));
        return shot.IsRead() && PictureInkIn(shot) > 200;
    }, 30s)) << "no picture after the refresh";

    clock.Step("log in");
    const std::optional<WindowPlace> main = LogIn(*login, peers.Password());
    ASSERT_TRUE(main);
    ExpectMainWindow(*main, "late-main");
    CloseMain(*program, *main);
}

}  // namespace
}  // namespace varselex::e2e
