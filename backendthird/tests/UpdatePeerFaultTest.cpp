// The update backend against an update service that fails on the wire: the check ends in event 3 with
// "0000", a download in one event 2 "Download update file fail.", and both work again once the service
// behaves.

#include "UpdateBackendTestSupport.h"

#include "skylift/ServiceProxy.h"

#include <gtest/gtest.h>

namespace norvane::tessel::thirdbackend::test {
namespace {

constexpr std::size_t kPackageSize = 3000;
constexpr std::size_t kChunk = 1000;

// The ways the service fails one answer.
struct FaultCase {
    const char* name;
    Reply reply;
};

std::vector<FaultCase> FaultCases(const std::string& operation, const std::string& returnContent)
{
    const std::string sound = UpWellPeer::httpAnswer(UpWellPeer::envelope(
        "<u:" + operation + "Response><u:" + operation + "Return>" + returnContent + "</u:" + operation +
        "Return></u:" + operation + "Response>"));
    const std::size_t headEnd = sound.find("\r\n\r\n") + 4;
    std::string shortLength = sound;
    const std::size_t length = shortLength.find("Content-Length: ") + 16;
    shortLength.replace(length, shortLength.find("\r\n", length) - length, std::to_string((sound.size() - headEnd) / 3));
    return {
        {"accepted, never answered", Reply::silence()},
        {"closed without a word", Reply::close()},
        {"dropped mid-answer", Reply::cut()},
        {"cut short, held open", Reply::stall()},
        {"a wrong length", Reply::raw(shortLength)},
        {"a wrong type", Reply::raw("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 13\r\n"
                                    "Connection: close\r\n\r\n<html></html>")},
        {"the answer of another operation",
         Reply::raw(UpWellPeer::httpAnswer(UpWellPeer::envelope(
             "<u:getReleaseNoteResponse><u:getReleaseNoteReturn>" + returnContent +
             "</u:getReleaseNoteReturn></u:getReleaseNoteResponse>")))},
        {"a server fault", Reply::fault("S:Server", "broken")},
    };
}

class UpdatePeerFaultTest : public UpdateBackendTest {
protected:
    UpdatePeerFaultTest() : savedWait_(skylift::ServiceProxy::transferWait())
    {
        skylift::ServiceProxy::setTransferWait(std::chrono::milliseconds(300));
    }
    ~UpdatePeerFaultTest() override { skylift::ServiceProxy::setTransferWait(savedWait_); }

private:
    std::chrono::microseconds savedWait_;
};

TEST_F(UpdatePeerFaultTest, AFailedCheckEndsInEventThreeWithNoNewVersionAndTheNextCheckWorks)
{
    const std::string newVersion = "0001;2.0;-;-;77";
    for (const FaultCase& each : FaultCases("getAppUpdateFileInfo", newVersion)) {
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
    std::vector<FaultCase> cases = FaultCases("downLoadLargeFile", lyingChunk);
    cases.push_back({"a wrong count", Reply::raw(UpWellPeer::httpAnswer(UpWellPeer::envelope(
        "<u:downLoadLargeFileResponse><u:downLoadLargeFileReturn>" + lyingChunk +
        "</u:downLoadLargeFileReturn></u:downLoadLargeFileResponse>")))});
    for (const FaultCase& each : cases) {
        SCOPED_TRACE(each.name);
        RenewBackend();
        PrepareDownload(package, kChunk);
        // The second chunk fails, and so do its three retries.
        for (std::size_t request = 2; request <= 5; ++request) {
            peer_.script(request, each.reply);
        }
        StartDownload();
        const std::vector<Event> failed = FinishDownload();
        ASSERT_EQ(Count(failed, 2), 1) << ::testing::PrintToString(Codes(failed));
        EXPECT_EQ(std::find_if(failed.begin(), failed.end(), [](const Event& e) { return e.code == 2; })->message,
                  L"Download update file fail.");
        EXPECT_EQ(failed.back().code, 2) << "no progress after the failure";
        EXPECT_FALSE(std::filesystem::exists(PackagePath()));

        events_.Clear();
        StartDownload();
        const std::vector<Event> next = FinishDownload();
        EXPECT_EQ(Count(next, 99), 1) << ::testing::PrintToString(Codes(next));
        EXPECT_EQ(ReadFile(PackagePath()), package);
    }
}

}  // namespace
}  // namespace norvane::tessel::thirdbackend::test
