// upwell-sim-server run as its own process, as the run script starts it.

#include "Loopback.h"
#include "PeerProcess.h"
#include "SoapCalls.h"

#include "skylift/sim/UpWellPeer.h"

#include <gtest/gtest.h>

namespace skylift::testing {
namespace {

using sim::UpWellPeer;

std::string endpointAt(std::uint16_t port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/Upwell/services/UpWellService";
}

TEST(UpWellSimServer, ServesItsPackageAndOutlivesAnOversizedHead) {
    // Declared before the server, so it is destroyed after it: the process has been stopped by the
    // time its files are removed.
    const TempFolder folder;
    // Port 0 lets the system pick a free port, which the program reports in its first line. With
    // chunks of 5, the 12-byte package is cut into 5, 5 and 2 bytes.
    PeerProcess server(UPWELL_SIM_SERVER, {"--listen", "127.0.0.1:0", "--version", "2.0", "--package",
                                           folder.write("package.bin", "hello world!"), "--chunk", "5",
                                           "--release-note", folder.write("note.txt", "fixes")});
    ASSERT_NE(server.port(), 0);
    EXPECT_EQ(server.firstLine(), "listening on 127.0.0.1:" + std::to_string(server.port()));
    const std::string endpoint = endpointAt(server.port());

    const TextCall info = getAppUpdateFileInfo(endpoint);
    EXPECT_EQ(info.code, 0) << info.report;
    // The version comes from the command line, and the closing 12 is the length of "hello world!".
    EXPECT_EQ(info.text, "0001;2.0;-;-;12");

    const ChunkCall chunk = downLoadLargeFile(endpoint, "2.0", 0);
    ASSERT_EQ(chunk.code, 0) << chunk.report;
    // Not the last chunk: 7 of the 12 bytes are still to come.
    EXPECT_EQ(chunk.bEof, 0);
    EXPECT_EQ(chunk.buffer, UpWellPeer::base64("hello"));
    EXPECT_EQ(chunk.readSize, 5);

    ServiceProxy proxy(endpoint);
    _ns1__getReleaseNote noteRequest;
    _ns1__getReleaseNoteResponse note;
    EXPECT_EQ(proxy->getReleaseNote(&noteRequest, note), 0);
    EXPECT_EQ(note.getReleaseNoteReturn, UpWellPeer::base64("fixes"));

    // The padding alone is 65 * 1024 = 66560 bytes. An empty result means that no byte came back,
    // which by itself would also fit a dead server, so the same query as before is asked again
    // afterwards.
    const std::string oversized = "POST /Upwell/services/UpWellService HTTP/1.1\r\nX-Padding: " +
                                  std::string(65 * 1024, 'p') + "\r\n\r\n";
    EXPECT_EQ(exchange(server.port(), oversized), "");
    EXPECT_EQ(getAppUpdateFileInfo(endpoint).text, "0001;2.0;-;-;12");

    // 0 means the program caught SIGTERM and exited by itself; had the signal killed it, stop
    // would give -1.
    EXPECT_EQ(server.stop(), 0);
}

// The package's MD5 check answers "2001" for the package's digest and "0000" for any other; with
// --md5-answer every check answers that text.
TEST(UpWellSimServer, AnswersTheMd5CheckAsItIsTold) {
    const TempFolder folder;
    const std::string package = folder.write("package.bin", "hello world!");
    // The extra options for the program, then the answers expected for the package's own digest
    // and for the digest of other bytes.
    struct Case {
        std::vector<std::string> options;
        std::string right;
        std::string wrong;
    };
    // 2003 is neither of the default answers, so it can only come from the option. Forcing 2001
    // shows in the second check, where a wrong digest is now accepted.
    const Case cases[] = {
        {{}, "2001", "0000"},
        {{"--md5-answer", "2003"}, "2003", "2003"},
        {{"--md5-answer", "2001"}, "2001", "2001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right + "/" + c.wrong);
        std::vector<std::string> arguments{"--listen", "127.0.0.1:0", "--version", "2.0", "--package", package};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        // Each case needs a new process, as the option is read from the command line. The package
        // file is shared by all three.
        PeerProcess server(UPWELL_SIM_SERVER, arguments);
        ASSERT_NE(server.port(), 0);
        const std::string endpoint = endpointAt(server.port());
        const TextCall right = judgeDownloadIsSuccess(endpoint, UpWellPeer::md5Hex("hello world!"));
        EXPECT_EQ(right.code, 0) << right.report;
        EXPECT_EQ(right.text, c.right);
        EXPECT_EQ(judgeDownloadIsSuccess(endpoint, UpWellPeer::md5Hex("another package")).text, c.wrong);
        EXPECT_EQ(server.stop(), 0);
    }
}

// The address is refused both by the class in this process and by the program. PeerProcess throws
// when the program ends without printing a first line. The last case has a loopback address but no
// version, so there it is the missing version that stops it.
TEST(UpWellSimServer, RefusesToListenAnywhereButLoopback) {
    EXPECT_THROW(UpWellPeer(0, "0.0.0.0"), std::invalid_argument);
    EXPECT_THROW(PeerProcess(UPWELL_SIM_SERVER, {"--listen", "0.0.0.0:0", "--version", "2.0"}), std::runtime_error);
    EXPECT_THROW(PeerProcess(UPWELL_SIM_SERVER, {"--listen", "127.0.0.1:0"}), std::runtime_error);
}

}  // namespace
}  // namespace skylift::testing
