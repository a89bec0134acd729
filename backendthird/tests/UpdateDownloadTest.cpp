// The update backend's download after a check that gave the version "2.0": a package already present,
// transfers accepted and rejected, failures, cancellations, a second start, the progress events and
// the backend's lifetime while a download runs.

#include "UpdateBackendTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace norvane::tessel::thirdbackend::test {
namespace {

using tessel::test::ReadFile;
using tessel::test::WaitFor;
using tessel::test::WriteFile;

// Divides evenly into three chunks. Tests that script the peer by request number rely on that:
// requests 1 to 3 are the chunks and request 4 asks for the verdict on the package.
constexpr std::size_t kPackageSize = 3000;
constexpr std::size_t kChunk = 1000;
constexpr const char* kDownload = "norvane::tessel::thirdbackend::DoDownload";

std::string Passed(const std::string& package)
{
    // Compared with the whole event message, so wording and spelling must match the backend's
    // exactly.
    return "Zip file MD5 passed.MD5 vaule:" + UpWellPeer::md5Hex(package);
}


// A download that ended in a completed transfer or a present package: the outcome and a last progress
// event that carries the package's size, in either order, and nothing after them.
void ExpectOutcomeAndLastProgress(const std::vector<Event>& events, int code, const std::string& message,
                                  std::size_t size)
{
    // An ASSERT here leaves only this helper; the calling test goes on with its own checks.
    ASSERT_EQ(Count(events, code), 1) << ::testing::PrintToString(Codes(events));
    for (const Event& event : events) {
        if (event.code == code) {
            EXPECT_EQ(event.message, Utility::ConvertString(message));
        }
    }
    ASSERT_GE(Count(events, 4), 1);
    // Searched from the back because the outcome may follow the last progress event. The ASSERT
    // above guarantees a match, so the iterator can be dereferenced.
    const auto last = std::find_if(events.rbegin(), events.rend(), [](const Event& e) { return e.code == 4; });
    EXPECT_EQ(last->size, static_cast<std::int64_t>(size));
    // One outcome plus the progress events must account for the whole list: 4, 4, 99 and 4, 99, 4
    // both pass, while an event of another code makes the sum fall short.
    EXPECT_EQ(Count(events, 4) + 1, static_cast<int>(events.size())) << ::testing::PrintToString(Codes(events));
    ExpectProgressRules(events);
}

// Every test starts after a check that gave the version "2.0" and the package's size.
class UpdateDownloadTest : public UpdateBackendTest {
protected:
    // A fatal failure in here makes GoogleTest skip the test body, so no test runs without the
    // version and size.
    void SetUp() override { PrepareDownload(package_, kChunk); }

    // Slows each chunk request of the transfer, so that it takes a while.
    void PauseChunks()
    {
        for (std::size_t request = 1; request <= kPackageSize / kChunk; ++request) {
            // Each pause of 60 ms is longer than either of the shortened timer periods, which
            // gives the progress timer time to fire between chunks. The verdict request is not
            // delayed.
            peer_.script(request, Reply::delayed(std::chrono::milliseconds(60)));
        }
    }

    const std::string package_ = Package(kPackageSize);
};

TEST_F(UpdateDownloadTest, APresentPackageThatTheServiceAcceptsIsKept)
{
    std::filesystem::create_directories(PackagePath().parent_path());
    // The same bytes that the peer serves, so the verdict on the file already present is a pass
    // and no chunk is requested.
    WriteFile(PackagePath(), package_);
    StartDownload();
    const std::vector<Event> events = FinishDownload();
    ExpectOutcomeAndLastProgress(events, 99, Passed(package_), kPackageSize);
    EXPECT_EQ(Count(events, 4), 1) << "no progress before the last event";
    EXPECT_TRUE(Requests("downLoadLargeFile").empty());
    EXPECT_EQ(ReadFile(PackagePath()), package_);
    EXPECT_TRUE(Logged("info", kDownload, "[The installation package already exists.]"));
}

TEST_F(UpdateDownloadTest, APresentPackageWithOtherBytesIsTransferredAgain)
{
    std::filesystem::create_directories(PackagePath().parent_path());
    // Content that fails the verdict, which makes the backend remove the file and then fetch all
    // three chunks.
    WriteFile(PackagePath(), "an older package");
    StartDownload();
    const std::vector<Event> events = FinishDownload();
    ExpectOutcomeAndLastProgress(events, 99, Passed(package_), kPackageSize);
    const std::vector<std::string> removed = log_.Find("> - remove file[" + PackagePath().string() + "] success !!!");
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_NE(removed[0].find("<debug> <"), std::string::npos) << removed[0];
    EXPECT_EQ(Requests("downLoadLargeFile").size(), kPackageSize / kChunk);
    EXPECT_EQ(ReadFile(PackagePath()), package_);
}

TEST_F(UpdateDownloadTest, ATransferReportsItsGrowthAndLandsAtTheLocalPath)
{
    PauseChunks();
    StartDownload();
    const std::vector<Event> events = FinishDownload();
    ExpectOutcomeAndLastProgress(events, 99, Passed(package_), kPackageSize);
    EXPECT_GE(Count(events, 4), 3) << "progress while the peer paused";
    // Joined as text because kLocalDir begins with a slash; the path operator / would treat it as
    // a rooted path and drop the folder.
    EXPECT_EQ(ReadFile(folder_.Path().string() + kLocalDir + kLocalFile), package_);

    const std::vector<UpWellPeer::Request> chunks = Requests("downLoadLargeFile");
    ASSERT_EQ(chunks.size(), kPackageSize / kChunk);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].elementText("versionNo"), "2.0");
        // The positions asked for are 0, 1000 and 2000: each request continues where the chunk
        // before it ended, with no gap and no repeat.
        EXPECT_EQ(chunks[i].elementText("position"), std::to_string(i * kChunk));
    }
    // The log line checked next is built from this event's size, so the first event has to be a
    // progress event.
    ASSERT_EQ(events.front().code, 4);
    const std::int64_t reported = events.front().size;
    EXPECT_TRUE(Logged("trace", "norvane::tessel::thirdbackend::QxUpdateBackend::HandleDownloadTimer",
                       "[HandleDownloadTimer] getDownLoadSize = " + std::to_string(reported) + "  m_bDownloading = 1"));
    EXPECT_TRUE(Logged("info", kDownload, "Zip file MD5 value: " + UpWellPeer::md5Hex(package_)));
    for (const Event& event : events) {
        EXPECT_EQ(event.thread, events.front().thread) << "one worker thread";
        EXPECT_NE(event.thread, std::this_thread::get_id());
    }

    // Several periods of the shortened timers, long enough for a timer that was still running to
    // leave another line or event.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(log_.Find("m_bDownloading = 0").size(), 1u) << "the timer ended with its last event";
    // The list from FinishDownload stops before the flush's event, but the log still holds it,
    // hence one more.
    EXPECT_EQ(events_.Events().size(), events.size() + 1) << "nothing after the last event but the flush";
}

TEST_F(UpdateDownloadTest, ATransferThatTheServiceRejectsFails)
{
    const std::string rejection =
        UpWellPeer::httpAnswer(UpWellPeer::envelope("<u:judgeDownloadIsSuccessResponse><u:judgeDownloadIsSuccessReturn>"
                                                    "2000</u:judgeDownloadIsSuccessReturn>"
                                                    "</u:judgeDownloadIsSuccessResponse>"));
    // Lets the three chunks through and replaces the answer to the fourth request, the verdict.
    // The transfer itself is complete by then, so a last progress event with the full size is
    // still expected next to event 2.
    peer_.script(kPackageSize / kChunk + 1, Reply::raw(rejection));
    StartDownload();
    const std::vector<Event> events = FinishDownload();
    ExpectOutcomeAndLastProgress(events, 2, "Zip file MD5 do not passed.MD5 vaule:" + UpWellPeer::md5Hex(package_),
                                 kPackageSize);
}

// Downloads that fail before the transfer completes: their one event 2, and no progress event after it.
TEST_F(UpdateDownloadTest, AFailedDownloadSendsNoLastProgress)
{
    // All four attempts at the first chunk have to fail. With only three scripted, the last retry
    // would receive its chunk and the transfer would carry on.
    for (std::size_t request = 1; request <= 4; ++request) {
        peer_.script(request, Reply::close());
    }
    StartDownload();
    std::vector<Event> events = FinishDownload();
    ASSERT_EQ(Codes(events), std::vector<int>{2});
    EXPECT_EQ(events[0].message, L"Download update file fail.");
    EXPECT_FALSE(std::filesystem::exists(PackagePath()));
    EXPECT_EQ(Requests("downLoadLargeFile").size(), 4u) << "the first request and its three retries";
}

TEST_F(UpdateDownloadTest, ADirectoryThatCannotBeMadeFailsAndTheNextDownloadRuns)
{
    std::shared_ptr<UpdateRequest> request = Request(peer_.port());
    // Two levels are missing here, and the backend makes only the last one, so the directory
    // cannot be created.
    request->local_dir = "/missing/sub/";
    ASSERT_TRUE(backend_->SetUpdateRequest(request));
    StartDownload();
    // Joined as text for the same reason as above, and because the failure message must contain
    // exactly this string.
    const std::string path = folder_.Path().string() + "/missing/sub/" + kLocalFile;
    const std::vector<Event> failed = FinishDownload();
    ASSERT_EQ(Codes(failed), std::vector<int>{2});
    EXPECT_EQ(failed[0].message, Utility::ConvertString("Fail to create update directory:" + path));

    std::filesystem::create_directory(folder_.Path() / "missing");
    events_.Clear();
    // Without this, the failed download's "m_bDownloading = 0" line would end the next
    // FinishDownload's wait for the timer too early.
    log_.Clear();
    StartDownload();
    ExpectOutcomeAndLastProgress(FinishDownload(), 99, Passed(package_), kPackageSize);
    EXPECT_EQ(ReadFile(path), package_) << "the last level was made";
}

TEST_F(UpdateDownloadTest, ACancelledTransferCompletesAndItsPackageGoes)
{
    PauseChunks();
    StartDownload();
    // Cancelling only after a chunk request has been seen ensures that the transfer is already
    // under way; the test for a cancellation before the start covers the other order.
    ASSERT_TRUE(WaitFor([&] { return !Requests("downLoadLargeFile").empty(); }));
    backend_->CancelDownload();
    const std::vector<Event> events = FinishDownload();
    // A cancelled download reports neither success nor failure. Its only events are progress
    // events, which is why the last event can be read as one below.
    EXPECT_EQ(Count(events, 99) + Count(events, 2), 0) << ::testing::PrintToString(Codes(events));
    ASSERT_GE(Count(events, 4), 1);
    EXPECT_EQ(events.back().size, static_cast<std::int64_t>(kPackageSize)) << "the last event 4";
    EXPECT_EQ(Requests("downLoadLargeFile").size(), kPackageSize / kChunk) << "the transfer ran to its end";
    EXPECT_TRUE(Requests("judgeDownloadIsSuccess").empty());
    EXPECT_FALSE(std::filesystem::exists(PackagePath()));
    EXPECT_EQ(log_.Find("remove file[" + PackagePath().string() + "] success !!!").size(), 1u);
}

TEST_F(UpdateDownloadTest, ACancellationBeforeTheStartAppliesToTheNextDownloadOnly)
{
    // No download is running yet, so the request to cancel has to be remembered until the next
    // start.
    backend_->CancelDownload();
    StartDownload();
    const std::vector<Event> cancelled = FinishDownload();
    EXPECT_EQ(Count(cancelled, 99) + Count(cancelled, 2), 0) << ::testing::PrintToString(Codes(cancelled));
    EXPECT_FALSE(std::filesystem::exists(PackagePath()));

    events_.Clear();
    log_.Clear();
    // The same fixture and backend again, without a new cancellation: success here shows that the
    // first download used up the remembered one.
    StartDownload();
    ExpectOutcomeAndLastProgress(FinishDownload(), 99, Passed(package_), kPackageSize);
    EXPECT_EQ(ReadFile(PackagePath()), package_);
}

TEST_F(UpdateDownloadTest, AStartWhileADownloadRunsIsIgnored)
{
    StartDownload();
    StartDownload();
    ExpectOutcomeAndLastProgress(FinishDownload(), 99, Passed(package_), kPackageSize);
    int fromTheStart = 0;
    for (const UpWellPeer::Request& chunk : Requests("downLoadLargeFile")) {
        // Counts transfers by their first chunk, since a second transfer would have to ask for
        // position 0 again.
        fromTheStart += chunk.elementText("position") == "0" ? 1 : 0;
    }
    EXPECT_EQ(fromTheStart, 1) << "one transfer";
    EXPECT_EQ(ReadFile(PackagePath()), package_);
}

// The download keeps the backend alive; the backend goes, with its worker, when the download ends.
TEST_F(UpdateDownloadTest, TheLastPointerMayGoDuringADownload)
{
    PauseChunks();
    StartDownload();
    // The download has to be running, and so holding the backend itself, before the test gives up
    // its pointer.
    ASSERT_TRUE(WaitFor([&] { return !Requests("downLoadLargeFile").empty(); }));
    // A weak pointer observes the backend's end without adding to the owners that keep it alive.
    const std::weak_ptr<UpdateBackend> watched = backend_;
    // From here on backend_ is null, so FinishDownload cannot be used and the fixture's destructor
    // skips its stop and wait. The wait below takes their place: the handler points into events_,
    // which must not go before the worker has ended.
    backend_.reset();
    // The pointer expires as the destructor begins; the worker's last line says that it has ended.
    ASSERT_TRUE(WaitFor(
        [&] { return watched.expired() && !log_.Find("QxUpdateBackend::Run backend.update.qx end").empty(); },
        std::chrono::seconds(20)));
    // The whole package is there, so the download ran to its end with no owner but itself.
    EXPECT_EQ(ReadFile(PackagePath()), package_);
}

}  // namespace
}  // namespace norvane::tessel::thirdbackend::test
