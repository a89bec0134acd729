// The FTP client's pieces: the command lines it builds, what it refuses before a PASS, the texts it
// reads from replies, its connects, and the reply wait it reads by.

#include "Console.h"
#include "FtpWaits.h"
#include "Loopback.h"

#include "skylift/CFTPManager.h"
#include "skylift/sim/FtpPeer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace skylift::testing {
namespace {

using sim::FtpPeer;

TEST(FtpClient, BuildsTheCommandLinesOfItsKinds) {
    const struct {
        int kind;
        std::string argument;
        std::string line;
    } cases[] = {
        {1001, "u", "USER u\r\n"},   {1006, "", "PASV \r\n"},     {1003, "", "QUIT \r\n"}, {1014, "/f", "SIZE /f\r\n"},
        {1015, "0", "REST 0\r\n"},   {1016, "/f", "RETR /f\r\n"}, {1000, "x", "x\r\n"},   {1030, "y", "y\r\n"},
        {1018, "/a", "APPE /a\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CFTPManager ftp;
        const Console console = captureConsole([&] { EXPECT_EQ(ftp.buildCommand(c.kind, c.argument), c.line); });
        EXPECT_EQ(ftp.getLastCommand(), c.line);
        EXPECT_EQ(ftp.getLastCommandKind(), c.kind);
        EXPECT_EQ(console.out, "parseCommand: " + c.line + "\n");
    }
}

TEST(FtpClient, ThePasswordNeverReachesTheTrace) {
    CFTPManager ftp;
    const Console console = captureConsole([&] { EXPECT_EQ(ftp.buildCommand(1002, "pw-17z"), "PASS pw-17z\r\n"); });
    EXPECT_EQ(console.out, "parseCommand: PASS \r\n\n");
    EXPECT_EQ(console.out.find("pw-17z"), std::string::npos);
}

TEST(FtpClient, KindsOutsideItsRangeBuildNothing) {
    for (const int kind : {999, 1031}) {
        SCOPED_TRACE(kind);
        CFTPManager ftp;
        captureConsole([&] { ftp.buildCommand(1014, "/f"); });
        const Console console = captureConsole([&] { EXPECT_EQ(ftp.buildCommand(kind, "x"), ""); });
        EXPECT_EQ(ftp.getLastCommand(), "SIZE /f\r\n");
        EXPECT_EQ(ftp.getLastCommandKind(), 1014);
        EXPECT_EQ(console.out, "");
    }
}

TEST(FtpClient, RefusesEveryOtherCommandBeforeAPass) {
    const ShortFtpWaits waits;
    const TempFolder root;
    FtpPeer peer(root.path(), "u", "p");
    const std::string address = "127.0.0.1:" + std::to_string(peer.port());
    captureConsole([&] {
        CFTPManager ftp;
        ASSERT_EQ(ftp.connectTo(address), 220);
        EXPECT_EQ(ftp.fileSize("/f"), -1);
        EXPECT_EQ(ftp.passiveMode(), "");
        EXPECT_EQ(ftp.sendUser("u"), 331);
        EXPECT_FALSE(ftp.isLoggedIn());
        // Its destructor's QUIT is refused as well.
    });
    // The peer serves one connection after another: a second greeting means the first one is over.
    captureConsole([&] { EXPECT_EQ(CFTPManager().connectTo(address), 220); });
    EXPECT_EQ(peer.controlLines(), std::vector<std::string>{"USER u"});
}

TEST(FtpClient, SplitsTextUntilAFieldWouldBeEmpty) {
    const struct {
        std::string text;
        std::vector<std::string> fields;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a,,b", {"a", ",b"}},
        {",a", {",a"}},
        {"abc", {"abc"}},
        {"a,", {"a", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> fields;
        EXPECT_EQ(CFTPManager::splitText(c.text, fields, ","), 0);
        EXPECT_EQ(fields, c.fields);
    }
}

TEST(FtpClient, ReadsThePassiveAddressWithoutDiallingIt) {
    const std::string reply = "227 Entering Passive Mode (192,0,2,5,1,2)\r\n";
    std::vector<std::string> fields;
    CFTPManager::splitText(CFTPManager::passiveFields(reply), fields, ",");
    int port = 0;
    std::string host;
    EXPECT_EQ(CFTPManager::parsePassiveAddress(fields, port, host), 0);
    EXPECT_EQ(host, "192.0.2.5");
    EXPECT_EQ(port, 258);

    fields.pop_back();
    port = 7;
    EXPECT_EQ(CFTPManager::parsePassiveAddress(fields, port, host), -1);
    EXPECT_EQ(port, 7);

    EXPECT_EQ(CFTPManager::passiveFields("227 =1,2,3"), "227 =1,2,3");
    EXPECT_EQ(CFTPManager::passiveFields("227 (1,2"), "1,2");
}

TEST(FtpClient, ReadsReplyCodesAndSizes) {
    EXPECT_EQ(CFTPManager::replyCode("220 ready"), 220);
    EXPECT_EQ(CFTPManager::replyCode("abc"), 0);
    EXPECT_EQ(CFTPManager::replyCode("22"), 0);
    EXPECT_EQ(CFTPManager::sizeFromReply("213 512"), 512);
    EXPECT_EQ(CFTPManager::sizeFromReply("550 No such file"), -1);
    EXPECT_EQ(CFTPManager::sizeFromReply("213"), 0);
    EXPECT_EQ(CFTPManager::sizeFromReply("213 -4"), -1);
    EXPECT_EQ(CFTPManager::sizeFromReply("213 3011774000\r\n"), 3011774000LL);
}

TEST(FtpClient, FindsTheEndOfAWholeReply) {
    const std::pair<std::string, std::size_t> cases[] = {
        {"220 ready\r\n", 11},
        {"220 ready", 0},
        {"220 ready\r\n331 next\r\n", 11},
        {"230-Welcome\r\n230-second\r\n230 done\r\n331 next\r\n", 35},
        {"230-Welcome\r\n 230 inside\r\n231 other\r\n230 done\r\n", 47},
        {"230-Welcome\r\n230-second\r\n", 0},
        {"230-Welcome\n230 done\n", 21},
        {"no code\r\n", 9},
        {"", 0},
    };
    for (const auto& [text, length] : cases) {
        EXPECT_EQ(CFTPManager::replyLength(text), length) << text;
    }
}

// Sizes past 2 GiB too: the file is sparse, so that it takes no room.
TEST(FtpClient, AsksTheServerForAFileSizeInBinaryType) {
    const ShortFtpWaits waits;
    const TempFolder root;
    root.write("f", std::string(512, 'x'));
    std::filesystem::resize_file(root.write("large", ""), 3011774000ULL);
    FtpPeer peer(root.path(), "u", "p");
    CFTPManager ftp;
    const Console console = captureConsole([&] {
        ftp.connectTo("127.0.0.1:" + std::to_string(peer.port()));
        ftp.sendUser("u");
        EXPECT_EQ(ftp.sendPassword("p"), 230);
        EXPECT_EQ(ftp.fileSize("/f"), -1) << "a server in ASCII type refuses SIZE";
        EXPECT_EQ(ftp.binaryType(), 200);
        EXPECT_EQ(ftp.fileSize("/f"), 512);
        EXPECT_EQ(ftp.fileSize("/large"), 3011774000LL);
        EXPECT_EQ(ftp.fileSize("/none"), -1);
    });
    EXPECT_NE(console.out.find("strData: 512"), std::string::npos) << console.out;
    EXPECT_NE(console.out.find("parseCommand: TYPE I\r\n"), std::string::npos) << console.out;
}

TEST(FtpClient, ConnectsToDottedLoopbackAddressesOnly) {
    const ShortFtpWaits waits;
    {
        CFTPManager ftp;
        const Console console = captureConsole([&] { ftp.connectTo("127.0.0.1"); });
        EXPECT_EQ(ftp.getServerHost(), "127.0.0.1");
        EXPECT_EQ(ftp.getServerPort(), 21);
        EXPECT_NE(console.out.find("IP: 127.0.0.1 port: 21\n"), std::string::npos) << console.out;
    }
    {
        const TempFolder root;
        FtpPeer peer(root.path(), "u", "p");
        CFTPManager ftp;
        const Console console = captureConsole([&] {
            EXPECT_EQ(ftp.connectTo("127.0.0.1:" + std::to_string(peer.port())), 220);
        });
        EXPECT_EQ(ftp.getServerPort(), peer.port());
        EXPECT_NE(console.out.find("@@@@Response: 220 ready\r\n"), std::string::npos) << console.out;
    }
    {
        CFTPManager ftp;
        const Console console = captureConsole([&] { EXPECT_EQ(ftp.connectTo(":990"), -1); });
        EXPECT_EQ(ftp.getServerHost(), ":990");
        EXPECT_EQ(ftp.getServerPort(), 21);
        EXPECT_EQ(console.err, "cannot connect server!!\n");
    }
    {
        const sim::LoopbackListener listener("127.0.0.1", 0);
        const sim::StopSignal stop;
        CFTPManager ftp;
        const Console console = captureConsole([&] {
            EXPECT_EQ(ftp.connectTo("localhost:" + std::to_string(listener.port())), -1);
        });
        EXPECT_FALSE(listener.accept(stop, std::chrono::milliseconds(0)));
        EXPECT_EQ(console.err, "cannot connect server!!\n");
    }
}

TEST(FtpClient, ARefusedConnectFailsAtOnce) {
    const ClosedPort closed;
    CFTPManager ftp;
    const auto start = std::chrono::steady_clock::now();
    const Console console = captureConsole([&] {
        EXPECT_EQ(ftp.connectTo("127.0.0.1:" + std::to_string(closed.port())), -1);
        EXPECT_EQ(ftp.sendUser("u"), -1);
    });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(console.err, "cannot connect server!!\n");
}

TEST(FtpClient, ReadsDataUntilTheServerGoesQuietOrCloses) {
    const ShortFtpWaits waits;
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    sim::Descriptor server(pair[0]);
    const sim::Descriptor client(pair[1]);
    CFTPManager ftp;
    char buffer[16];
    ::send(server.get(), "block", 5, MSG_NOSIGNAL);
    EXPECT_EQ(ftp.readData(client.get(), buffer, sizeof buffer), 5);
    EXPECT_EQ(std::string(buffer, 5), "block");
    EXPECT_EQ(ftp.readData(client.get(), buffer, sizeof buffer), 0);
    server = sim::Descriptor();
    EXPECT_EQ(ftp.readData(client.get(), buffer, sizeof buffer), -2);
}

// A reply ends where its lines say, not where the server pauses: a pause inside a reply, or a reply
// late by more than the client once waited for silence, stays with its command.
TEST(FtpClient, ReadsOneWholeReplyAtATimeWhateverThePauses) {
    const ShortFtpWaits waits;
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const sim::Descriptor server(pair[0]);
    const sim::Descriptor client(pair[1]);
    const auto send = [&](const std::string& text) { ::send(server.get(), text.data(), text.size(), MSG_NOSIGNAL); };
    CFTPManager ftp;

    std::thread writer([&] {
        send("220 first ");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        send("part\r\n");
    });
    EXPECT_EQ(ftp.readReply(client.get()), "220 first part\r\n");
    writer.join();

    send("230-Welcome\r\n230-second\r\n230 done\r\n331 next\r\n350 ");
    EXPECT_EQ(ftp.readReply(client.get()), "230-Welcome\r\n230-second\r\n230 done\r\n");
    EXPECT_EQ(ftp.readReply(client.get()), "331 next\r\n");
    send("restart\r\n");
    EXPECT_EQ(ftp.readReply(client.get()), "350 restart\r\n");
    EXPECT_EQ(ftp.readReply(-1), "");
}

TEST(FtpClient, AReplyThatDoesNotComeEndsWithTheReplyWait) {
    CFTPManager::Waits waits = CFTPManager::waits();
    const CFTPManager::Waits saved = waits;
    waits.reply = std::chrono::milliseconds(300);
    CFTPManager::setWaits(waits);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const sim::Descriptor server(pair[0]);
    const sim::Descriptor client(pair[1]);
    ::send(server.get(), "421 cut", 7, MSG_NOSIGNAL);
    CFTPManager ftp;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ftp.readReply(client.get()), "421 cut");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    CFTPManager::setWaits(saved);
}

}  // namespace
}  // namespace skylift::testing
