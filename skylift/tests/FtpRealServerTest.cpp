// Skylift's FTP download against Debian's pyftpdlib, a server no one here wrote: its default ASCII
// type, its final replies, its late refusals and a server killed in the middle of a transfer.

#include "Console.h"
#include "FtpWaits.h"
#include "Loopback.h"

#include "skylift/Skylift.h"
#include "skylift/sim/PeerProgram.h"
#include "tests/servers/DebianServer.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace skylift::testing {
namespace {

namespace fs = std::filesystem;
using varselex::servers::DebianServer;

constexpr const char* kUser = "varselex";
constexpr const char* kPassword = "Rk7-ftp-secret";
constexpr std::size_t kPackageBytes = 300000;
// A throttled transfer that the server's own kill cuts a third of the way.
constexpr const char* kRate = "400000";
constexpr const char* kKillAfter = "100000";

std::string randomBytes(std::size_t size) {
    std::mt19937 generator(70);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xff);
    }
    return bytes;
}

std::string sha256(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        static constexpr char digits[] = "0123456789abcdef";
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 0x0f];
    }
    return hex;
}

// pyftpdlib on a root of its own with one account, with the script's options for its ways.
std::unique_ptr<DebianServer> pyftpdlib(const std::vector<std::string>& options) {
    return std::make_unique<DebianServer>(
        "pyftpdlib",
        [options](const fs::path& folder, int port) {
            std::vector<std::string> words = {DebianServer::Python().string(),
                                              (DebianServer::Scripts() / "ftp-server.py").string(),
                                              "--port", std::to_string(port), "--root", (folder / "root").string(),
                                              "--user", kUser, "--password-file", (folder / "password").string()};
            words.insert(words.end(), options.begin(), options.end());
            return words;
        },
        [](const fs::path& folder, int) {
            fs::create_directories(folder / "root");
            std::ofstream(folder / "password") << kPassword << "\n";
        });
}

// What a download left behind it.
struct Outcome {
    int result = 1;
    Console console;
    // The destination's bytes, or nothing when there is no file.
    std::optional<std::string> file;
    // Every other entry of the destination's folder.
    std::vector<std::string> others;
};

// One download case: the server's options, the remote file, what stood at the destination before, and
// what the client must answer and leave.
struct Case {
    // The case with the changes made to the plain one: the default account, a random package.
    Case(const char* caseName, const std::function<void(Case&)>& change = {}) : name(caseName) {
        if (change) {
            change(*this);
        }
    }

    const char* name;
    std::vector<std::string> options;
    std::string remoteName = "package.zip";
    std::optional<std::string> remote = randomBytes(kPackageBytes);
    std::optional<std::string> before;
    std::string password = kPassword;
    int result = 0;
    // The bytes at the destination afterwards: the remote file's on success, else what stood before.
    std::optional<std::string> after() const { return result == 0 ? remote : before; }
    // A text the trace must hold, and one it must not.
    std::string printed;
    std::string notPrinted;
};

class FtpRealServerTest : public ::testing::Test {
protected:
    FtpRealServerTest() : previous_(fs::current_path()) { fs::current_path(work_.path()); }
    ~FtpRealServerTest() override { fs::current_path(previous_); }

    Outcome download(const DebianServer& server, const Case& c) {
        const fs::path destination = fs::path(work_.path()) / "out.bin";
        fs::remove(destination);
        if (c.before) {
            std::ofstream(destination, std::ios::binary) << *c.before;
        }
        Outcome outcome;
        outcome.console = captureConsole([&] {
            outcome.result = Skylift("127.0.0.1", "1").getInstallFile("127.0.0.1", std::to_string(server.Port()),
                                                                      "/" + c.remoteName, "out.bin", kUser, c.password);
        });
        if (fs::exists(destination)) {
            outcome.file = sim::PeerProgram::readFile(destination.string());
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(work_.path())) {
            if (entry.path() != destination) {
                outcome.others.push_back(entry.path().filename().string());
            }
        }
        return outcome;
    }

    void check(const Case& c) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<DebianServer> server = pyftpdlib(c.options);
        ASSERT_TRUE(server->Up());
        if (c.remote) {
            std::ofstream(server->Folder() / "root" / c.remoteName, std::ios::binary) << *c.remote;
        }
        const Outcome outcome = download(*server, c);
        const std::string trace = outcome.console.out + outcome.console.err;
        EXPECT_EQ(outcome.result, c.result) << trace;
        const std::optional<std::string> expected = c.after();
        EXPECT_EQ(outcome.file.has_value(), expected.has_value());
        if (outcome.file && expected) {
            EXPECT_EQ(outcome.file->size(), expected->size());
            EXPECT_EQ(sha256(*outcome.file), sha256(*expected));
        }
        EXPECT_TRUE(outcome.others.empty()) << "left beside it: " << outcome.others.front();
        EXPECT_EQ(trace.find(kPassword), std::string::npos) << trace;
        if (!c.printed.empty()) {
            EXPECT_NE(trace.find(c.printed), std::string::npos) << trace;
        }
        if (!c.notPrinted.empty()) {
            EXPECT_EQ(trace.find(c.notPrinted), std::string::npos) << trace;
        }
    }

    const ShortFtpWaits waits_;
    const TempFolder work_;

private:
    fs::path previous_;
};

TEST_F(FtpRealServerTest, WholeFilesArriveByteForByte) {
    const Case cases[] = {
        {"random bytes, the server in its default ASCII type"},
        {"random bytes, the server in binary type", [](Case& c) { c.options = {"--binary"}; }},
        {"an empty file", [](Case& c) { c.remote = std::string(); }},
        {"a name with spaces", [](Case& c) { c.remoteName = "my package 1.zip"; }},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

TEST_F(FtpRealServerTest, AServerKilledMidTransferLeavesNoFileAndKeepsAGoodOne) {
    const std::vector<std::string> killed = {"--binary", "--rate", kRate, "--kill-after", kKillAfter};
    std::vector<std::string> killedWithoutSize = killed;
    killedWithoutSize.push_back("--no-size");
    const Case cases[] = {
        {"killed, with SIZE", [&](Case& c) { c.options = killed; c.result = -1; }},
        {"killed, without SIZE", [&](Case& c) { c.options = killedWithoutSize; c.result = -1; }},
        {"killed, a good file at the destination", [&](Case& c) {
             c.options = killedWithoutSize;
             c.before = randomBytes(1000);
             c.result = -1;
         }},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

TEST_F(FtpRealServerTest, RefusalsEndTheDownloadWithTheServersText) {
    const Case cases[] = {
        {"a wrong password answered after 3 s", [](Case& c) {
             c.password = "wrong";
             c.result = -1;
             c.printed = "530 Authentication failed";
             c.notPrinted = "@@@@ Create Data Link error!!!";
         }},
        {"a missing file, a good file at the destination", [](Case& c) {
             c.remoteName = "none.zip";
             c.remote.reset();
             c.before = randomBytes(1000);
             c.result = -1;
             c.printed = "550 ";
         }},
        {"a passive port that refuses", [](Case& c) {
             c.options = {"--refuse-passive"};
             c.result = -1;
             c.printed = "@@@@ Create Data Link error!!!";
         }},
    };
    for (const Case& c : cases) {
        check(c);
    }
}

}  // namespace
}  // namespace skylift::testing
