// The update backend against an update service that fails on the wire: the check ends in event 3 with
// "0000", a download in one event 2 "Download update file fail.", and both work again once the service
// behaves.

#include "UpdateBackendTestSupport.h"

#include "skylift/Skylift.h"

#include <gtest/gtest.h>

namespace norvane::tessel::thirdbackend::test {
namespace {

using tessel::test::ReadFile;

constexpr std::size_t kPackageSize = 3000;
constexpr std::size_t kChunk = 1000;

// The ways the service fails one answer, and how many requests the download makes of it: a failed call
// is tried three times more; an answer that reads but lies, or a service that stalls, ends the transfer
// at once.
struct FaultCase {
    const char* name;
    Reply reply;
    std::size_t attempts;
};

std::vector<FaultCase> FaultCases(const std::string& returnContent)
{
    return {
        {"accepted, never answered", Reply::silence(), 1},
        {"closed without a word", Reply::close(), 4},
        {"dropped mid-answer", Reply::cut(), 4},
        {"cut short, held open", Reply::stall(), 1},
        {"a wrong type", Reply::raw("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 13\r\n"
                                    "Connection: close\r\n\r\n<html></html>"), 4},
        {"the answer of another operation",
         Reply::raw(UpWellPeer::httpAnswer(UpWellPeer::envelope(
             "<u:getReleaseNoteResponse><u:getReleaseNoteReturn>" + returnContent +
             "</u:getReleaseNoteReturn></u:getReleaseNoteResponse>"))), 4},
        {"a server fault", Reply::fault("S:Server", "broken"), 4},
    };
}

class UpdatePeerFaultTest : public UpdateBackendTest {
protected:
    UpdatePeerFaultTest() : savedWait_(Skylift::transferWait())
    {
        Skylift::setTransferWait(std::chrono::milliseconds(300));
    }
    ~UpdatePeerFaultTest() override { Skylift::setTransferWait(savedWait_); }

private:
    std::chrono::microseconds savedWait_;
};

TEST_F(UpdatePeerFaultTest, AFailedCheckEndsInEventThreeWithNoNewVersionAndTheNextCheckWorks)
{
    const std::string newVersion = "0001;2.0;-;-;77";
    for (const FaultCase& each : FaultCases(newVersion)) {
        SCOPED_TRACE(each.name);
        RenewBackend();
        peer_.script(1, each.reply);
        const Event failed = Check(newVersion);
        EXPECT_EQ(failed.code, 3);
        EXPECT_EQ(failed.status, L"0000");
        EXPECT_EQ(failed.newVersion, L"");
        const Event next = Check(newVersion);
        EXPECT_EQ(next.code, 0);
        EXPECT_EQ(next.newVersion, L"2.0");
        WaitForThreads();
    }
}

TEST_F(UpdatePeerFaultTest, AFailedDownloadEndsInOneEventTwoAndTheNextDownloadWorks)
{
    const std::string package = Package(kPackageSize);
    const std::string lyingChunk = "<u:bEof>0</u:bEof><u:buffer>" + UpWellPeer::base64("abc") +
                                   "</u:buffer><u:readSize>999999</u:readSize>";
    // The second chunk as the service sends it, for the faults that wrap a sound answer.
    const std::string secondChunk = "<u:bEof>0</u:bEof><u:buffer>" + UpWellPeer::base64(package.substr(kChunk, kChunk)) +
                                    "</u:buffer><u:readSize>" + std::to_string(kChunk) + "</u:readSize>";
    std::vector<FaultCase> cases = FaultCases(secondChunk);
    cases.push_back({"a wrong count",
                     Reply::raw(UpWellPeer::httpAnswer(UpWellPeer::envelope(
                         "<u:downLoadLargeFileResponse><u:downLoadLargeFileReturn>" + lyingChunk +
                         "</u:downLoadLargeFileReturn></u:downLoadLargeFileResponse>"))),
                     1});
    for (const FaultCase& each : cases) {
        SCOPED_TRACE(each.name);
        RenewBackend();
        std::filesystem::remove(PackagePath());
        PrepareDownload(package, kChunk);
        // The second chunk fails, and so does every retry.
        for (std::size_t request = 2; request <= 1 + each.attempts; ++request) {
            peer_.script(request, each.reply);
        }
        StartDownload();
        const std::vector<Event> failed = FinishDownload();
        ASSERT_EQ(Count(failed, 2), 1) << ::testing::PrintToString(Codes(failed));
        EXPECT_EQ(std::find_if(failed.begin(), failed.end(), [](const Event& e) { return e.code == 2; })->message,
                  L"Download update file fail.");
        EXPECT_EQ(failed.back().code, 2) << "no progress after the failure";

        // What the failed transfer left is checked, found wrong and transferred again.
        events_.Clear();
        StartDownload();
        const std::vector<Event> next = FinishDownload();
        EXPECT_EQ(Count(next, 99), 1) << ::testing::PrintToString(Codes(next));
        EXPECT_EQ(ReadFile(PackagePath()), package);
    }
}

}  // namespace
}  // namespace norvane::tessel::thirdbackend::test
