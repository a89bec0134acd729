// The whole program as a user meets it: the installed program and the simulated peers as processes of
// their own, driven only through X input (XTest) and read only from screenshots of its windows, its exit
// codes and the files it leaves in its folder.
#include "tests/e2e/Walk.h"

#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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
using norvane::tessel::test::RunningProgram;
using norvane::tessel::test::TempFolder;
using norvane::tessel::test::WriteFile;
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
// The tip label, 288 px wide, from below the progress bar to above the footer.
constexpr int kTipLabel[] = {362, 306, 650, 354};
constexpr Rgb kFormRight{0x1B, 0x26, 0x31};

// A part of a window's client area, right and bottom outside it.
struct Box {
    int left;
    int top;
    int right;
    int bottom;
};

// The main form in its window covering a 1280-wide screen: the title row's buttons at the right end (44 px
// each, the settings opener before them), the head menu's search box and the gear title beside it in the
// bar below, and the boards, 480 px wide each from the left, with their order books.
constexpr int kTitleRowMiddle = 16;
constexpr int kCloseFromRight = 22;
constexpr int kMaximiseFromRight = 66;
constexpr int kSettingsFromRight = 158;
constexpr int kSearchField[] = {130, 52};
constexpr Box kGearTitle{298, 40, 334, 66};
constexpr Box kWindowIcon{10, 6, 32, 28};
constexpr int kBoardWidth = 480;
// The first board's last price and day's figures on a 1280 × 1024 screen, below its book's bottom line:
// five lines, or six with a convertible bond's line.
constexpr Box kFirstBoardFigures{6, 876, 262, 984};
constexpr Box kBook{4, 142, 270, 612};
// The head search's drop-down, which opens below the box: its first row, and the face of a row found
// and selected.
constexpr Box kFirstDropDownRow{14, 72, 240, 90};
constexpr Rgb kFoundRow{0x3A, 0x6E, 0xA5};
// The page beside the boards, where nothing is drawn.
constexpr Box kBesideBoards{1000, 200, 1270, 600};

// The boards on a 1920 × 1200 screen: the page starts inside the window's 2 px frame; in a board, from its
// left, the gaps between the order book's columns of labels, prices, volumes and changes, where no text
// reaches while a board has its full width, down the book's rows from its top to the lines of the last
// price and the day's figures (six with a convertible bond's line) above the window's bottom; its close
// glyph in its head; the
// board frames' border colours, without and with the focus; the head menu's row of subscribed codes and
// the colours of their buttons.
constexpr int kPageInset = 2;
// A row of the title bar and one of the status bar, neither of which the page draws black anywhere.
constexpr int kTitleRowTop = 4;
constexpr int kStatusBarFromBottom = 6;
constexpr std::pair<int, int> kColumnGaps[] = {{31, 43}, {90, 123}, {180, 197}};
constexpr int kBookRowsTop = 150;
constexpr int kBookRowsFromBottom = 150;
constexpr int kCloseGlyph[] = {394, 86};
constexpr Rgb kFrameEdge{0x1E, 0x2A, 0x36};
constexpr Rgb kFocusEdge{0xE0, 0xA0, 0x30};
constexpr int kEdgeRow = 400;
// The list's scrollbar, 8 px above the status bar: its thumb and its track.
constexpr int kScrollbarFromBottom = 34;
constexpr Rgb kScrollThumb{0x3A, 0x4B, 0x5C};
constexpr Rgb kScrollTrack{0x14, 0x1C, 0x24};
constexpr int kSubscribedRow = 46;
constexpr Rgb kSubscribed{0x2A, 0x3B, 0x4D};
constexpr Rgb kSubscribedSelected{0x3A, 0x6E, 0xA5};
// Stocks of the feed's universe that no bond relates to, so that each search brings one board; a search
// for 600000 brings its bond's board too.
constexpr const char* kLoneStocks[] = {"600027", "600165", "600169", "600180"};

// The settings box (750 × 570) and its confirmation (360 × 142), each centred in the main window: the
// subscription tab, the tenth gear's check box, the save button and the confirmation's button.
constexpr int kSettingsSize[] = {750, 570};
constexpr Rgb kSettingsFace{0x1F, 0x2D, 0x3A};
constexpr int kSubscriptionTab[] = {70, 129};
constexpr int kTenthGear[] = {334, 72};
constexpr Rgb kTickedBox{0x1F, 0x63, 0xD0};
constexpr int kSaveButton[] = {502, 544};
// The display tab, which the box opens on: the swatch of the rising colour, and its colour; the box's
// cancel button.
constexpr int kRisingSwatch[] = {300, 214};
constexpr Rgb kRising{0xFF, 0x5C, 0x5C};
constexpr int kCancelButton[] = {686, 544};
constexpr int kConfirmSize[] = {360, 142};
constexpr int kConfirmButton[] = {132, 120};

// The update dialogs (480 wide; the offer 266 high, the download's and its outcome's 278), centred: the
// offer's "#confirm-button" above the box's own button row, the ready dialog's below its line of text;
// the progress bar's fill while the package comes, and its track, which the failure dialog shows.
constexpr int kOfferSize[] = {480, 266};
constexpr int kOutcomeSize[] = {480, 278};
constexpr int kOfferConfirm[] = {240, 187};
constexpr int kReadyConfirm[] = {240, 87};
constexpr Rgb kDialogFace{0x2A, 0x3B, 0x4D};
constexpr Rgb kProgressFill{0x3A, 0x7B, 0xD5};
constexpr Rgb kProgressTrack{0x0F, 0x17, 0x20};
// The failure dialog's fill, which keeps the progress the download reached.
constexpr Rgb kFailedFill{0xFF, 0x4D, 0x4F};
// The bar's fill of one chunk of 64 KiB of a 1.25 MiB package, a twentieth of its 448 × 8 px, and more
// than the 1 % it starts from.
constexpr int kChunkOfFill = 100;
// The failure dialog's retry button, where the download dialog has its quieter cancel button.
constexpr Rgb kRetryButton{0x3A, 0x5C, 0x80};
// A hint box, 370 × 88, slides in at the bottom right of the page above the status bar.
constexpr Rgb kHintFace{0x22, 0x30, 0x3E};

// The login button's face while an attempt runs, and the tip's colour of a failure, 12 px characters;
// "登录失败" alone is four of them wide, with its reason twice as wide at least.
constexpr Rgb kLoggingInButton{0x4A, 0x6C, 0x9E};
constexpr Rgb kFailureTip{0xFF, 0x6B, 0x6B};
constexpr int kFailureWithReason = 8 * 12;
// The status bar's rows inside the window's frame, and the faces of its indicators, the authentication
// server's first and the quote servers' after it: green while connected, red while lost.
constexpr int kStatusBarHeight = 28;
constexpr Rgb kIndicatorConnected{0x1F, 0x6B, 0x45};
constexpr Rgb kIndicatorLost{0x9C, 0x2B, 0x2B};
// The simulated feed's two sites.
constexpr const char* kFeedSites[] = {"SH_L2", "SZ_L2"};

// The pixels that differ between two shots of one window within the box.
int ChangedIn(const PngImage& before, const PngImage& after, const Box& box)
{
    if (!before.IsRead() || !after.IsRead()) {
        return 0;
    }
    int changed = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            changed += before.At(x, y) == after.At(x, y) ? 0 : 1;
        }
    }
    return changed;
}

Box BookOf(int board)
{
    return {kBook.left + board * kBoardWidth, kBook.top, kBook.right + board * kBoardWidth, kBook.bottom};
}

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

// The lines of the program's log of today that hold every one of the texts.
int LogLinesWith(const fs::path& folder, const std::vector<std::string>& texts)
{
    std::istringstream lines(ReadFile(TodaysLog(folder)));
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        count += std::all_of(texts.begin(), texts.end(), [&](const std::string& text) { return line.find(text) != std::string::npos; })
                     ? 1
                     : 0;
    }
    return count;
}

// The login SDK's log lines in the program's folder, its days in order.
std::vector<std::string> SdkLogLines(const fs::path& folder)
{
    std::vector<fs::path> days;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "Resources" / "log", error)) {
        if (entry.path().filename().string().starts_with("RQStdFile_")) {
            days.push_back(entry.path());
        }
    }
    std::sort(days.begin(), days.end());
    std::vector<std::string> lines;
    for (const fs::path& day : days) {
        std::istringstream text(ReadFile(day));
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Where the login session stands by the SDK's log since a login failed (status 15): "logged in" once it
// reported 12 since, "idle" once its last status is 1 with the connection back after the failure and a
// picture answered after both; "" until then.
std::string SessionAfterTheFailure(const std::vector<std::string>& lines)
{
    const auto statusIs = [](const std::string& line, const std::string& status) {
        return line.find("[proxy_login_status] status = " + status + ",") != std::string::npos;
    };
    const auto failure = std::find_if(lines.rbegin(), lines.rend(), [&](const std::string& line) { return statusIs(line, "15"); });
    if (failure == lines.rend()) {
        return "";
    }
    bool idle = false;
    bool connected = false;
    bool picture = false;
    for (auto line = failure.base(); line != lines.end(); ++line) {
        if (statusIs(*line, "12")) {
            return "logged in";
        }
        if (line->find("[proxy_login_status] status = ") != std::string::npos) {
            idle = statusIs(*line, "1");
            picture = false;
        }
        if (line->find("tradeserver: connected to") != std::string::npos) {
            connected = true;
            picture = false;
        }
        picture = picture || line->find("Request PinImage callback") != std::string::npos;
    }
    return idle && connected && picture ? "idle" : "";
}

// The lines of text in the box of the shot: runs of rows with a pixel brighter than the background.
int TextLinesIn(const PngImage& shot, const Box& box)
{
    int lines = 0;
    bool inLine = false;
    for (int y = box.top; shot.IsRead() && y < box.bottom; ++y) {
        bool ink = false;
        for (int x = box.left; x < box.right && !ink; ++x) {
            const Rgb pixel = shot.At(x, y);
            ink = std::max({pixel.r, pixel.g, pixel.b}) > 90;
        }
        lines += ink && !inLine ? 1 : 0;
        inLine = ink;
    }
    return lines;
}

// The tip label's lines of text in the shot: for each, its rightmost inked column.
std::vector<int> TipLinesIn(const PngImage& shot)
{
    std::vector<int> lines;
    bool inLine = false;
    for (int y = kTipLabel[1]; shot.IsRead() && y < kTipLabel[3]; ++y) {
        int last = -1;
        for (int x = kTipLabel[0]; x < kTipLabel[2] + 20; ++x) {
            last = Near(shot.At(x, y), kFormRight.r, kFormRight.g, kFormRight.b, 12) ? last : x;
        }
        if (last >= 0 && !inLine) {
            lines.push_back(last);
        } else if (last >= 0) {
            lines.back() = std::max(lines.back(), last);
        }
        inLine = last >= 0;
    }
    return lines;
}

// The width of the tip label's text in the failure's colour, from its first inked column to its last;
// 0 when it holds none.
int FailureTipWidth(const PngImage& shot)
{
    int first = -1;
    int last = -1;
    for (int y = kTipLabel[1]; shot.IsRead() && y < kTipLabel[3]; ++y) {
        for (int x = kTipLabel[0]; x < kTipLabel[2]; ++x) {
            if (Near(shot.At(x, y), kFailureTip.r, kFailureTip.g, kFailureTip.b, 16)) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

// The status bar's indicators from the left, each "connected" or "lost" by its face: runs of 20 columns
// or more whose rows in the bar hold the face.
std::vector<std::string> IndicatorsIn(const PngImage& shot)
{
    std::vector<std::string> indicators;
    if (!shot.IsRead()) {
        return indicators;
    }
    const auto faceAt = [&](int x) -> std::string {
        for (const auto& [face, name] : {std::pair{kIndicatorConnected, "connected"}, std::pair{kIndicatorLost, "lost"}}) {
            int pixels = 0;
            for (int y = shot.Height() - kStatusBarHeight; y < shot.Height() - kPageInset; ++y) {
                pixels += Near(shot.At(x, y), face.r, face.g, face.b, 4) ? 1 : 0;
            }
            if (pixels >= 4) {
                return name;
            }
        }
        return "";
    };
    std::string kind;
    int run = 0;
    for (int x = kPageInset; x <= shot.Width() - kPageInset; ++x) {
        // One column past the last ends the run that reaches it.
        const std::string here = x < shot.Width() - kPageInset ? faceAt(x) : "";
        if (here == kind) {
            ++run;
            continue;
        }
        if (!kind.empty() && run >= 20) {
            indicators.push_back(kind);
        }
        kind = here;
        run = 1;
    }
    return indicators;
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

    // Starts the program as name and logs in once its login window shows the server's picture; the main
    // window, whose first shot LogIn checks when asked.
    std::optional<WindowPlace> StartLoggedIn(std::unique_ptr<Program>& program, const std::string& name, const Peers& peers,
                                             bool checkFirstShot = false)
    {
        program = Start(name);
        const std::optional<WindowPlace> login = LoginWindowShowing(name + "-login", true);
        if (!login) {
            return std::nullopt;
        }
        return LogIn(*login, peers.Password(), checkFirstShot ? name + "-first" : std::string());
    }

    // Every peer started, the program started as name and logged in, its main window drawn, and a board
    // for the code from the head search shown; the main window, or none.
    std::optional<WindowPlace> LoggedInWithABoard(Peers& peers, std::unique_ptr<Program>& program, const std::string& name,
                                                  const std::string& code)
    {
        StartPeers(peers, {Peer::Market, Peer::Login, Peer::BondList, Peer::Update, Peer::Ftp});
        const std::optional<WindowPlace> main = HasFatalFailure() ? std::nullopt : StartLoggedIn(program, name, peers);
        if (!main) {
            return std::nullopt;
        }
        ExpectMainWindow(*main, name + "-main");
        Search(*main, code);
        const bool board = ShowsWithin(*main, name + "-board", [](const PngImage& shot) { return BoardIn(shot, 0); }, 30s);
        EXPECT_TRUE(board) << "no board for " << code << ": see " << name << "-board";
        return board ? main : std::nullopt;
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

    // Logs in through the window: it closes and the main window shows within 30 s; the main window. With
    // a name, the window's first shot, taken the moment it shows, is kept under that name and shows no
    // black along its title row and its status bar: the window shows the page's background until the
    // page's first frame, and the page's bars after it.
    std::optional<WindowPlace> LogIn(const WindowPlace& login, const std::string& password,
                                     const std::string& firstShot = std::string())
    {
        TypeLogin(login, password);
        std::optional<WindowPlace> main = screen_.WaitForWindow(kMainTitle, 30s);
        if (!main) {
            screen_.Shot(login, "login-refused");
        } else if (!firstShot.empty()) {
            const PngImage first(screen_.Shot(*main, firstShot));
            EXPECT_TRUE(first.IsRead());
            for (const int y : {kTitleRowTop, main->height - kStatusBarFromBottom}) {
                EXPECT_EQ(BlackIn(first, y), 0) << "black pixels in row " << y << " the moment the main window shows: see "
                                                << firstShot;
            }
        }
        EXPECT_TRUE(main.has_value()) << "no main window within 30 s of the login: see login-refused";
        EXPECT_FALSE(screen_.Shows(kLoginTitle));
        return main;
    }

    // The black pixels of the row inside the window's frame.
    static int BlackIn(const PngImage& shot, int y)
    {
        int black = 0;
        for (int x = kPageInset; shot.IsRead() && x < shot.Width() - kPageInset; ++x) {
            black += Near(shot.At(x, y), 0, 0, 0, 2) ? 1 : 0;
        }
        return black;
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

    // A click on the main form's close button; the program ends with 0 within 30 s.
    void CloseMain(Program& program, const WindowPlace& main)
    {
        screen_.ClickIn(main, main.width - kCloseFromRight, kTitleRowMiddle);
        EXPECT_EQ(program.Wait(30s), 0) << ReadFile(program.Errors());
    }

    // Whether the board's book moves: two shots taken apart differ in it while the page beside the boards
    // stays, within 10 s.
    bool BookMoves(const WindowPlace& main, int board, const std::string& shot)
    {
        const PngImage first(screen_.Shot(main, shot + "-a"));
        return Eventually([&] {
            const PngImage next(screen_.Shot(main, shot + "-b"));
            return ChangedIn(first, next, BookOf(board)) > 20 && ChangedIn(first, next, kBesideBoards) == 0;
        }, 10s);
    }

    // The book's area holds a drawn board: rows of prices in more than one colour.
    static bool BoardIn(const PngImage& shot, int board)
    {
        const Box book = BookOf(board);
        return shot.IsRead() && shot.DifferingIn(book.left, book.top, book.right, book.bottom, shot.At(1100, 400)) > 2000;
    }

    // Whether the board's book stays as its first shot shows it through the shots taken over the span.
    bool BookStandsStill(const WindowPlace& main, int board, const std::string& shot, std::chrono::milliseconds span)
    {
        const PngImage first(screen_.Shot(main, shot + "-a"));
        return first.IsRead() && !Eventually([&] {
            const PngImage next(screen_.Shot(main, shot + "-b"));
            return !next.IsRead() || ChangedIn(first, next, BookOf(board)) > 0;
        }, span);
    }

    // Waits until the status bar's indicators read as given, within the limit.
    bool IndicatorsShow(const WindowPlace& main, const std::string& shot, const std::vector<std::string>& indicators,
                        std::chrono::milliseconds limit = 30s)
    {
        return ShowsWithin(main, shot, [&](const PngImage& image) { return IndicatorsIn(image) == indicators; }, limit);
    }

    // Whether the program's log has, within 10 s, a line of the level holding the text for each of the
    // feed's sites, as the status bar logs them.
    bool EachSiteLogged(const std::string& level, const std::string& text)
    {
        return Eventually([&] {
            return std::all_of(std::begin(kFeedSites), std::end(kFeedSites), [&](const char* site) {
                return LogLinesWith(folder_.Path(), {level, "BottomMenu", std::string("行情站点") + site, text}) == 1;
            });
        }, 10s);
    }

    // Types the code into the head menu's search and presses Enter.
    void Search(const WindowPlace& main, const std::string& code)
    {
        screen_.ClickIn(main, kSearchField[0], kSearchField[1]);
        ASSERT_TRUE(screen_.Input().Type(code));
        ASSERT_TRUE(screen_.Input().Key("Return"));
    }

    // Clicks a point of a box of the given size centred in the main window.
    void ClickInCentred(const WindowPlace& main, const int (&size)[2], const int (&point)[2])
    {
        const Box box = Centred(main, size);
        screen_.ClickIn(main, box.left + point[0], box.top + point[1]);
    }

    // Waits until the main window's shot differs from the one before within the box, within 10 s; the
    // shot, or none when nothing changed.
    std::unique_ptr<PngImage> ChangeIn(const WindowPlace& main, const PngImage& before, const Box& box, const std::string& shot)
    {
        return ShotWhere(main, shot, [&](const PngImage& after) { return ChangedIn(before, after, box) > 20; }, 10s);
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

    // A box of the size centred in the main window.
    static Box Centred(const WindowPlace& main, const int (&size)[2])
    {
        return {(main.width - size[0]) / 2, (main.height - size[1]) / 2, (main.width + size[0]) / 2,
                (main.height + size[1]) / 2};
    }

    // Whether a dialog of the size shows centred in the shot: its face covers more than half of its box.
    static bool DialogIn(const PngImage& shot, const WindowPlace& main, const int (&size)[2])
    {
        return PixelsOf(shot, Centred(main, size), kDialogFace) > size[0] * size[1] / 2;
    }

    // Where a hint box shows in the main window.
    static Box HintBox(const WindowPlace& main) { return {main.width - 400, main.height - 160, main.width, main.height - 28}; }

    // The middle of the pixels of the colour in the box of the shot; none when it holds none.
    static std::optional<std::pair<int, int>> CentreOf(const PngImage& shot, const Box& box, Rgb colour)
    {
        long long sumX = 0;
        long long sumY = 0;
        long long count = 0;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                if (Near(shot.At(x, y), colour.r, colour.g, colour.b, 4)) {
                    sumX += x;
                    sumY += y;
                    ++count;
                }
            }
        }
        if (count == 0) {
            return std::nullopt;
        }
        return std::pair<int, int>{static_cast<int>(sumX / count), static_cast<int>(sumY / count)};
    }

    // The pixels of the colour in the box of the shot.
    static int PixelsOf(const PngImage& shot, const Box& box, Rgb colour)
    {
        const int area = (box.right - box.left) * (box.bottom - box.top);
        return shot.IsRead() ? area - shot.DifferingIn(box.left, box.top, box.right, box.bottom, colour, 4) : 0;
    }

    // Polls the main window's shots until the condition holds of one, within the limit; that shot, or
    // none.
    std::unique_ptr<PngImage> ShotWhere(const WindowPlace& main, const std::string& shot,
                                        const std::function<bool(const PngImage&)>& holds, std::chrono::milliseconds limit)
    {
        std::unique_ptr<PngImage> image;
        const bool held = Eventually([&] {
            image = std::make_unique<PngImage>(screen_.Shot(main, shot));
            return image->IsRead() && holds(*image);
        }, limit);
        return held ? std::move(image) : nullptr;
    }

    bool ShowsWithin(const WindowPlace& main, const std::string& shot, const std::function<bool(const PngImage&)>& holds,
                     std::chrono::milliseconds limit)
    {
        return ShotWhere(main, shot, holds, limit) != nullptr;
    }

    // Peers offering a newer version whose package's check answers md5Answer, the stand-in updater in the
    // program's folder, and a login: the forced offer shows, and its button starts the download. The
    // main window.
    std::optional<WindowPlace> AcceptForcedUpdate(Peers& peers, StepClock& clock)
    {
        StartPeers(peers, {Peer::Market, Peer::Login, Peer::BondList, Peer::Update, Peer::Ftp});
        fs::copy_file(E2E_UPDATER, folder_.Path() / "update.exe");
        clock.Step("update offer");
        program_ = Start("program");
        const std::optional<WindowPlace> login = LoginWindowShowing("update-login", true);
        if (!login) {
            return std::nullopt;
        }
        std::optional<WindowPlace> main = LogIn(*login, peers.Password());
        if (!main) {
            return std::nullopt;
        }
        const bool offered = ShowsWithin(*main, "update-offer", [&](const PngImage& shot) {
            return DialogIn(shot, *main, kOfferSize);
        }, 30s);
        EXPECT_TRUE(offered) << "no update offer within 30 s of the login: see update-offer";
        if (!offered) {
            return std::nullopt;
        }
        ClickInCentred(*main, kOfferSize, kOfferConfirm);
        clock.Step("update download");
        return main;
    }

    // The head menu's buttons of subscribed codes in the shot: runs of their colours 40 px long or more.
    static int SubscribedCodes(const PngImage& shot)
    {
        int codes = 0;
        int run = 0;
        for (int x = 300; x < shot.Width(); ++x) {
            const Rgb pixel = shot.At(x, kSubscribedRow);
            const bool button = Near(pixel, kSubscribed.r, kSubscribed.g, kSubscribed.b, 4) ||
                                Near(pixel, kSubscribedSelected.r, kSubscribedSelected.g, kSubscribedSelected.b, 4);
            run = button ? run + 1 : 0;
            codes += run == 40 ? 1 : 0;
        }
        return codes;
    }

    // Waits until the head menu lists that many codes, within 30 s.
    bool ListsCodes(const WindowPlace& main, int count, const std::string& shot)
    {
        return ShowsWithin(main, shot, [&](const PngImage& image) { return SubscribedCodes(image) == count; }, 30s);
    }

    // Whether the page fills the shot of its window: the list's scrollbar runs along its bottom.
    static bool PageFills(const PngImage& shot)
    {
        const int y = shot.Height() - kScrollbarFromBottom;
        int bar = 0;
        for (int x = 0; x < shot.Width(); ++x) {
            const Rgb pixel = shot.At(x, y);
            bar += Near(pixel, kScrollThumb.r, kScrollThumb.g, kScrollThumb.b, 2) ||
                           Near(pixel, kScrollTrack.r, kScrollTrack.g, kScrollTrack.b, 2)
                       ? 1
                       : 0;
        }
        return bar > shot.Width() / 2;
    }

    // Where board k's frame starts in the window with the list scrolled by scroll.
    static int BoardLeft(int board, int scroll) { return kPageInset + board * kBoardWidth - scroll; }

    // The list's greatest scroll with count boards: their row less the page's width inside the frame.
    static int EndScroll(const WindowPlace& main, int count) { return count * kBoardWidth - (main.width - 2 * kPageInset); }

    // Every board of the count, with the list scrolled by scroll, stands at its full width: its frame's
    // borders lie where a row of 480 px boards puts them, wherever they show; the board's book has been
    // drawn, and no text of a board that shows whole reaches into the gaps between its book's columns.
    static std::vector<std::string> BoardsApart(const PngImage& shot, int count, int scroll)
    {
        std::vector<std::string> faults;
        if (!shot.IsRead()) {
            return {"no shot"};
        }
        for (int board = 0; board < count; ++board) {
            const int left = BoardLeft(board, scroll);
            for (const int edge : {left, left + kBoardWidth - 1}) {
                const Rgb pixel = shot.At(edge, kEdgeRow);
                if (edge >= 0 && edge < shot.Width() && !Near(pixel, kFrameEdge.r, kFrameEdge.g, kFrameEdge.b, 4) &&
                    !Near(pixel, kFocusEdge.r, kFocusEdge.g, kFocusEdge.b, 4)) {
                    faults.push_back("board " + std::to_string(board) + " has no border at x " + std::to_string(edge));
                }
            }
            if (left < 0 || left + kBoardWidth > shot.Width()) {
                continue;
            }
            if (shot.DifferingIn(left + kBook.left, kBook.top, left + kBook.right, kBook.bottom, {0, 0, 0}) < 2000) {
                faults.push_back("board " + std::to_string(board) + " shows no book");
            }
            for (const auto& [gapLeft, gapRight] : kColumnGaps) {
                int text = 0;
                for (int y = kBookRowsTop; y < shot.Height() - kBookRowsFromBottom; ++y) {
                    for (int x = left + gapLeft; x < left + gapRight; ++x) {
                        const Rgb pixel = shot.At(x, y);
                        text += std::max({pixel.r, pixel.g, pixel.b}) > 90 ? 1 : 0;
                    }
                }
                if (text > 0) {
                    faults.push_back("board " + std::to_string(board) + ": text in the book's gap from x " +
                                     std::to_string(gapLeft) + " to " + std::to_string(gapRight));
                }
            }
        }
        return faults;
    }

    // Waits until the boards stand apart as BoardsApart reads them, within 30 s; what it read last.
    std::vector<std::string> BoardsStandApart(const WindowPlace& main, int count, int scroll, const std::string& shot)
    {
        std::vector<std::string> faults;
        Eventually([&] {
            faults = BoardsApart(PngImage(screen_.Shot(main, shot)), count, scroll);
            return faults.empty();
        }, 30s);
        return faults;
    }

    Screen screen_;
    TempFolder temp_;
    std::unique_ptr<Program> program_;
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

    // A first start restores no board; the searched code brings its own, and in the linked mode one for
    // the bond the feed relates to it.
    clock.Step("3 board");
    const PngImage empty(screen_.Shot(*main, "3-no-board"));
    ASSERT_TRUE(empty.IsRead());
    EXPECT_FALSE(BoardIn(empty, 0)) << "a board on a first start: see 3-no-board";
    Search(*main, "600000");
    EXPECT_TRUE(Eventually([&] {
        const PngImage shot(screen_.Shot(*main, "3-board"));
        return BoardIn(shot, 0) && BoardIn(shot, 1);
    }, 30s)) << "no board for 600000 and one for its bond beside it within 30 s: see 3-board";
    EXPECT_TRUE(BookMoves(*main, 0, "3-live")) << "the book stands still: see 3-live-a, 3-live-b";

    // A code copied in another program and pasted into the head search with Ctrl+V: the drop-down turns
    // from the history to the code's row, as typing would turn it; Escape closes it.
    clock.Step("3 paste");
    const ClipboardHolder clipboard(kLoneStocks[1]);
    ASSERT_TRUE(clipboard.Holds());
    const PngImage unopened(screen_.Shot(*main, "3-unopened"));
    screen_.ClickIn(*main, kSearchField[0], kSearchField[1]);
    const std::unique_ptr<PngImage> history = ChangeIn(*main, unopened, kFirstDropDownRow, "3-history");
    ASSERT_TRUE(history) << "no history under the search box: see 3-history";
    // A quick Ctrl+V: Control is up again before the page has handled the V.
    ASSERT_TRUE(screen_.Input().Hold("Control_L", true));
    ASSERT_TRUE(screen_.Input().Key("v"));
    ASSERT_TRUE(screen_.Input().Hold("Control_L", false));
    EXPECT_TRUE(ShowsWithin(*main, "3-pasted", [&](const PngImage& shot) {
        return ChangedIn(*history, shot, kFirstDropDownRow) > 20 && PixelsOf(shot, kFirstDropDownRow, kFoundRow) > 200;
    }, 10s)) << "the history stays after the paste: see 3-pasted";
    ASSERT_TRUE(screen_.Input().Key("Escape"));
    EXPECT_TRUE(ShowsWithin(*main, "3-escaped", [&](const PngImage& shot) {
        return ChangedIn(unopened, shot, kFirstDropDownRow) == 0;
    }, 10s)) << "Escape leaves the drop-down open: see 3-escaped";

    // The tenth gear picked on the subscription tab, saved and confirmed: the gear title changes. Escape
    // closes the settings first, and they open again.
    clock.Step("4 settings");
    const PngImage thousand(screen_.Shot(*main, "4-thousand"));
    screen_.ClickIn(*main, main->width - kSettingsFromRight, kTitleRowMiddle);
    const Box settingsBox = Centred(*main, kSettingsSize);
    const auto settingsOpen = [&](const PngImage& shot) {
        return PixelsOf(shot, settingsBox, kSettingsFace) > kSettingsSize[0] * kSettingsSize[1] / 3;
    };
    ASSERT_TRUE(ShowsWithin(*main, "4-settings", settingsOpen, 10s)) << "no settings: see 4-settings";
    ASSERT_TRUE(screen_.Input().Key("Escape"));
    EXPECT_TRUE(ShowsWithin(*main, "4-settings-escaped", [&](const PngImage& shot) { return !settingsOpen(shot); }, 10s))
        << "Escape leaves the settings open: see 4-settings-escaped";
    screen_.ClickIn(*main, main->width - kSettingsFromRight, kTitleRowMiddle);
    ASSERT_TRUE(ShowsWithin(*main, "4-settings", settingsOpen, 10s)) << "no settings: see 4-settings";
    ClickInCentred(*main, kSettingsSize, kSubscriptionTab);
    ClickInCentred(*main, kSettingsSize, kTenthGear);
    const Box tenthGear{settingsBox.left + kTenthGear[0] - 8, settingsBox.top + kTenthGear[1] - 8,
                        settingsBox.left + kTenthGear[0] + 8, settingsBox.top + kTenthGear[1] + 8};
    ASSERT_TRUE(ShowsWithin(*main, "4-tenth-gear", [&](const PngImage& shot) {
        return PixelsOf(shot, tenthGear, kTickedBox) > 60;
    }, 10s)) << "the tenth gear is not ticked: see 4-tenth-gear";
    const PngImage picked(screen_.Shot(*main, "4-tenth-gear"));
    ClickInCentred(*main, kSettingsSize, kSaveButton);
    ASSERT_TRUE(ChangeIn(*main, picked, Centred(*main, kConfirmSize), "4-confirm")) << "no confirmation: see 4-confirm";
    ClickInCentred(*main, kConfirmSize, kConfirmButton);
    // The window's icon stays as it was once the settings' dimmed backdrop is gone.
    const std::unique_ptr<PngImage> ten = ShotWhere(*main, "4-ten", [&](const PngImage& shot) {
        return !settingsOpen(shot) && ChangedIn(thousand, shot, kWindowIcon) == 0 && ChangedIn(thousand, shot, kGearTitle) > 20;
    }, 10s);
    ASSERT_TRUE(ten) << "the gear title stays: see 4-thousand, 4-ten";

    clock.Step("5 exit");
    CloseMain(*program, *main);

    // The next start keeps the gear and brings the board back.
    clock.Step("4 restart");
    const std::optional<WindowPlace> restarted = StartLoggedIn(program, "4-restart", peers);
    ASSERT_TRUE(restarted);
    ExpectMainWindow(*restarted, "4-restart-main");
    EXPECT_TRUE(Eventually([&] {
        const PngImage shot(screen_.Shot(*restarted, "4-restart-board"));
        return BoardIn(shot, 0) && ChangedIn(*ten, shot, kGearTitle) == 0 && ChangedIn(thousand, shot, kGearTitle) > 20;
    }, 30s)) << "not the tenth gear's title with the board after the restart: see 4-ten, 4-restart-board";

    // The market feed killed and started again on its ports: the program notices, keeps running and
    // connects again, and the board moves again.
    clock.Step("feed lost and back");
    const int shanghai = peers.QuotePort();
    EXPECT_TRUE(Eventually([&] { return ConnectedTo(shanghai); }, 30s)) << "the program holds no quote connection";
    peers.Kill(Peer::Market);
    EXPECT_TRUE(Eventually([&] { return !ConnectedTo(shanghai); }, 30s));
    StartPeers(peers, {Peer::Market});
    EXPECT_TRUE(Eventually([&] { return ConnectedTo(shanghai); }, 30s)) << "no new quote connection within 30 s";
    EXPECT_TRUE(program->Running());
    EXPECT_TRUE(screen_.Shows(kMainTitle));
    EXPECT_TRUE(Eventually([&] { return BookMoves(*restarted, 0, "feed-back"); }, 30s))
        << "the book stands still after the feed came back: see feed-back-a, feed-back-b";
    // The program's own log holds each site's loss and return, from the backend and from the main form.
    for (const char* site : kFeedSites) {
        for (const char* code : {"3", "4"}) {
            const std::string backend = std::string("DORN ConnectCallBack Message: ") + code + ", 行情站点" + site;
            const std::string form = std::string("(nError = ") + code + ")";
            EXPECT_TRUE(Eventually([&] {
                return LogLinesWith(folder_.Path(), {backend}) >= 1 &&
                       LogLinesWith(folder_.Path(), {"MainFormScript::OnConnectEvent", std::string("行情站点") + site, form}) >= 1;
            }, 10s)) << "the log lacks the backend's or the main form's line of " << site << " code " << code;
        }
    }

    clock.Step("exit");
    CloseMain(*program, *restarted);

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
    EXPECT_THAT(storage, HasSubstr("\"DisplaySnapshotGear\": \"1\""));
    EXPECT_THAT(storage, HasSubstr("\"SUBSCRIBE_QUOTE_LIST\": \"SH600000,"));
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

// The login server takes signed logins only: a program folder whose key is another one's, and one
// without the companion module's strings, are refused with the login SDK's text for the server's result
// 13 and stay at their login window; with the key made for the folder the same login goes through.
TEST_F(WalkTest, ALoginSignedWithAnotherKeyOrUnsignedIsRefusedAndTheFoldersOwnKeyLogsIn)
{
    StepClock clock;
    Peers peers(folder_.Path(), temp_.Path());
    StartPeers(peers, {Peer::Market, Peer::Login, Peer::BondList, Peer::Update, Peer::Ftp});
    const fs::path module = folder_.Path() / "Resources" / "config" / "rmgzzid_FO";
    const std::string text = ReadFile(module / "105");
    const std::string own = ReadFile(module / "106");
    ASSERT_THAT(own, HasSubstr("PRIVATE KEY"));
    const fs::path other = temp_.Path() / "other";
    fs::create_directories(other / "Resources" / "config");
    ASSERT_EQ(RunProgram(E2E_LOGIN_KEY_SCRIPT, {other.string(), (other / "public.pem").string()}, temp_.Path()).code, 0);

    int refusals = 0;
    for (const std::string name : {"other-key", "unsigned"}) {
        clock.Step(name);
        if (name == "other-key") {
            fs::copy_file(other / "Resources" / "config" / "rmgzzid_FO" / "106", module / "106",
                          fs::copy_options::overwrite_existing);
        } else {
            fs::remove(module / "105");
            fs::remove(module / "106");
        }
        auto program = Start(name);
        const std::optional<WindowPlace> login = LoginWindowShowing(name + "-login", true);
        ASSERT_TRUE(login);
        TypeLogin(*login, peers.Password());
        ++refusals;
        EXPECT_TRUE(Eventually([&] { return LogLinesWith(folder_.Path(), {"[霁舟登录认证回调]登录参数错误"}) == refusals; }, 30s))
            << "no refusal for the signature in the program's log";
        EXPECT_TRUE(Eventually([&] { return !TipLinesIn(PngImage(screen_.Shot(*login, name + "-refused"))).empty(); }, 10s))
            << "no tip: see " << name << "-refused";
        EXPECT_TRUE(screen_.Shows(kLoginTitle));
        EXPECT_FALSE(screen_.Shows(kMainTitle));
        screen_.ClickIn(*login, login->width - 20, 20);
        EXPECT_EQ(program->Wait(30s), 0) << ReadFile(program->Errors());
    }

    clock.Step("own key");
    WriteFile(module / "105", text);
    WriteFile(module / "106", own);
    std::unique_ptr<Program> program;
    const std::optional<WindowPlace> main = StartLoggedIn(program, "own-key", peers);
    ASSERT_TRUE(main);
    ExpectMainWindow(*main, "own-key-main");
    CloseMain(*program, *main);
}

// A newer version offered at login: the forced offer's button downloads the package in chunks, and the
// ready dialog's button starts the updater in the program's folder.
TEST_F(WalkTest, AnOfferedUpdateIsDownloadedAndStartsTheUpdater)
{
    StepClock clock;
    Peers peers(folder_.Path(), temp_.Path(), {.newer = true, .md5Answer = ""});
    const std::optional<WindowPlace> main = AcceptForcedUpdate(peers, clock);
    ASSERT_TRUE(main);
    const std::string package = peers.Package();
    const auto downloaded = [&] {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder_.Path())) {
            if (entry.is_regular_file() && entry.file_size() == package.size() && ReadFile(entry.path()) == package) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(Eventually(downloaded, 60s)) << "the package did not arrive in the program's folder";
    const Box dialog = Centred(*main, kOutcomeSize);
    EXPECT_TRUE(ShowsWithin(*main, "update-ready", [&](const PngImage& shot) {
        return DialogIn(shot, *main, kOutcomeSize) && PixelsOf(shot, dialog, kProgressFill) == 0 &&
               PixelsOf(shot, dialog, kProgressTrack) == 0;
    }, 30s)) << "no ready dialog: see update-ready";
    EXPECT_FALSE(fs::exists(folder_.Path() / "update-ran.txt"));

    clock.Step("updater");
    ClickInCentred(*main, kOutcomeSize, kReadyConfirm);
    const fs::path ran = folder_.Path() / "update-ran.txt";
    EXPECT_TRUE(Eventually([&] { return ReadFile(ran).find("ended") != std::string::npos; }, 30s))
        << "the updater did not run";
    EXPECT_THAT(ReadFile(ran), HasSubstr("folder=" + folder_.Path().string()));
    CloseMain(*program_, *main);
}

// The downloaded package's check refused: the failure dialog shows, and no updater starts.
TEST_F(WalkTest, ARefusedPackageCheckShowsTheFailureAndStartsNothing)
{
    StepClock clock;
    Peers peers(folder_.Path(), temp_.Path(), {.newer = true, .md5Answer = "2002"});
    const std::optional<WindowPlace> main = AcceptForcedUpdate(peers, clock);
    ASSERT_TRUE(main);
    const Box dialog = Centred(*main, kOutcomeSize);
    EXPECT_TRUE(ShowsWithin(*main, "update-failed", [&](const PngImage& shot) {
        return DialogIn(shot, *main, kOutcomeSize) && PixelsOf(shot, dialog, kProgressTrack) > 2000 &&
               PixelsOf(shot, dialog, kRetryButton) > 1000 && PixelsOf(shot, HintBox(*main), kHintFace) > 370 * 88 / 2;
    }, 60s)) << "no failure dialog with its retry button and the failure hint: see update-failed";
    EXPECT_FALSE(fs::exists(folder_.Path() / "update-ran.txt"));
    EXPECT_TRUE(program_->Running());
}

// The update service stopped (SIGSTOP, its connections open) in the middle of the download of a package
// of scripts/run's size and chunks: within the stall wait the download box gives way to the failure box
// with the progress reached, its retry button and the failure hint; with the service going again, the
// retry downloads the package, and the ready box's button starts the updater.
TEST_F(WalkTest, AStalledUpdateDownloadShowsTheFailureAndItsRetryDownloadsThePackage)
{
    StepClock clock;
    Peers peers(folder_.Path(), temp_.Path(),
                {.newer = true, .md5Answer = "", .packageBytes = 1280 * 1024 + 300, .chunkBytes = 64 * 1024});
    const std::optional<WindowPlace> main = AcceptForcedUpdate(peers, clock);
    ASSERT_TRUE(main);
    const Box dialog = Centred(*main, kOutcomeSize);
    ASSERT_TRUE(ShowsWithin(*main, "stall-download", [&](const PngImage& shot) {
        return DialogIn(shot, *main, kOutcomeSize) && PixelsOf(shot, dialog, kProgressFill) > kChunkOfFill;
    }, 30s)) << "no download box with its progress: see stall-download";

    clock.Step("update service stopped");
    peers.Pause(Peer::Update);
    // The failure box's bar: its red fill up to the progress reached, its track beyond.
    const std::unique_ptr<PngImage> failed = ShotWhere(*main, "stall-failed", [&](const PngImage& shot) {
        return DialogIn(shot, *main, kOutcomeSize) &&
               PixelsOf(shot, dialog, kProgressTrack) + PixelsOf(shot, dialog, kFailedFill) > 3000 &&
               PixelsOf(shot, dialog, kRetryButton) > 1000 && PixelsOf(shot, HintBox(*main), kHintFace) > 370 * 88 / 2;
    }, 60s);
    ASSERT_TRUE(failed) << "no failure box with its retry button and the failure hint: see stall-failed";
    EXPECT_GT(PixelsOf(*failed, dialog, kFailedFill), kChunkOfFill) << "the failure box shows no progress reached";

    clock.Step("retry");
    peers.Resume(Peer::Update);
    const std::optional<std::pair<int, int>> retry = CentreOf(*failed, dialog, kRetryButton);
    ASSERT_TRUE(retry);
    screen_.ClickIn(*main, retry->first, retry->second);
    EXPECT_TRUE(ShowsWithin(*main, "stall-ready", [&](const PngImage& shot) {
        return DialogIn(shot, *main, kOutcomeSize) && PixelsOf(shot, dialog, kProgressFill) == 0 &&
               PixelsOf(shot, dialog, kProgressTrack) == 0;
    }, 60s)) << "the retry brought no ready box: see stall-ready";
    EXPECT_EQ(ReadFile(folder_.Path() / "update" / "VarselEX-update.zip"), peers.Package());
    EXPECT_EQ(LogLinesWith(folder_.Path(), {"Download update file fail."}), 1);

    clock.Step("updater");
    ClickInCentred(*main, kOutcomeSize, kReadyConfirm);
    EXPECT_TRUE(Eventually([&] { return ReadFile(folder_.Path() / "update-ran.txt").find("ended") != std::string::npos; }, 30s))
        << "the updater did not run";
    CloseMain(*program_, *main);
}

// The bond-list service down when the session starts: a stock's search brings its board alone, without a
// bond's line. Once the service runs, the program fetches the list again by itself within its minute,
// says so in its log, and the next stock's search brings its bond's board beside it.
TEST_F(WalkTest, ABondListThatComesLateLinksTheBondBoards)
{
    StepClock clock;
    Peers peers(folder_.Path(), temp_.Path());
    StartPeers(peers, {Peer::Market, Peer::Login, Peer::Update, Peer::Ftp});
    clock.Step("log in without the bond list");
    std::unique_ptr<Program> program;
    const std::optional<WindowPlace> main = StartLoggedIn(program, "late-bonds", peers);
    ASSERT_TRUE(main);
    ExpectMainWindow(*main, "late-bonds-main");
    Search(*main, "600000");
    EXPECT_TRUE(ListsCodes(*main, 1, "late-bonds-alone")) << "not the stock's board alone: see late-bonds-alone";
    EXPECT_TRUE(ShowsWithin(*main, "late-bonds-alone", [&](const PngImage& shot) {
        return TextLinesIn(shot, kFirstBoardFigures) == 5;
    }, 10s)) << "not the five lines of a board without a bond: see late-bonds-alone";

    clock.Step("bond list service started");
    StartPeers(peers, {Peer::BondList});
    EXPECT_TRUE(Eventually([&] { return LogLinesWith(folder_.Path(), {"The bond list arrived: "}) == 1; }, 100s))
        << "the bond list was not fetched again: see the program's log";
    EXPECT_TRUE(ShowsWithin(*main, "late-bonds-line", [&](const PngImage& shot) {
        return TextLinesIn(shot, kFirstBoardFigures) == 6;
    }, 10s)) << "no bond's line on the stock's board: see late-bonds-line";
    EXPECT_EQ(LogLinesWith(folder_.Path(), {"读取BondsInfo成功"}), 1);
    Search(*main, "600303");
    EXPECT_TRUE(ListsCodes(*main, 3, "late-bonds-linked")) << "no bond board beside the stock's: see late-bonds-linked";
    CloseMain(*program, *main);
}

// The market feed down at the login: once the login server has let the user in, the login window says
// that it connects to the quote servers, with the feed's report, in two lines of its tip; the feed
// started, the window closes by itself and the main window shows.
TEST_F(WalkTest, ALoginWithTheFeedDownSaysItIsConnectingUntilTheFeedStarts)
{
    StepClock clock;
    Peers peers(folder_.Path(), temp_.Path());
    StartPeers(peers, {Peer::Login, Peer::BondList, Peer::Update, Peer::Ftp});
    clock.Step("login with the feed down");
    auto program = Start("program");
    const std::optional<WindowPlace> login = LoginWindowShowing("feed-down-login", true);
    ASSERT_TRUE(login);
    TypeLogin(*login, peers.Password());
    EXPECT_TRUE(Eventually([&] {
        const std::vector<int> lines = TipLinesIn(PngImage(screen_.Shot(*login, "feed-login-connecting")));
        return lines.size() == 2 && lines.front() > kTipLabel[2] - 16 && lines.front() < kTipLabel[2];
    }, 30s)) << "no connecting tip of two lines: see feed-login-connecting";
    EXPECT_TRUE(screen_.Shows(kLoginTitle));
    EXPECT_FALSE(screen_.Shows(kMainTitle));

    clock.Step("feed started");
    StartPeers(peers, {Peer::Market});
    const std::optional<WindowPlace> main = screen_.WaitForWindow(kMainTitle, 30s);
    ASSERT_TRUE(main) << "no main window within 30 s of the feed's start";
    EXPECT_TRUE(Eventually([&] { return !screen_.Shows(kLoginTitle); }, 10s));
    ExpectMainWindow(*main, "feed-started-main");
    CloseMain(*program, *main);
}

// Started with no X display to open, the program refuses at once: its one line on standard error and
// exit code 1, with nothing left running from its folder; the start from the display right after it
// logs in, and the update service's "nothing newer" shows no hint.
TEST_F(WalkTest, WithoutADisplayTheProgramRefusesAndTheNextStartLogsIn)
{
    StepClock clock;
    Peers peers(folder_.Path(), temp_.Path());
    StartPeers(peers, {Peer::Market, Peer::Login, Peer::BondList, Peer::Update, Peer::Ftp});

    clock.Step("no display");
    const std::string display = std::getenv("DISPLAY");
    unsetenv("DISPLAY");
    auto unseen = Start("no-display");
    setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(unseen->Wait(30s), 1) << "the program without a display still runs 30 s after its start";
    EXPECT_EQ(ReadFile(unseen->Errors()), "VarselEX: no X display: DISPLAY is not set\n");
    EXPECT_FALSE(unseen->Running());

    clock.Step("start on the display");
    program_ = Start("program");
    const std::optional<WindowPlace> login = LoginWindowShowing("after-no-display-login", true);
    ASSERT_TRUE(login);
    const std::optional<WindowPlace> main = LogIn(*login, peers.Password());
    ASSERT_TRUE(main);
    ExpectMainWindow(*main, "after-no-display-main");
    EXPECT_FALSE(ShowsWithin(*main, "after-no-display-hint", [&](const PngImage& shot) {
        return PixelsOf(shot, HintBox(*main), kHintFace) > 370 * 88 / 2;
    }, 10s)) << "a hint showed after the login: see after-no-display-hint";
    CloseMain(*program_, *main);
}

// scripts/run --offer-update on the test's display: after the login the forced offer of 99.0.0 with the
// size of the package the run made, its download, the ready box's "立即安装" starting the stand-in
// updater that the run put beside the program, the updater's record, and the updater gone after the run.
TEST_F(WalkTest, TheRunScriptsOfferedUpdateReachesTheStandInUpdater)
{
    StepClock clock;
    clock.Step("scripts/run --offer-update");
    const fs::path folder = folder_.Path();
    RunningProgram run({"/usr/bin/env", "BUILD_DIR=" E2E_BUILD_DIR, E2E_RUN_SCRIPT, "--install", folder.string(),
                        "--offer-update"},
                       temp_.Path() / "run-errors.txt", temp_.Path());
    const std::optional<std::string> account = run.WaitForLine("demo account: ", 60s);
    ASSERT_TRUE(account) << ReadFile(temp_.Path() / "run-errors.txt");
    const std::smatch found = [&] {
        std::smatch match;
        std::regex_search(*account, match, std::regex("password ([A-Za-z0-9]+),"));
        return match;
    }();
    ASSERT_EQ(found.size(), 2u) << *account;
    const std::string password = found[1];

    const std::optional<WindowPlace> login = LoginWindowShowing("run-login", true);
    ASSERT_TRUE(login);
    const std::optional<WindowPlace> main = LogIn(*login, password);
    ASSERT_TRUE(main);
    ASSERT_TRUE(ShowsWithin(*main, "run-offer", [&](const PngImage& shot) { return DialogIn(shot, *main, kOfferSize); },
                            30s)) << "no update offer within 30 s of the login: see run-offer";
    ClickInCentred(*main, kOfferSize, kOfferConfirm);

    clock.Step("download");
    const Box dialog = Centred(*main, kOutcomeSize);
    EXPECT_TRUE(ShowsWithin(*main, "run-download", [&](const PngImage& shot) {
        return DialogIn(shot, *main, kOutcomeSize) && PixelsOf(shot, dialog, kProgressFill) > 0;
    }, 30s)) << "no download box with its progress: see run-download";
    EXPECT_TRUE(ShowsWithin(*main, "run-ready", [&](const PngImage& shot) {
        return DialogIn(shot, *main, kOutcomeSize) && PixelsOf(shot, dialog, kProgressFill) == 0 &&
               PixelsOf(shot, dialog, kProgressTrack) == 0;
    }, 60s)) << "no ready box: see run-ready";
    // The boxes' size text is the size the offer gave, which the package the run made has.
    const fs::path package = folder / "update" / "VarselEX-update.zip";
    ASSERT_TRUE(fs::exists(package));
    EXPECT_GT(fs::file_size(package), 1024u * 1024u);
    EXPECT_THAT(ReadFile(TodaysLog(folder)), HasSubstr("m_updateFileSize = " + std::to_string(fs::file_size(package))));

    clock.Step("立即安装");
    EXPECT_TRUE(fs::exists(folder / "update.exe"));
    ClickInCentred(*main, kOutcomeSize, kReadyConfirm);
    const fs::path record = folder / "update-ran.txt";
    EXPECT_TRUE(Eventually([&] { return ReadFile(record).find("ended") != std::string::npos; }, 30s))
        << "the stand-in updater did not run";
    EXPECT_THAT(ReadFile(record), HasSubstr("arguments=0 folder=" + folder.string()));

    clock.Step("end of the run");
    screen_.ClickIn(*main, main->width - kCloseFromRight, kTitleRowMiddle);
    EXPECT_EQ(run.WaitForLine("the stand-in updater ", 60s), "the stand-in updater ran (" + record.string() + "):");
    EXPECT_THAT(run.WaitForLine("arguments=", 10s), ::testing::Optional(HasSubstr("folder=" + folder.string())));
    EXPECT_EQ(run.Wait(60s), 0) << ReadFile(temp_.Path() / "run-errors.txt");
    EXPECT_FALSE(fs::exists(folder / "update.exe"));
}

// Six boards from the head search on a 1920 × 1200 screen, the last search's stock bringing its bond's
// board too: each keeps its full width with its book's columns apart while the list scrolls to the end,
// where the bond's board shows whole, in the maximised window and the restored one; the wheel scrolls it
// by 420 a notch; a click on the sixth board's close glyph takes it away, and after a kill of the
// program the next start restores the five others, its window showing no black from the moment it is
// mapped.
TEST_F(WalkTest, SixBoardsFromTheHeadSearchScrollStayApartAndOneClosedStaysClosed)
{
    StepClock clock;
    Peers peers(folder_.Path(), temp_.Path());
    StartPeers(peers, {Peer::Market, Peer::Login, Peer::BondList, Peer::Update, Peer::Ftp});
    clock.Step("log in");
    std::unique_ptr<Program> program;
    const std::optional<WindowPlace> main = StartLoggedIn(program, "six", peers);
    ASSERT_TRUE(main);
    ExpectMainWindow(*main, "six-main");

    clock.Step("six boards");
    int count = 0;
    for (const char* code : kLoneStocks) {
        Search(*main, code);
        ++count;
        ASSERT_TRUE(ListsCodes(*main, count, "six-" + std::to_string(count))) << code << ": see six-" << count;
    }
    Search(*main, "600000");
    ASSERT_TRUE(ListsCodes(*main, 6, "six-6")) << "not the stock's and its bond's boards: see six-6";
    const int end = EndScroll(*main, 6);
    EXPECT_THAT(BoardsStandApart(*main, 6, end, "six-boards"), IsEmpty()) << "see six-boards";

    clock.Step("wheel");
    const int middle = main->width / 2;
    screen_.Input().Wheel(main->x + middle, main->y + 600, -1);
    EXPECT_THAT(BoardsStandApart(*main, 6, end - 420, "six-wheel-back"), IsEmpty()) << "see six-wheel-back";
    screen_.Input().Wheel(main->x + middle, main->y + 600, 1);
    EXPECT_THAT(BoardsStandApart(*main, 6, end, "six-wheel-end"), IsEmpty()) << "see six-wheel-end";

    // The maximise button restores the window to nine tenths of the screen, centred on it: the boards
    // keep their width and the list its scroll; pressed again, the window covers the screen as before.
    clock.Step("restored window");
    screen_.ClickIn(*main, main->width - kMaximiseFromRight, kTitleRowMiddle);
    std::optional<WindowPlace> restored;
    EXPECT_TRUE(Eventually([&] {
        restored = screen_.Input().FindWindow(kMainTitle);
        return restored && restored->width == main->width * 9 / 10 && restored->height == main->height * 9 / 10 &&
               restored->x == main->x + (main->width - restored->width) / 2 &&
               restored->y == main->y + (main->height - restored->height) / 2;
    }, 10s)) << "the window is not restored centred: "
             << (restored ? std::to_string(restored->width) + "x" + std::to_string(restored->height) + "+" +
                                std::to_string(restored->x) + "+" + std::to_string(restored->y)
                          : "none");
    if (restored) {
        EXPECT_TRUE(ShowsWithin(*restored, "six-restored", PageFills, 10s)) << "the page does not fill the restored window: see six-restored";
        EXPECT_THAT(BoardsStandApart(*restored, 6, end, "six-restored"), IsEmpty()) << "see six-restored";
        screen_.ClickIn(*restored, restored->width - kMaximiseFromRight, kTitleRowMiddle);
    }
    EXPECT_TRUE(Eventually([&] {
        const std::optional<WindowPlace> place = screen_.Input().FindWindow(kMainTitle);
        return place && place->width == main->width && place->x == main->x;
    }, 10s)) << "the window does not cover the screen again";
    EXPECT_TRUE(ShowsWithin(*main, "six-maximised", PageFills, 10s)) << "see six-maximised";
    EXPECT_THAT(BoardsStandApart(*main, 6, end, "six-maximised"), IsEmpty()) << "see six-maximised";

    // The board list is written as the boards come and go: killed right after the close, the program
    // leaves the five others saved.
    clock.Step("close the sixth and kill");
    screen_.ClickIn(*main, BoardLeft(5, end) + kCloseGlyph[0], kCloseGlyph[1]);
    EXPECT_TRUE(ListsCodes(*main, 5, "six-closed")) << "the sixth board's code stays listed: see six-closed";
    EXPECT_THAT(BoardsStandApart(*main, 5, EndScroll(*main, 5), "six-closed"), IsEmpty()) << "see six-closed";
    ASSERT_EQ(kill(program->Pid(), SIGKILL), 0);
    EXPECT_EQ(program->Wait(30s), -1);
    const std::string saved = LocalStorage();
    EXPECT_THAT(saved, HasSubstr("\"SUBSCRIBE_QUOTE_LIST\": \"SH600027,SH600165,SH600169,SH600180,SH600000,\""));

    // Five boards come back, side by side from the list's start: a notch scrolls by 420, and the next one
    // stops at the list's end, which five boards put nearer than six would.
    clock.Step("restart");
    const std::optional<WindowPlace> restarted = StartLoggedIn(program, "six-restart", peers, true);
    ASSERT_TRUE(restarted);
    EXPECT_TRUE(ListsCodes(*restarted, 5, "six-restart")) << "see six-restart";
    EXPECT_THAT(BoardsStandApart(*restarted, 5, 0, "six-restart"), IsEmpty()) << "see six-restart";
    screen_.Input().Wheel(restarted->x + middle, restarted->y + 600, 1);
    EXPECT_THAT(BoardsStandApart(*restarted, 5, 420, "six-restart-notch"), IsEmpty()) << "see six-restart-notch";
    screen_.Input().Wheel(restarted->x + middle, restarted->y + 600, 1);
    EXPECT_THAT(BoardsStandApart(*restarted, 5, EndScroll(*restarted, 5), "six-restart-end"), IsEmpty())
        << "see six-restart-end";
    CloseMain(*program, *restarted);
}

// A colour swatch on the settings' display tab opens GTK's colour dialog over the main window: while
// it is open the board goes on moving, and a click on the settings box under it does nothing, then or
// later; Escape closes it, and the page takes input again.
TEST_F(WalkTest, TheBoardMovesWhileTheColourDialogIsOpenAndThePageUnderItTakesNoInput)
{
    StepClock clock;
    clock.Step("log in");
    Peers peers(folder_.Path(), temp_.Path());
    std::unique_ptr<Program> program;
    const std::optional<WindowPlace> main = LoggedInWithABoard(peers, program, "colour", "600000");
    ASSERT_TRUE(main);

    clock.Step("colour dialog");
    screen_.ClickIn(*main, main->width - kSettingsFromRight, kTitleRowMiddle);
    const Box settingsBox = Centred(*main, kSettingsSize);
    const auto settingsOpen = [&](const PngImage& shot) {
        return PixelsOf(shot, settingsBox, kSettingsFace) > kSettingsSize[0] * kSettingsSize[1] / 3;
    };
    ASSERT_TRUE(ShowsWithin(*main, "colour-settings", settingsOpen, 10s)) << "no settings: see colour-settings";
    ClickInCentred(*main, kSettingsSize, kRisingSwatch);
    const std::optional<WindowPlace> dialog = screen_.WaitForWindow(kMessageBoxTitle, 20s);
    ASSERT_TRUE(dialog) << "no colour dialog";
    screen_.Shot(*dialog, "colour-dialog");
    EXPECT_TRUE(BookMoves(*main, 0, "colour-live")) << "the book stands still under the dialog: see colour-live-a, colour-live-b";
    ClickInCentred(*main, kSettingsSize, kCancelButton);

    clock.Step("escape");
    screen_.Input().Key("Escape");
    EXPECT_TRUE(Eventually([&] { return !screen_.Shows(kMessageBoxTitle); }, 10s)) << "Escape leaves the colour dialog open";
    // The subscription tab takes the click, in place of the display tab and its swatches; the cancel
    // clicked under the dialog never closed the box.
    ClickInCentred(*main, kSettingsSize, kSubscriptionTab);
    const Box swatch{settingsBox.left + kRisingSwatch[0] - 4, settingsBox.top + kRisingSwatch[1] - 4,
                     settingsBox.left + kRisingSwatch[0] + 4, settingsBox.top + kRisingSwatch[1] + 4};
    const std::unique_ptr<PngImage> subscription = ShotWhere(*main, "colour-subscription-tab", [&](const PngImage& shot) {
        return PixelsOf(shot, swatch, kRising) == 0;
    }, 10s);
    ASSERT_TRUE(subscription) << "the display tab stays: see colour-subscription-tab";
    EXPECT_TRUE(settingsOpen(*subscription)) << "the click under the dialog closed the settings: see colour-subscription-tab";
    EXPECT_TRUE(BookMoves(*main, 0, "colour-after")) << "see colour-after-a, colour-after-b";
    ClickInCentred(*main, kSettingsSize, kCancelButton);
    CloseMain(*program, *main);
}

// The login server stopped (SIGSTOP, the picture's connection open) before 登录: once the login SDK gives
// the request up, the form goes idle and shows the failure with its reason. That ends the attempt: when
// the server answers again a new picture comes, and no main window opens by itself while the session's
// retries, every 3 s, could have logged in with what was typed; the user's own next 登录 opens it.
TEST_F(WalkTest, ALoginFailedWithTheLoginServerStoppedEndsThereAndTheUsersNextLoginGoesThrough)
{
    StepClock clock;
    Peers peers(folder_.Path(), temp_.Path());
    StartPeers(peers, {Peer::Market, Peer::Login, Peer::BondList, Peer::Update, Peer::Ftp});
    auto program = Start("program");
    const std::optional<WindowPlace> login = LoginWindowShowing("stopped-login", true);
    ASSERT_TRUE(login);

    clock.Step("login server stopped, 登录");
    peers.Pause(Peer::Login);
    TypeLogin(*login, peers.Password());
    const Point& button = kLoginPagePoints[2];
    EXPECT_TRUE(ShowsWithin(*login, "stopped-login-busy", [&](const PngImage& shot) {
        return Near(shot.At(button.x, button.y), kLoggingInButton.r, kLoggingInButton.g, kLoggingInButton.b, 4);
    }, 10s)) << "the login does not start: see stopped-login-busy";
    const std::unique_ptr<PngImage> failed = ShotWhere(*login, "stopped-login-failed", [](const PngImage& shot) {
        return LoginPageIn(shot) && FailureTipWidth(shot) > kFailureWithReason;
    }, 90s);
    ASSERT_TRUE(failed) << "the form does not go idle with the failure and its reason: see stopped-login-failed";
    EXPECT_TRUE(Eventually([&] { return LogLinesWith(folder_.Path(), {"[霁舟登录认证回调]登录失败："}) == 1; }, 10s))
        << "the program's log names no reason of the failure";
    EXPECT_FALSE(screen_.Shows(kMainTitle));

    clock.Step("login server resumed");
    peers.Resume(Peer::Login);
    const Box picture{kPictureBox[0], kPictureBox[1], kPictureBox[2], kPictureBox[3]};
    EXPECT_TRUE(ShowsWithin(*login, "stopped-login-picture", [&](const PngImage& shot) {
        return PictureInkIn(shot) > 200 && ChangedIn(*failed, shot, picture) > 20;
    }, 30s)) << "no new picture once the server answers again: see stopped-login-picture";
    const auto session = [&] { return SessionAfterTheFailure(SdkLogLines(folder_.Path())); };
    EXPECT_TRUE(Eventually([&] { return !session().empty() || screen_.Shows(kMainTitle); }, 60s))
        << "the session does not settle once the server answers again";
    // A retry the session armed before the connection came back fires within its period of 3 s, and
    // with what was typed before it would log in: three periods and more pass without a login.
    ASSERT_FALSE(Eventually([&] { return session() == "logged in" || screen_.Shows(kMainTitle); }, 10s))
        << "the session logged in with what was typed before, or the main window opened: no login by the user";
    const PngImage resumed(screen_.Shot(*login, "stopped-login-resumed"));
    EXPECT_TRUE(resumed.IsRead() && LoginPageIn(resumed) && FailureTipWidth(resumed) > kFailureWithReason)
        << "the form does not stay idle with the failure: see stopped-login-resumed";

    clock.Step("登录 again");
    const std::optional<WindowPlace> main = LogIn(*login, peers.Password());
    ASSERT_TRUE(main);
    ExpectMainWindow(*main, "stopped-login-main");
    CloseMain(*program, *main);
}

// The market feed stopped with its connections open (SIGSTOP) under a live board: within the
// market-data client's silence limit the status bar's quote indicator turns red beside the
// authentication server's green one, and the board stands still; the feed resumed, the indicator turns
// green again and the board moves.
TEST_F(WalkTest, AFeedStoppedWithItsConnectionsOpenTurnsTheQuoteIndicatorRedUntilItResumes)
{
    StepClock clock;
    clock.Step("log in");
    Peers peers(folder_.Path(), temp_.Path());
    std::unique_ptr<Program> program;
    const std::optional<WindowPlace> main = LoggedInWithABoard(peers, program, "stopped-feed", kLoneStocks[0]);
    ASSERT_TRUE(main);
    const std::vector<std::string> connected{"connected", "connected"};
    EXPECT_TRUE(IndicatorsShow(*main, "stopped-feed-connected", connected))
        << "not the two green indicators: see stopped-feed-connected";
    const auto live = std::chrono::steady_clock::now();
    ASSERT_TRUE(BookMoves(*main, 0, "stopped-feed-live")) << "see stopped-feed-live-a, stopped-feed-live-b";
    const auto moved = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - live);

    clock.Step("feed stopped");
    peers.Pause(Peer::Market);
    // The client's silence limit is 10 s; twice that leaves room for a loaded machine, not for the
    // three unanswered pings of 10 s a stalled site took to notice before.
    EXPECT_TRUE(IndicatorsShow(*main, "stopped-feed-lost", {"connected", "lost"}, 20s))
        << "the quote indicator does not turn red within 20 s: see stopped-feed-lost";
    EXPECT_TRUE(EachSiteLogged("<warn>", "的连接已断开，正在重连")) << "the log has no lost site";
    // Live, the book changed within `moved`; stopped, it stays for three times as long.
    EXPECT_TRUE(BookStandsStill(*main, 0, "stopped-feed-still", std::max<std::chrono::milliseconds>(3 * moved, 3s)))
        << "the book moves with the feed stopped: see stopped-feed-still-a, stopped-feed-still-b";

    clock.Step("feed resumed");
    peers.Resume(Peer::Market);
    EXPECT_TRUE(IndicatorsShow(*main, "stopped-feed-back", connected))
        << "the quote indicator does not turn green again: see stopped-feed-back";
    EXPECT_TRUE(EachSiteLogged("<info>", "已重新连接")) << "the log has no site back";
    EXPECT_TRUE(Eventually([&] { return BookMoves(*main, 0, "stopped-feed-moves"); }, 30s))
        << "the book stands still after the feed resumed: see stopped-feed-moves-a, stopped-feed-moves-b";
    CloseMain(*program, *main);
}

}  // namespace
}  // namespace varselex::e2e
