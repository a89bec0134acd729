// The chunked download of Skylift::getInstallFile against UpWellPeer: the chunks it asks for and
// writes, its retries and the waits before them, and the chunks it refuses.

#include "Console.h"
#include "Loopback.h"
#include "SoapCalls.h"

#include "skylift/ChunkedDownload.h"
#include "skylift/Skylift.h"
#include "skylift/sim/PeerProgram.h"
#include "skylift/sim/UpWellPeer.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace skylift::testing {
namespace {

using sim::UpWellPeer;
using Reply = UpWellPeer::Reply;

// Each test gets its own peer and folder, so request numbers start at 1 and no file is left from
// another test. A test sets up the peer first, then calls download, then looks at the file, the
// recorded requests and the console.
class ChunkedDownloadTest : public ::testing::Test {
protected:
    int download(const std::string& localPath) {
        int result = -1;
        // The output is kept in the fixture, so that a test can search it after the call.
        console = captureConsole(
            [&] { result = Skylift("127.0.0.1", std::to_string(peer.port())).getInstallFile("2.0", localPath); });
        return result;
    }

    // The positions in order of arrival. Failed attempts are included, because the peer records a
    // request before it replies; a retry shows as a repeated position.
    std::vector<std::string> positions() const {
        std::vector<std::string> positions;
        for (const UpWellPeer::Request& request : peer.requests()) {
            positions.push_back(request.elementText("position"));
        }
        return positions;
    }

    // Takes the Base64 text and readSize separately, so that a test can make them disagree, which
    // UpWellPeer's own chunks never do.
    static std::string chunk(int bEof, const std::string& buffer, long long readSize) {
        return chunkAnswer("<u:bEof>" + std::to_string(bEof) + "</u:bEof><u:buffer>" + buffer +
                           "</u:buffer><u:readSize>" + std::to_string(readSize) + "</u:readSize>");
    }

    UpWellPeer peer;
    TempFolder folder;
    // Must stay below folder, whose path it reads while the fixture is built.
    std::string file = folder.path() + "/package.bin";
    Console console;
};

// 12 bytes in chunks of 5 arrive as 5, 5 and 2. The third is marked as the last, so no fourth
// request follows.
TEST_F(ChunkedDownloadTest, ThreeChunksArriveWhole) {
    peer.setPackage("hello world!", 5);
    EXPECT_EQ(download(file), 1);
    EXPECT_EQ(sim::PeerProgram::readFile(file), "hello world!");
    EXPECT_EQ(positions(), (std::vector<std::string>{"0", "5", "10"}));
    EXPECT_EQ(Skylift::getDownLoadSize(), 12);
    EXPECT_EQ(peer.requests()[0].elementText("versionNo"), "2.0");
}

TEST_F(ChunkedDownloadTest, AFirstChunkMarkedLastIsWrittenAlone) {
    // The peer has no package here; the scripted answer alone supplies the 4 bytes and the end
    // mark, which must be enough to stop after one request.
    peer.script(1, Reply::raw(chunk(1, "AQIDBA==", 4)));
    EXPECT_EQ(download(file), 1);
    EXPECT_EQ(sim::PeerProgram::readFile(file), "\x01\x02\x03\x04");
    EXPECT_EQ(Skylift::getDownLoadSize(), 4);
    EXPECT_EQ(peer.requests().size(), 1u);
}

TEST_F(ChunkedDownloadTest, AFirstRequestThatFailsFourTimesTouchesNoFile) {
    for (std::size_t request = 1; request <= 4; ++request) {
        peer.script(request, Reply::close());
    }
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(download(file), 0);
    // Four attempts have three waits of 300 ms between them, which makes 900 ms. A lower bound is
    // used because a busy machine can only take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(peer.requests().size(), 4u);
    std::size_t reports = 0;
    // Counts the reports by searching on from just after the last find: one is expected for each
    // failed attempt.
    for (std::size_t at = console.err.find(" fault "); at != std::string::npos; at = console.err.find(" fault ", at + 1)) {
        ++reports;
    }
    EXPECT_EQ(reports, 4u) << console.err;
}

// Requests 1 and 2 are closed, 3 brings position 0, 4 brings position 5, 5 fails at position 10
// and 6 repeats it. So two waits of 300 ms come before the retries of the first request, and waits
// of 100 ms before requests 4, 5 and 6, whether they are new or repeated.
TEST_F(ChunkedDownloadTest, RetriesOfTheFirstRequestWaitThreeTenthsAndEveryLaterRequestOneTenth) {
    peer.setPackage("hello world!", 5);
    peer.script(1, Reply::close());
    peer.script(2, Reply::close());
    peer.script(5, Reply::fault("S:Server", "busy"));
    // Each wait with the number of requests the peer had seen when it began.
    std::vector<std::pair<std::chrono::milliseconds, std::size_t>> waits;
    int result = -1;
    console = captureConsole([&] {
        // This function stands in for the real wait and only notes it, so the test can compare
        // exact durations without sleeping.
        result = ChunkedDownload(peer.endpoint(), "2.0", file, [&](std::chrono::milliseconds wait) {
                     waits.emplace_back(wait, peer.requests().size());
                 }).run();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(sim::PeerProgram::readFile(file), "hello world!");
    EXPECT_EQ(positions(), (std::vector<std::string>{"0", "0", "0", "5", "10", "10"}));
    using std::chrono::milliseconds;
    EXPECT_EQ(waits, (std::vector<std::pair<milliseconds, std::size_t>>{
                         {milliseconds(300), 1}, {milliseconds(300), 2}, {milliseconds(100), 3},
                         {milliseconds(100), 4}, {milliseconds(100), 5}}));
}

// The parent folder does not exist. The single request shows that the file is opened only once a
// chunk is there, and that this failure is not retried.
TEST_F(ChunkedDownloadTest, AFileThatCannotBeCreatedEndsTheDownloadAfterTheFirstChunk) {
    peer.setPackage("hello world!", 5);
    EXPECT_EQ(download(folder.path() + "/missing/package.bin"), 0);
    EXPECT_EQ(peer.requests().size(), 1u);
}

TEST_F(ChunkedDownloadTest, AThirdRequestThatFailsFourTimesKeepsTheFirstChunks) {
    peer.setPackage("hello world!", 5);
    // Requests 3 to 6 are the first attempt at position 10 and its three retries. The 10 bytes
    // written before them stay in the file and in the reported size.
    for (std::size_t request = 3; request <= 6; ++request) {
        peer.script(request, Reply::fault("S:Server", "busy"));
    }
    EXPECT_EQ(download(file), 0);
    EXPECT_EQ(sim::PeerProgram::readFile(file), "hello worl");
    EXPECT_EQ(Skylift::getDownLoadSize(), 10);
    EXPECT_EQ(positions(), (std::vector<std::string>{"0", "5", "10", "10", "10", "10"}));
}

// A service that sends nothing for the stall wait, before its answer or inside it, ends the download at
// once, unretried and said; one that pauses for less is waited for.
TEST_F(ChunkedDownloadTest, AServiceThatStallsEndsTheDownloadAtOnce) {
    // The stall wait is shared by all Skylift objects of the process, so the old value is put back
    // at the end for the tests that follow.
    const std::chrono::milliseconds saved = Skylift::stallWait();
    // The pause lies far inside its stall wait, so that a busy machine cannot stretch it past.
    const struct {
        const char* name;
        Reply reply;
        std::chrono::milliseconds stallWait;
        int result;
        std::size_t requests;
    } cases[] = {
        {"silent", Reply::silence(), std::chrono::milliseconds(300), 0, 2},
        {"silent inside its answer", Reply::stall(), std::chrono::milliseconds(300), 0, 2},
        {"a pause shorter than the stall wait", Reply::delayed(std::chrono::milliseconds(300)), std::chrono::seconds(3),
         1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Skylift::setStallWait(c.stallWait);
        // A new service for each case, so that its request count and the script number start
        // afresh.
        UpWellPeer service;
        service.setPackage("hello world!", 5);
        // The first chunk of 5 bytes always arrives; the trouble starts with the second request. A
        // count of 2 then means that nothing was retried, and 3 that the pause was waited out and
        // the rest fetched.
        service.script(2, c.reply);
        int result = -1;
        const auto start = std::chrono::steady_clock::now();
        console = captureConsole(
            [&] { result = Skylift("127.0.0.1", std::to_string(service.port())).getInstallFile("2.0", file); });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(service.requests().size(), c.requests);
        if (c.result == 0) {
            // Generous against the 300 ms stall wait, but still a bound that a download left
            // hanging would break.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
            EXPECT_NE(console.err.find("The update service sent nothing for 0.3 s: the download stops."), std::string::npos)
                << console.err;
            EXPECT_EQ(Skylift::getDownLoadSize(), 5);
        }
    }
    Skylift::setStallWait(saved);
}

// "QUJD" decodes to the 3 bytes "ABC", so a readSize of -5 or 9 contradicts it. Each answer
// arrives as a complete HTTP 200, and the single request shows that a refused chunk, unlike a
// failed request, is not asked for again.
TEST_F(ChunkedDownloadTest, ChunksWhoseSizeTheirBytesDoNotBackEndTheDownload) {
    const struct {
        const char* name;
        std::string answer;
    } cases[] = {
        {"readSize -5", chunk(0, "QUJD", -5)},
        {"readSize 9 for 3 decoded bytes", chunk(0, "QUJD", 9)},
        {"readSize 0 on a chunk that is not the last", chunk(0, "", 0)},
        {"no bean", UpWellPeer::httpAnswer(UpWellPeer::envelope("<u:downLoadLargeFileResponse/>"))},
        {"a bean without a buffer", chunkAnswer("<u:bEof>0</u:bEof><u:readSize>3</u:readSize>")},
        {"a buffer that is no Base64", chunk(0, "QU JD", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpWellPeer alone;
        alone.script(1, Reply::raw(c.answer));
        int result = -1;
        captureConsole([&] { result = Skylift("127.0.0.1", std::to_string(alone.port())).getInstallFile("2.0", file); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(alone.requests().size(), 1u);
    }
}

TEST_F(ChunkedDownloadTest, ARefusedChunkKeepsTheChunksBeforeIt) {
    peer.setPackage("hello world!", 5);
    // The second answer is well formed but for its readSize. It must add nothing to the 5 bytes of
    // the first, and the refused number must appear in the standard output.
    peer.script(2, Reply::raw(chunk(0, "QUJD", -5)));
    EXPECT_EQ(download(file), 0);
    EXPECT_EQ(sim::PeerProgram::readFile(file), "hello");
    EXPECT_EQ(Skylift::getDownLoadSize(), 5);
    EXPECT_NE(console.out.find("-5"), std::string::npos) << console.out;
}

// The next position is the sum of the sizes so far, here 3. A readSize of 0 is accepted on the
// last chunk, while the same size on an earlier one ends the download as a failure.
TEST_F(ChunkedDownloadTest, AnEmptyLastChunkEndsTheDownload) {
    peer.script(1, Reply::raw(chunk(0, "QUJD", 3)));
    peer.script(2, Reply::raw(chunk(1, "", 0)));
    EXPECT_EQ(download(file), 1);
    EXPECT_EQ(sim::PeerProgram::readFile(file), "ABC");
    EXPECT_EQ(positions(), (std::vector<std::string>{"0", "3"}));
}

}  // namespace
}  // namespace skylift::testing
