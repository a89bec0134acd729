// The bond-list download against servers no one here wrote: Debian's nginx, from a configuration of
// the test's own for each way it answers, and Python's http.server for an answer cut short.

#include "BondsFixture.h"
#include "tests/servers/DebianServer.h"

#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/ProgramRun.h"
#include <marlet/sim/Universe.h>

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using varselex::servers::DebianServer;

constexpr const char* kPath = "/new/bond/queryBondList";

// nginx serving the bond list from www/ with the case's directives for the list's path.
std::unique_ptr<DebianServer> Nginx(const std::string& body, const std::string& directives)
{
    return varselex::servers::Nginx("root {folder}/www;\n    location = " + std::string(kPath) + " { " + directives + " }",
                                    [body](const fs::path& folder) {
                                        fs::create_directories(folder / "www" / "new" / "bond");
                                        WriteFile(folder / "www" / "new" / "bond" / "queryBondList", body);
                                        WriteFile(folder / "www" / "bonds.json", body);
                                    });
}

// Python's http.server that sends the head of the whole body and then only its first half.
std::unique_ptr<DebianServer> CuttingServer(const std::string& body)
{
    return std::make_unique<DebianServer>(
        "http.server",
        [](const fs::path& folder, int port) {
            return std::vector<std::string>{DebianServer::Python().string(), (DebianServer::Scripts() / "http-server.py").string(),
                                            "--port", std::to_string(port), "--body", (folder / "body").string()};
        },
        [body](const fs::path& folder, int) { WriteFile(folder / "body", body); });
}

class BondsRealServerTest : public BondsTest {
protected:
    void TearDown() override
    {
        BondTable::SetTimeout(std::chrono::seconds(5));
        BondsTest::TearDown();
    }

    // Downloads from the server: what the download wrote on standard error, the log lines beside it.
    std::string DownloadFrom(const DebianServer& server)
    {
        BondTable::SetServiceHost("127.0.0.1:" + std::to_string(server.Port()));
        ::testing::internal::CaptureStderr();
        BondTable::Download();
        return ::testing::internal::GetCapturedStderr();
    }

    const std::string bonds_ = BondListPeer::BondList(tolm::sim::Universe(1));
    LogCapture log_;
};

TEST_F(BondsRealServerTest, AWholeListOf200BecomesTheTableAndTheFile)
{
    const std::pair<const char*, std::string> cases[] = {
        {"with Content-Length", ""},
        // The sub filter drops the length, so that nginx sends the body in chunks.
        {"chunked", "sub_filter_types *; sub_filter '@@none@@' '';"},
    };
    for (const auto& [name, directives] : cases) {
        SCOPED_TRACE(name);
        WriteFile(BondFile(), kOldList);
        const std::unique_ptr<DebianServer> nginx = Nginx(bonds_, directives);
        ASSERT_TRUE(nginx->Up());
        EXPECT_EQ(DownloadFrom(*nginx), "");
        EXPECT_FALSE(BondTable::Empty());
        EXPECT_EQ(ReadFile(BondFile()), bonds_);
    }
}

// A failed download keeps the old file and says why, on standard error as the transfer's own errors
// and in the program's log, so that no failure reads as an empty list.
TEST_F(BondsRealServerTest, AnyOtherAnswerKeepsTheOldFileAndSaysWhy)
{
    BondTable::SetTimeout(std::chrono::milliseconds(1000));
    const struct {
        const char* name;
        std::string directives;
        std::string said;
    } cases[] = {
        {"a slow server past the time-out", "limit_rate 100;", "curl_easy_perform() failed: Timeout was reached"},
        {"301", "return 301 /elsewhere;", "HTTP status 301"},
        {"404", "root /nonexistent;", "HTTP status 404"},
        {"500 with a bond array as its body", "error_page 500 /bonds.json; return 500;", "HTTP status 500"},
        {"a gzip body that was not asked for", "gzip_static always;", "no bond list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(BondFile(), kOldList);
        log_.Clear();
        const std::unique_ptr<DebianServer> nginx = Nginx(bonds_, c.directives);
        ASSERT_TRUE(nginx->Up());
        if (c.directives.starts_with("gzip_static")) {
            const fs::path list = nginx->Folder() / "www" / "new" / "bond" / "queryBondList";
            ASSERT_EQ(RunProgram("/usr/bin/gzip", {"-k", "-n", list.string()}, nginx->Folder()).code, 0);
        }
        const std::string errors = DownloadFrom(*nginx);
        EXPECT_THAT(errors, HasSubstr(c.said));
        EXPECT_THAT(log_.Find(c.said), ::testing::SizeIs(1)) << errors;
        EXPECT_TRUE(BondTable::Empty());
        EXPECT_EQ(ReadFile(BondFile()), kOldList);
    }
}

TEST_F(BondsRealServerTest, ABodyCutShortKeepsTheOldFile)
{
    const std::unique_ptr<DebianServer> server = CuttingServer(bonds_);
    ASSERT_TRUE(server->Up());
    const std::string errors = DownloadFrom(*server);
    EXPECT_THAT(errors, HasSubstr("curl_easy_perform() failed: Transferred a partial file"));
    EXPECT_THAT(log_.Find("Transferred a partial file"), ::testing::SizeIs(1));
    EXPECT_TRUE(BondTable::Empty());
    EXPECT_EQ(ReadFile(BondFile()), kOldList);
}

}  // namespace
}  // namespace norvane::tessel::test
