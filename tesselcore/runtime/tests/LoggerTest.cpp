/*
 * Checks the logger and its stream-style log statements by what arrives at each target: a file in
 * the resource folder, the console or the debugger sink. File lines are queued and written by a
 * separate thread once per write period. Tests therefore either use a short period and poll the
 * file, or set an hour and show that Fatal, Flush and shutdown write without waiting for it. The
 * files go through the resource loader, so the fixture sets the loader up before the logger and
 * releases the logger first. Console and debugger output is compared right after the call, with no
 * waiting.
 */
#include "tesselcore/testsupport/TestSupport.h"

#include "platform/win32/Debug.h"
#include "platform/win32/Process.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Logger.h"

#include <ctime>
#include <regex>

namespace norvane::tessel::test {

// A namespaced class whose method logs, to see the qualified name in the prefix.
class Probe {
public:
    // The class stands outside the unnamed namespace below, whose marker would otherwise be part
    // of the qualified name in the prefix.
    int Emit(int value)
    {
        TESSEL_LOG(Warn) << "value=" << value << L" \u4E2D";
        // Gives the line of the log statement, so it must stay directly below it.
        return __LINE__ - 1;
    }
};

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The reentrant form keeps the result in a local variable, so the writer thread cannot disturb
    // it.
    localtime_r(&now, &local);
    // Eight digits and the closing zero need nine bytes.
    char date[16];
    std::strftime(date, sizeof date, "%Y%m%d", &local);
    return date;
}

int Occurrences(const std::string& text, const std::string& needle)
{
    int count = 0;
    // The search goes on one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

class LoggerTest : public LoaderTest {
protected:
    void SetUp() override
    {
        LoaderTest::SetUp();
        logger_ = Logger::CreateInstance();
        // Short enough for tests that poll the file. Tests about queued lines set an hour before
        // they log, so that the writer cannot get ahead of their checks.
        logger_->SetWritePeriod(10ms);
    }

    void TearDown() override
    {
        // Releasing the logger writes what is still queued, and that needs the loader. Hence the
        // logger goes before LoaderTest::TearDown.
        logger_.reset();
        Logger::ReleaseInstance();
        LoaderTest::TearDown();
    }

    // The file name is the log's name, an underscore and eight digits for the local date; a line
    // without a log name goes to "default".
    fs::path LogFile(const std::string& name) const { return BaseResources() / "log" / (name + "_" + Today()); }

    bool WaitForLine(const std::string& name, const std::string& needle) const
    {
        // The file is read again on each try, because the writer thread appends to it at a time of
        // its own.
        return WaitFor([&] { return ReadFile(LogFile(name)).find(needle) != std::string::npos; });
    }

    // What the logger prints to the console while `action` runs.
    std::string Console(const std::function<void()>& action)
    {
        // The target stays on the console afterwards, so a test that wants another one must set it
        // again.
        logger_->SetTarget(Logger::Target::Console);
        testing::internal::CaptureStdout();
        action();
        return testing::internal::GetCapturedStdout();
    }

    std::shared_ptr<Logger> logger_;
};

TEST_F(LoggerTest, LinesAndFileNames)
{
    logger_->SetTarget(Logger::Target::File);
    logger_->SetSeverity(Logger::Severity::Trace);
    // The two stamps enclose the logging calls. They can be compared as text because the year
    // comes first and the fields have fixed widths.
    const std::wstring before = Utility::TimestampToString(Utility::GetCurrentTimestamp());
    logger_->Warn(L"\u4E2D\u6587 text");
    logger_->Info(L"quote line", L"quotes");
    const std::wstring after = Utility::TimestampToString(Utility::GetCurrentTimestamp());

    // Both waits are needed before the files are read, since the calls above only queue their
    // lines.
    ASSERT_TRUE(WaitForLine("default", "text"));
    ASSERT_TRUE(WaitForLine("quotes", "quote line"));
    const std::string line = ReadFile(LogFile("default"));
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, std::regex("<(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3})> <warn> "
                                                         "\xE4\xB8\xAD\xE6\x96\x87 text\r\n")))
        << line;
    // The stamp is on the market clock, whatever the machine's time zone.
    const std::wstring stamp = Utility::ConvertString(match[1].str());
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);
    EXPECT_TRUE(ReadFile(LogFile("quotes")).ends_with("> <info> quote line\r\n"));
}

TEST_F(LoggerTest, ThresholdAndSeverityNames)
{
    struct Case {
        Logger::Severity threshold;
        int severity;
        const char* written;
    };
    // A line is written when its severity is not below the threshold, so Warn (3) passes a Warn
    // threshold and 2 does not. -1 lies below even Trace, which is 0. A number above Fatal passes,
    // and the name printed for it is exactly "unknowed", spelling included.
    const Case cases[] = {
        {Logger::Severity::Warn, 2, nullptr},
        {Logger::Severity::Warn, 3, "warn"},
        {Logger::Severity::Warn, 4, "error"},
        {Logger::Severity::Trace, 0, "trace"},
        {Logger::Severity::Trace, 1, "debug"},
        {Logger::Severity::Trace, 7, "unknowed"},
        {Logger::Severity::Trace, -1, nullptr},
        {Logger::Severity::Fatal, 4, nullptr},
        {Logger::Severity::Fatal, 5, "fatal"},
    };
    for (const Case& c : cases) {
        logger_->SetSeverity(c.threshold);
        const std::string output = Console([&] { logger_->Write(static_cast<Logger::Severity>(c.severity), L"text"); });
        if (c.written == nullptr) {
            EXPECT_EQ(output, "") << c.severity;
        } else {
            // Only the ends are compared, because the time stamp in between differs from run to
            // run.
            EXPECT_TRUE(output.starts_with("<") && output.ends_with(std::string("> <") + c.written + "> text\r\n"))
                << c.severity << ": " << output;
        }
    }
    EXPECT_EQ(logger_->GetSeverity(), Logger::Severity::Fatal);
}

TEST_F(LoggerTest, Targets)
{
    logger_->SetSeverity(Logger::Severity::Trace);
    // A named log puts its name before the time stamp. "<quotes> " has 9 characters, and "<2" is
    // the start of the stamp with the first digit of the year.
    EXPECT_EQ(Console([this] { logger_->Error(L"x", L"quotes"); }).substr(0, 11), "<quotes> <2");

    std::vector<std::wstring> debugger;
    // The sink writes to a local vector, so the previous sink is put back before an assertion can
    // leave the test.
    const win32::DebugOutputSink previous = win32::SetDebugOutputSink([&debugger](const std::wstring& text) { debugger.push_back(text); });
    logger_->SetTarget(Logger::Target::Debugger);
    logger_->Info(L"one", L"quotes");
    logger_->Info(L"two");
    win32::SetDebugOutputSink(previous);
    // Two messages give three calls: the named one sends its name separately from its line, and
    // the unnamed one sends just the line.
    ASSERT_EQ(debugger.size(), 3u);
    EXPECT_EQ(debugger[0], L"<quotes> ");
    EXPECT_TRUE(debugger[1].ends_with(L"> <info> one\r\n"));
    EXPECT_TRUE(debugger[2].ends_with(L"> <info> two\r\n"));

    logger_->SetTarget(Logger::Target::Off);
    EXPECT_EQ(logger_->GetTarget(), Logger::Target::Off);
    testing::internal::CaptureStdout();
    for (int severity = 0; severity <= 7; ++severity) {
        logger_->Write(static_cast<Logger::Severity>(severity), L"silent");
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The logger is released before the folder is checked, so a line that had been queued would
    // have been written by now.
    logger_.reset();
    Logger::ReleaseInstance();
    EXPECT_FALSE(fs::exists(BaseResources() / "log"));
}

TEST_F(LoggerTest, FatalLinesAreOnDiskWhenFatalReturnsAndNothingIsLostAtShutDown)
{
    logger_->SetWritePeriod(1h);
    logger_->SetTarget(Logger::Target::File);
    logger_->Error(L"queued first");
    logger_->Fatal(L"fatal at once");
    EXPECT_TRUE(ReadFile(LogFile("default")).ends_with("> <fatal> fatal at once\r\n"));
    // Fatal writes its own line at once and does not push out the queue, so the earlier line is
    // still missing here.
    EXPECT_EQ(ReadFile(LogFile("default")).find("queued first"), std::string::npos);

    for (int i = 0; i < 300; ++i) {
        // The lines alternate between two files, to show that shutdown empties the queue for each
        // of them.
        logger_->Warn(L"burst " + std::to_wstring(i), i % 2 == 0 ? L"even" : L"odd");
    }
    logger_.reset();
    Logger::ReleaseInstance();

    const std::string all = ReadFile(LogFile("default"));
    // The order in the file differs from the order of the calls: the fatal line was written
    // directly, and the queued one followed at shutdown.
    EXPECT_LT(all.find("fatal at once"), all.find("queued first"));
    const std::string even = ReadFile(LogFile("even"));
    const std::string odd = ReadFile(LogFile("odd"));
    std::size_t evenAt = 0;
    std::size_t oddAt = 0;
    for (int i = 0; i < 300; ++i) {
        std::size_t& at = i % 2 == 0 ? evenAt : oddAt;
        const std::string& file = i % 2 == 0 ? even : odd;
        // Each search starts at the last hit in the same file, so it checks the order as well as
        // the presence. The line end in the pattern keeps "burst 1" from matching "burst 10".
        const std::size_t found = file.find("> burst " + std::to_string(i) + "\r\n", at);
        ASSERT_NE(found, std::string::npos) << "line " << i << " was lost";
        at = found;
    }
    // With each line found above, a total of exactly 300 rules out duplicates and stray lines.
    EXPECT_EQ(Occurrences(even, "\r\n") + Occurrences(odd, "\r\n"), 300);
}

// Flush writes what is queued before it returns, in order, while the writer thread would wait an hour;
// lines queued after it wait for the writer again.
TEST_F(LoggerTest, FlushWritesTheQueuedLinesBeforeItReturns)
{
    logger_->SetWritePeriod(1h);
    logger_->SetTarget(Logger::Target::File);
    // With nothing queued, Flush does not even create the file.
    logger_->Flush();
    EXPECT_FALSE(fs::exists(LogFile("default")));
    for (int i = 0; i < 50; ++i) {
        logger_->Warn(L"line " + std::to_wstring(i));
    }
    logger_->Flush();
    const std::string written = ReadFile(LogFile("default"));
    EXPECT_EQ(Occurrences(written, "\r\n"), 50);
    EXPECT_LT(written.find("> line 0\r\n"), written.find("> line 49\r\n"));
    logger_->Warn(L"after the flush");
    // An unchanged file shows that the flush was a single act and did not switch the logger to
    // direct writing.
    EXPECT_EQ(ReadFile(LogFile("default")), written);
}

TEST_F(LoggerTest, TheWriterDropsLinesItCannotWriteAndGoesOn)
{
    struct Case {
        const char* name;
        // Runs before the logger exists and puts something in the way of the log file below the
        // given folder.
        std::function<void(const fs::path& resources)> obstruct;
        std::wstring logName;
        bool failEncoding;
        // A part of the message expected on stderr.
        std::string reason;
    };
    const std::string date = Today();
    // The first case puts a folder where the log file should be, the second a file where a folder
    // is needed. The third leaves the disk alone and lets the text conversion fail.
    const Case cases[] = {
        {"file open failure",
         [date](const fs::path& resources) { fs::create_directories(resources / "log" / ("blocked_" + date)); },
         L"blocked", false, "IOError: Failed to save file '/log/blocked_" + date + "': file open failure."},
        {"folder blocked by a file", [](const fs::path& resources) { WriteFile(resources / "log" / "blocked", ""); },
         L"blocked/x", false, "blocked"},
        {"encoding failure", [](const fs::path&) {}, L"", true, "EncodingError: Failed to save text file '/log/default_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The loader is set up only while no writer thread runs.
        logger_.reset();
        Logger::ReleaseInstance();
        // A new folder for each case, so an obstacle from one cannot affect the next.
        TempFolder base;
        loader_->SetBaseUrl(base.BaseUrl());
        c.obstruct(base.Path() / "Resources");
        // An empty result for text that is not empty counts as a failed conversion. It fails only
        // for lines containing "lost", so "kept" can still show that the writer goes on.
        loader_->SetTextConverter({{}, [failEncoding = c.failEncoding](const std::wstring& text) {
                                       const bool fail = failEncoding && text.find(L"lost") != std::wstring::npos;
                                       return fail ? std::string() : Utility::ConvertString(text);
                                   }});
        logger_ = Logger::CreateInstance();
        logger_->SetWritePeriod(10ms);
        logger_->SetTarget(Logger::Target::File);

        // The capture starts before the first line is queued, because the writer thread may report
        // at any moment after that.
        testing::internal::CaptureStderr();
        logger_->Error(L"lost one", c.logName);
        logger_->Error(L"lost two", c.logName);
        // Appending streams stay open per resource path, so each case keeps to a file of its own.
        const std::string open = "open-" + std::to_string(&c - cases);
        logger_->Error(L"kept", Utility::ConvertString(open));
        // The result is kept in a variable so that the capture can be ended before anything is
        // checked.
        const bool kept = WaitFor([&] {
            return ReadFile(base.Path() / "Resources" / "log" / (open + "_" + date)).find("kept") != std::string::npos;
        });
        const std::string reported = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(kept);
        // Two lines are lost, but one report is expected for them.
        EXPECT_EQ(Occurrences(reported, "dropped"), 1) << reported;
        EXPECT_NE(reported.find(c.reason), std::string::npos) << reported;
    }
}

TEST_F(LoggerTest, FailingFatalWritesReachDirectCallersButNotLogStatements)
{
    logger_->SetTarget(Logger::Target::File);
    // A folder with the log file's name makes opening the file fail.
    fs::create_directories(LogFile("blocked"));
    try {
        logger_->Fatal(L"direct", L"blocked");
        // Reached only if Fatal returned normally.
        ADD_FAILURE() << "the failure did not reach the caller";
    } catch (const Exception& failure) {
        EXPECT_TRUE(failure.GetMessageAsString().starts_with(L"IOError: Failed to save file '/log/blocked_"));
    }
    testing::internal::CaptureStderr();
    // The text is streamed after construction, so the line can only go out as the temporary ends.
    // C++ ends the program if an exception leaves an ordinary destructor, so the failure must go
    // to stderr instead of the caller.
    EXPECT_NO_THROW(LogRecord(LogRecord::Fatal{}, L"blocked") << "through a statement");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("IOError"), std::string::npos);
}

TEST_F(LoggerTest, TheFinalFlushDropsLinesWhenTheLoaderIsGone)
{
    logger_->SetWritePeriod(1h);
    logger_->SetTarget(Logger::Target::File);
    // This line stays in the queue, while the fatal one below it reaches the disk while the loader
    // is still there.
    logger_->Error(L"too late");
    logger_->Fatal(L"fatal before");
    // Deliberately the reverse of the fixture's order: the loader goes while a line is still
    // queued.
    loader_.reset();
    ResourceLoader::ReleaseInstance();

    testing::internal::CaptureStderr();
    // A missing loader does not throw even for a direct caller, unlike a file that cannot be
    // opened.
    EXPECT_NO_THROW(logger_->Fatal(L"fatal after"));
    // TearDown releases the logger again, so a second release must do no harm.
    logger_.reset();
    Logger::ReleaseInstance();
    const std::string reported = testing::internal::GetCapturedStderr();
    // Two lines are lost, "fatal after" and "too late", yet the reason is reported once.
    EXPECT_EQ(Occurrences(reported, "no resource loader"), 1) << reported;
    EXPECT_EQ(ReadFile(LogFile("default")).find("too late"), std::string::npos);
    EXPECT_EQ(Occurrences(ReadFile(LogFile("default")), "\r\n"), 1);
}

TEST_F(LoggerTest, LogStatements)
{
    logger_->SetSeverity(Logger::Severity::Trace);
    int line = 0;
    const std::string output = Console([&line] { line = Probe().Emit(42); });
    // The 9 skips "> <warn> ", which leaves the text from the prefix on and cuts off the varying
    // time stamp.
    EXPECT_EQ(output.substr(output.find("> <warn> ") + 9),
              "<norvane::tessel::test::Probe::Emit:" + std::to_string(win32::GetCurrentThreadId()) + ":" +
                  std::to_string(line) + "> - value=42 \xE4\xB8\xAD\r\n");

    struct Case {
        const char* name;
        std::function<void()> statement;
        std::string written;
    };
    // A record with nothing streamed into it writes no line, not even an empty one. Severity 6 is
    // silent in a record, although Write prints numbers above Fatal. LogStream leaves out the
    // prefix with the function name, while the macro adds it, which is why that case expects "> -
    // " before its text.
    const Case cases[] = {
        {"nothing streamed", [] { LogRecord(Logger::Severity::Error, L""); }, ""},
        {"severity 6", [] { LogRecord(6, L"") << "text"; }, ""},
        {"tagged stream", [] { LogStream(LogStream::Error{}, L"quotes") << "text " << -7 << " " << 7u; }, "<error> text -7 7"},
        {"named log", [] { TESSEL_LOG_TO(Info, L"quotes") << std::string("narrow ") << std::wstring(L"wide"); }, "> - narrow wide"},
        {"raw text stream", [] { LogStream stream(LogStream::Debug{}); stream.text << 1.5; }, "<debug> 1.5\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string written = Console(c.statement);
        // Searching for empty text would succeed in any output, so these cases need a comparison
        // of their own.
        if (c.written.empty()) {
            EXPECT_EQ(written, "");
        } else {
            EXPECT_NE(written.find(c.written), std::string::npos) << written;
        }
    }
}

// The name is cut out of the compiler's description of a function: the return type goes in front,
// the parameters and what follows them behind.
TEST(LogRecord, QualifiedFunctionName)
{
    struct Case {
        const char* pretty;
        const char* name;
    };
    // The hard cases are spaces inside template arguments, "<" and "()" as parts of operator
    // names, and the space in "operator bool", where a simple search would cut too early.
    // "myoperator" is an ordinary name that merely ends like the keyword. A lambda's description
    // is kept whole.
    const Case cases[] = {
        {"void norvane::tessel::Json::Load(const std::wstring&)", "norvane::tessel::Json::Load"},
        {"norvane::tessel::Logger::Logger()", "norvane::tessel::Logger::Logger"},
        {"static std::shared_ptr<norvane::tessel::Logger> norvane::tessel::Logger::GetInstance()",
         "norvane::tessel::Logger::GetInstance"},
        {"int main(int, char**)", "main"},
        {"std::map<int, std::basic_string<char> > ns::Table<K, V>::Find(int) const [with K = int; V = long int]",
         "ns::Table<K, V>::Find"},
        {"bool ns::Rect::operator==(const ns::Rect&) const", "ns::Rect::operator=="},
        {"bool ns::Rect::operator<(const ns::Rect&) const", "ns::Rect::operator<"},
        {"ns::Out& ns::operator<<(ns::Out&, int)", "ns::operator<<"},
        {"void ns::Task::operator()()", "ns::Task::operator()"},
        {"ns::Variant::operator bool() const", "ns::Variant::operator bool"},
        {"void ns::Window::Post(std::function<void()>) &&", "ns::Window::Post"},
        {"ns::Window::Start()::<lambda(int)>", "ns::Window::Start()::<lambda(int)>"},
        {"void ns::myoperator(int)", "ns::myoperator"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LogRecord::QualifiedFunctionName(c.pretty), c.name) << c.pretty;
    }
}

TEST_F(LoggerTest, ReplaceableSingleton)
{
    EXPECT_EQ(Logger::GetInstance(), logger_);
    logger_->SetTarget(Logger::Target::Console);

    const std::shared_ptr<Logger> replacement = Logger::CreateInstance();
    EXPECT_NE(replacement, logger_);
    EXPECT_EQ(Logger::GetInstance(), replacement);
    // The replacement starts with the default settings and takes over nothing from the old logger,
    // whose target was the console.
    EXPECT_EQ(replacement->GetTarget(), Logger::Target::Off);
    EXPECT_EQ(replacement->GetSeverity(), Logger::Severity::Warn);
    // A copy of the replaced logger still works.
    EXPECT_NE(Console([this] { logger_->Warn(L"old copy"); }).find("old copy"), std::string::npos);

    Logger::ReleaseInstance();
    const std::shared_ptr<Logger> another = Logger::GetInstance();
    // The test still holds the released logger, so a new one cannot get the same address and the
    // comparison means something. GetInstance makes a logger when there is none and then keeps
    // returning it.
    EXPECT_NE(another, replacement);
    EXPECT_EQ(Logger::GetInstance(), another);
}

}  // namespace
}  // namespace norvane::tessel::test
