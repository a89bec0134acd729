// update-probe and upwell-sim-server as processes of their own in a temporary current directory: a
// check and download that land the package, and a check against a closed port.

#include "Loopback.h"
#include "PeerProcess.h"

#include "skylift/sim/UpWellPeer.h"
#include "tesselcore/testsupport/ProgramRun.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

// Runs each test in a temporary current directory.
class UpdateProbeTest : public ::testing::Test {
protected:
    // The initializer saves the old directory before the body changes it; folder_ is already
    // constructed by then.
    UpdateProbeTest() : previous_(std::filesystem::current_path()) { std::filesystem::current_path(folder_.Path()); }
    // The body runs before the members are destroyed, so the process has left the folder by the
    // time folder_ goes.
    ~UpdateProbeTest() override { std::filesystem::current_path(previous_); }

    // Checks for version 1.0 as a fixed user and client; extra goes after these arguments, so a
    // test adds only its own flags, such as --download.
    ProgramOutcome Probe(std::uint16_t port, const std::vector<std::string>& extra)
    {
        std::vector<std::string> arguments{"--server", "127.0.0.1:" + std::to_string(port), "--user", "u-7",
                                           "--client", "VarselEX", "--version", "1.0", "--dir", "/update/",
                                           "--file", "package.zip"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return RunProgram(UPDATE_PROBE, arguments, folder_.Path());
    }

    TempFolder folder_;
    std::filesystem::path previous_;
};

// Splits at newlines and drops them: "a\nb\n" gives two lines with no empty one at the end, and
// empty output gives no lines.
std::vector<std::string> Lines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST_F(UpdateProbeTest, ChecksAndDownloadsFromTheSimulatedService)
{
    std::string package(100000, '\0');
    // The bytes repeat every 253, which does not divide the chunk size of 10000: byte 0 is 0 but
    // byte 10000 is 172, so pieces of that length put in the wrong order would change the content.
    for (std::size_t i = 0; i < package.size(); ++i) {
        package[i] = static_cast<char>(i * 7 % 253);
    }
    WriteFile(folder_.Path() / "served.zip", package);
    // Port 0 lets the system pick a free port, so the probe has to be given server.port().
    skylift::testing::PeerProcess server(UPWELL_SIM_SERVER, {"--listen", "127.0.0.1:0", "--version", "2.0", "--chunk",
                                                             "10000", "--package", "served.zip"});
    const ProgramOutcome run = Probe(server.port(), {"--download"});
    EXPECT_EQ(run.code, 0) << run.output << run.errors;
    const std::vector<std::string> lines = Lines(run.output);
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty()) << run.errors;
    EXPECT_EQ(lines.front(), "0 0001 2.0 0 QxUpdate get update version info: 0001");
    // The outcome carries the size the progress timer had reported by then.
    const std::string verified = " Zip file MD5 passed.MD5 vaule:" + skylift::sim::UpWellPeer::md5Hex(package);
    // Only the start and end are compared, leaving the size between them free; exactly one line
    // may match.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) {
                                return line.starts_with("99 0001 2.0 ") && line.ends_with(verified);
                            }),
              1)
        << run.output;
    // Each progress line replaces the one before, so the last remains; with none it stays empty
    // and the comparison below fails.
    std::string lastProgress;
    for (const std::string& line : lines) {
        if (line.starts_with("4 ")) {
            lastProgress = line;
        }
    }
    EXPECT_EQ(lastProgress, "4 0001 2.0 100000 ") << run.output;
    EXPECT_EQ(ReadFile(folder_.Path() / "update" / "package.zip"), package);
    EXPECT_EQ(server.stop(), 0);
}

TEST_F(UpdateProbeTest, AClosedPortEndsTheCheckWithOne)
{
    const skylift::testing::ClosedPort closed;
    const ProgramOutcome run = Probe(closed.port(), {"--download"});
    EXPECT_EQ(run.code, 1) << run.errors;
    // The version field is empty here, hence the two spaces; comparing the whole output also rules
    // out any further line.
    EXPECT_EQ(run.output, "3 0000  0 QxUpdate get update version info: 0000\n");
    // Even with --download given, a failed check must not create the target directory.
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "update"));
}

}  // namespace
}  // namespace norvane::tessel::test
