// varselex-render's options for pages on market data, on pages without a board.
#include "RenderProgram.h"

#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const std::vector<std::string> kPage{"--url", "/pages/attributes.html", "--size", "200x120"};

// Takes the first list by value, so kPage stays unchanged from one test to the next. The added
// words come last, which keeps the order of repeated options such as --attr.
std::vector<std::string> With(std::vector<std::string> words, const std::vector<std::string>& more)
{
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// Bad values and options that do not go together end the tool before it starts, with the reason and
// the usage.
TEST(RenderOptions, BadOptionsAreRefusedWithTheReason)
{
    // Some reasons are just the part of the message that matters, since they are looked for as
    // substrings of the error output.
    struct Case {
        std::vector<std::string> options;
        const char* reason;
    } const cases[] = {
        {{"--feed", "live"}, "--feed takes 'sim', not 'live'"},
        {{"--seed", "7"}, "--seed and --ticks need --feed sim"},
        {{"--ticks", "3"}, "--seed and --ticks need --feed sim"},
        {{"--feed", "sim", "--seed", "-1"}, "--seed takes a whole number, not '-1'"},
        {{"--feed", "sim", "--ticks", "100001"}, "--ticks takes a whole number from 0 to 100000, not '100001'"},
        {{"--feed", "sim", "--ticks", "2x"}, "--ticks takes a whole number"},
        {{"--live", "2"}, "--live needs --window"},
        {{"--window", "--live", "0"}, "--live takes whole seconds from 1 to 3600, not '0'"},
        {{"--window", "--feed", "sim", "--live", "2", "--ticks", "5"}, "give one of them"},
        {{"--storage", "=1"}, "--storage takes KEY=VALUE, not '=1'"},
        {{"--storage", "Backgrand_Color"}, "--storage takes KEY=VALUE"},
        {{"--attr", "#box=1"}, "--attr takes SELECTOR:NAME=VALUE, not '#box=1'"},
        {{"--attr", ":class=red"}, "--attr takes SELECTOR:NAME=VALUE"},
        {{"--attr", "#box:=red"}, "--attr takes SELECTOR:NAME=VALUE"},
        {{"--attr"}, "--attr needs a value"},
    };
    // The folder serves as an empty root without the page. A case passes only if the options are
    // refused with their own reason, not if the tool gets as far as missing the page.
    const TempFolder folder;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.reason);
        const std::vector<std::string> words = With(
            With({"--root", folder.Path().string(), "--png", (folder.Path() / "page.png").string()}, kPage), each.options);
        const ProgramOutcome run = RunProgram(VARSELEX_RENDER_PROGRAM, words, folder.Path());
        // Bad options give exit code 2; the tests below expect 1 when a run with well-formed
        // options fails.
        EXPECT_EQ(run.code, 2);
        EXPECT_THAT(run.errors, HasSubstr(each.reason));
        // One line of the usage stands for the whole text.
        EXPECT_THAT(run.errors, HasSubstr("[--attr SELECTOR:NAME=VALUE]"));
        // The cases share one folder, so a PNG left by one case would also fail those after it.
        EXPECT_FALSE(fs::exists(folder.Path() / "page.png"));
    }
}

// Attributes are set after the load in the order given, on the first element the selector finds; the
// dump after the capture shows the document as drawn.
TEST(RenderOptions, AttributesAreSetInOrderAndTheDumpShowsThem)
{
    const RenderProgram program({}, {RENDER_TEST_FIXTURE});
    const fs::path png = program.Work("page.png");
    // The first two options reach the same element by different selectors, so the later value must
    // win. In the third, the first colon ends the selector and the first equals sign after it ends
    // the name: "#box:rule=a:b=c" sets rule to "a:b=c".
    const ProgramOutcome run = program.Render(With(kPage, {"--png", png.string(), "--attr", "#box:note=first", "--attr",
                                                           "div:note=second", "--attr", "#box:rule=a:b=c", "--dump"}));
    ASSERT_EQ(run.code, 0) << run.errors;
    const PngImage image(png);
    ASSERT_TRUE(image.IsRead());
    // The box must still be drawn in its grey, 0x80 in each channel: the added attributes do not
    // change the picture.
    EXPECT_EQ(image.DifferingIn(20, 20, 180, 100, {0x80, 0x80, 0x80}, 8), 0);
    // Searching backwards from position 0 can match at the very start alone, so this checks that
    // nothing is printed before the dump.
    EXPECT_EQ(run.output.rfind("== document\n", 0), 0u) << run.output;
    EXPECT_THAT(run.output, HasSubstr("<div id=\"box\" class=\"grey\" note=\"second\" rule=\"a:b=c\">"));

    // The selector is well formed but finds nothing, which shows up only once the page is loaded.
    // Hence exit code 1 and not 2.
    const ProgramOutcome missing =
        program.Render(With(kPage, {"--png", png.string(), "--attr", "#nothing:note=first"}));
    EXPECT_EQ(missing.code, 1);
    EXPECT_THAT(missing.errors, HasSubstr("no element matches '#nothing'"));
}

// The dump holds the shadow content of the program's custom elements.
TEST(RenderOptions, TheDumpHoldsShadowContent)
{
    // No fixture pages are needed: the login page comes with the program's own Resources.
    const RenderProgram program;
    const ProgramOutcome run = program.Render(
        {"--url", "/client/login.html", "--size", "682x452", "--png", program.Work("login.png").string(), "--dump"});
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_THAT(run.output, HasSubstr("#shadow-root"));
    EXPECT_THAT(run.output, HasSubstr("login-button"));
}

// The feed connects before the page loads and its clock steps; a quote port that another listener
// holds is reported with the exchange's reason.
TEST(RenderOptions, TheFeedConnectsOrSaysWhyNot)
{
    {
        // Both quote ports are 0, so the run does not depend on particular ports being unused. The
        // inner block removes this program folder before the second half of the test begins.
        const RenderProgram program({0, 0}, {RENDER_TEST_FIXTURE});
        const ProgramOutcome run = program.Render(
            With(kPage, {"--png", program.Work("page.png").string(), "--feed", "sim", "--seed", "7", "--ticks", "20"}));
        EXPECT_EQ(run.code, 0) << run.errors;
        EXPECT_TRUE(fs::exists(program.Work("page.png")));
    }
    // The test itself occupies a port. The address is zeroed, so its port is 0 and the system
    // picks a free one at the bind, which getsockname then reads back.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening matters: a port that is merely bound can, on Linux, still be shared by sockets
    // that allow address reuse, while one with a listener cannot.
    ASSERT_EQ(::listen(holder, 1), 0);
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // The port comes back in network byte order and is converted before it goes into the
    // configuration. The first quote server gets the held port, the second a free one.
    const RenderProgram program({ntohs(address.sin_port), 0});
    // The holding socket has to stay open until this call returns, or the port would be free
    // again.
    const ProgramOutcome run =
        program.Render(With(kPage, {"--png", program.Work("page.png").string(), "--feed", "sim"}));
    ::close(holder);
    EXPECT_EQ(run.code, 1);
    EXPECT_THAT(run.errors, HasSubstr("varselex-render: not connected to the exchange (code "));
    // The failure comes before the capture, so no picture is left behind.
    EXPECT_FALSE(fs::exists(program.Work("page.png")));
}

// With --live the window stays open and a second PNG follows the first.
TEST(RenderOptions, ALiveWindowWritesASecondPng)
{
    // A real window needs an X server; without one the test is skipped and not failed.
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display";
    }
    const RenderProgram program({0, 0}, {RENDER_TEST_FIXTURE});
    const fs::path png = program.Work("live.png");
    // The time includes the program's start, so it can serve as a lower bound for the live second
    // but not as an upper one.
    const auto start = std::chrono::steady_clock::now();
    const ProgramOutcome run =
        program.Render(With(kPage, {"--png", png.string(), "--window", "--feed", "sim", "--live", "1"}));
    ASSERT_EQ(run.code, 0) << run.errors;
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    const PngImage first(png);
    // The second picture takes the name of the first with "-2" before the extension: live.png,
    // then live-2.png.
    const PngImage second(program.Work("live-2.png"));
    ASSERT_TRUE(first.IsRead() && second.IsRead());
    // The page shows no market data, so a second of running feed must leave the picture the same.
    EXPECT_EQ(DifferingPixels(first, second), 0);
    EXPECT_EQ(second.DifferingIn(20, 20, 180, 100, {0x80, 0x80, 0x80}, 8), 0);
}

}  // namespace
}  // namespace norvane::tessel::test
