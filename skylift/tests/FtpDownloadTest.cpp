// Skylift's FTP download end to end against FtpPeer, and against ftp-sim-server as its own process.

#include "Console.h"
#include "FtpWaits.h"
#include "Loopback.h"
#include "PeerProcess.h"

#include "skylift/Skylift.h"
#include "skylift/sim/FtpPeer.h"
#include "skylift/sim/PeerProgram.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace skylift::testing {
namespace {

using sim::FtpPeer;

std::string package(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) {
        bytes += static_cast<char>(i * 131 + i / 256);
    }
    return bytes;
}

// Runs in a working folder of its own, into which the download writes.
class FtpDownloadTest : public ::testing::Test {
protected:
    FtpDownloadTest() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(work.path()); }
    ~FtpDownloadTest() override { std::filesystem::current_path(previous_); }

    int download(std::uint16_t port, const std::string& password = "p") {
        int result = 1;
        console = captureConsole([&] {
            result = Skylift("127.0.0.1", "1").getInstallFile("127.0.0.1", std::to_string(port), "/f", "out.bin", "u",
                                                              password);
        });
        return result;
    }

    const ShortFtpWaits waits;
    const TempFolder work;
    const TempFolder root;
    Console console;

private:
    std::filesystem::path previous_;
};

TEST_F(FtpDownloadTest, FetchesTheFileOverTheControlConnectionsHost) {
    const std::string bytes = package(10000);
    root.write("f", bytes);
    FtpPeer peer(root.path(), "u", "p");
    peer.setPassiveHost("127.0.0.2");

    EXPECT_EQ(download(peer.port()), 0) << console.out;
    // Byte for byte although the package holds line feeds, which an ASCII-type transfer would change.
    ASSERT_NE(bytes.find('\n'), std::string::npos);
    EXPECT_EQ(sim::PeerProgram::readFile(work.path() + "/out.bin"), bytes);
    const std::vector<std::string> expected = {"USER u",  "PASS p", "TYPE I",  "SIZE /f",
                                               "PASV ",   "REST 0", "RETR /f", "QUIT "};
    EXPECT_TRUE(eventually([&] { return peer.controlLines().size() == expected.size(); }));
    EXPECT_EQ(peer.controlLines(), expected);
    ASSERT_TRUE(peer.dataLinkOpenAtLine());
    EXPECT_LE(*peer.dataLinkOpenAtLine(), 5u);

    long traced = 0;
    const std::regex block("Num:(\\d+)\n");
    for (auto match = std::sregex_iterator(console.out.begin(), console.out.end(), block); match != std::sregex_iterator();
         ++match) {
        traced += std::stol((*match)[1]);
    }
    EXPECT_EQ(traced, 10000);
}

// A failed transfer leaves no file of its own, and a file already at the destination as it was.
TEST_F(FtpDownloadTest, FailedTransfersAnswerMinusOneAndKeepTheFileThere) {
    root.write("f", package(10000));
    const struct {
        const char* name;
        FtpPeer::Variation variation;
        const char* printed;
    } cases[] = {
        {"RETR refused", FtpPeer::Variation::RefuseRetr, "@@@@Response: 550 cannot send /f"},
        {"fewer bytes than SIZE said", FtpPeer::Variation::ShortData, "@@@@Response: 426 transfer cut"},
        {"a pause longer than the transfer wait", FtpPeer::Variation::PauseData, "Num:"},
        {"every byte, then a failed final reply", FtpPeer::Variation::FailAfterData,
         "@@@@Response: 451 local error in processing"},
        {"TYPE I refused", FtpPeer::Variation::RefuseType, "@@@@ Set Binary Type error!!!"},
    };
    for (const bool fileThere : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fileThere ? ", a file at the destination" : ""));
            std::filesystem::remove(work.path() + "/out.bin");
            if (fileThere) {
                work.write("out.bin", "the good package");
            }
            FtpPeer peer(root.path(), "u", "p");
            peer.setVariation(c.variation, std::chrono::milliseconds(1000));
            EXPECT_EQ(download(peer.port()), -1) << console.out;
            EXPECT_NE(console.out.find(c.printed), std::string::npos) << console.out;
            if (fileThere) {
                EXPECT_EQ(sim::PeerProgram::readFile(work.path() + "/out.bin"), "the good package");
            } else {
                EXPECT_FALSE(std::filesystem::exists(work.path() + "/out.bin"));
            }
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work.path()), {}), fileThere ? 1 : 0);
        }
    }
}

// Without a size to compare with, only the server's close of the data link tells a whole transfer.
TEST_F(FtpDownloadTest, WithoutASizeAnswerOnlyAClosedDataLinkEndsTheTransferWell) {
    const std::string bytes = package(10000);
    root.write("f", bytes);
    const struct {
        const char* name;
        FtpPeer::Variation variation;
        int result;
    } cases[] = {
        {"the server closes the link", FtpPeer::Variation::None, 0},
        {"a pause longer than the transfer wait", FtpPeer::Variation::PauseData, -1},
        {"the server closes the link, then says the transfer failed", FtpPeer::Variation::FailAfterData, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FtpPeer peer(root.path(), "u", "p");
        peer.setSizeAnswered(false);
        peer.setVariation(c.variation, std::chrono::milliseconds(1000));
        EXPECT_EQ(download(peer.port()), c.result) << console.out;
        if (c.result == 0) {
            EXPECT_EQ(sim::PeerProgram::readFile(work.path() + "/out.bin"), bytes);
        }
    }
}

// A refusal that comes late is still the answer to PASS, and it ends the download there.
TEST_F(FtpDownloadTest, AWrongPasswordAnsweredLateEndsTheDownloadWithTheServersText) {
    root.write("f", package(10));
    FtpPeer peer(root.path(), "u", "p");
    peer.setRefusalDelay(std::chrono::milliseconds(1000));
    EXPECT_EQ(download(peer.port(), "wrong"), -1);
    EXPECT_NE(console.out.find("Response: 530 login incorrect\r\n"), std::string::npos) << console.out;
    EXPECT_EQ(console.out.find("@@@@ Create Data Link error!!!"), std::string::npos) << console.out;
    EXPECT_FALSE(std::filesystem::exists(work.path() + "/out.bin"));
    EXPECT_TRUE(eventually([&] { return peer.controlLines().size() == 3; }));
    EXPECT_EQ(peer.controlLines(), (std::vector<std::string>{"USER u", "PASS wrong", "QUIT "}));
}

TEST_F(FtpDownloadTest, PathsOutsideTheRootAreNotServed) {
    root.write("f", package(10));
    work.write("secret", "outside");
    FtpPeer peer(root.path(), "u", "p");
    int result = 0;
    captureConsole([&] {
        result = Skylift("127.0.0.1", "1").getInstallFile("127.0.0.1", std::to_string(peer.port()),
                                                          "/../" + std::filesystem::path(work.path()).filename().string() +
                                                              "/secret",
                                                          "out.bin", "u", "p");
    });
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(std::filesystem::exists(work.path() + "/out.bin"));
}

TEST_F(FtpDownloadTest, AnOverlongControlLineClosesTheConnection) {
    FtpPeer peer(root.path(), "u", "p");
    EXPECT_EQ(exchange(peer.port(), "USER " + std::string(FtpPeer::maxLineBytes, 'u') + "\r\n"), "220 ready\r\n");
    EXPECT_EQ(exchange(peer.port(), "USER u\r\n", std::chrono::milliseconds(200)), "220 ready\r\n331 password please\r\n");
    EXPECT_EQ(peer.controlLines(), std::vector<std::string>{"USER u"});
}

TEST_F(FtpDownloadTest, FtpSimServerServesItsRootAndHidesThePassword) {
    const std::string bytes = package(10000);
    root.write("f", bytes);
    const TempFolder secrets;
    PeerProcess server(FTP_SIM_SERVER, {"--listen", "127.0.0.1:0", "--root", root.path(), "--user", "u",
                                        "--password-file", secrets.write("password", "Kx9-secret\n")});
    EXPECT_EQ(server.firstLine(), "listening on 127.0.0.1:" + std::to_string(server.port()));

    EXPECT_EQ(download(server.port(), "Kx9-secret"), 0) << console.out;
    EXPECT_EQ(sim::PeerProgram::readFile(work.path() + "/out.bin"), bytes);
    EXPECT_EQ(console.out.find("Kx9-secret"), std::string::npos);
    EXPECT_EQ(console.err.find("Kx9-secret"), std::string::npos);

    EXPECT_EQ(server.stop(), 0);
    const std::string output = server.remainingOutput();
    EXPECT_NE(output.find("< RETR /f"), std::string::npos) << output;
    EXPECT_NE(output.find("< PASS ****"), std::string::npos) << output;
    EXPECT_EQ(output.find("Kx9-secret"), std::string::npos) << output;
}

}  // namespace
}  // namespace skylift::testing
