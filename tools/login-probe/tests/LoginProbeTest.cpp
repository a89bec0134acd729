// login-probe as its own process in a program folder whose usercfg.ini names a simulated login
// server of the test: the test reads the picture's code from the server and types it, then the
// password, as a user would.

#include "tesselcore/testsupport/ProgramRun.h"

#include <wirro/sim/DornSimServer.h>

#include "Sha1Hex.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kestu::testing::sha1Hex;
using kestu::testing::TempFolder;
using norvane::tessel::test::RunningProgram;

class LoginProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wirro::sim::DornSimOptions options;
        options.usersFile = folder_.write("server/users.ini", "[users]\nu1 = " + sha1Hex(kPassword) + "\n");
        server_ = std::make_unique<wirro::sim::DornSimServer>(options);
        folder_.write("program/Resources/config/usercfg.ini", "[Global]\nserverIP=" + server_->address() + "\n");
    }

    void Run(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> words{LOGIN_PROBE};
        words.insert(words.end(), arguments.begin(), arguments.end());
        probe_ = std::make_unique<RunningProgram>(words, folder_.path() / "probe-errors.txt", folder_.path() / "program");
        ASSERT_TRUE(probe_->Started());
    }

    // Runs the probe up to its picture line, which it returns.
    std::optional<std::string> StartProbe(const std::string& user)
    {
        Run({"--user", user, "--picture", picturePath()});
        return probe_ ? probe_->WaitForLine("picture ", 40s) : std::nullopt;
    }

    // Reads the rest of its output; its exit code.
    int Finish()
    {
        while (probe_->WaitForLine("", 40s)) {
        }
        return probe_->Wait();
    }

    // Types a line as the user would.
    void Type(const std::string& line) { ASSERT_TRUE(probe_->Type(line)); }

    std::string picturePath() const { return (folder_.path() / "picture.png").string(); }

    static constexpr const char* kPassword = "probe-pass-77";

    TempFolder folder_;
    std::unique_ptr<wirro::sim::DornSimServer> server_;
    std::unique_ptr<RunningProgram> probe_;
};

TEST_F(LoginProbeTest, LogsInWithTheCodeReadOffThePicture)
{
    const std::optional<std::string> pictureLine = StartProbe("u1");
    ASSERT_TRUE(pictureLine) << "no picture line";
    const std::string picture = TempFolder::read(picturePath());
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(*pictureLine, "picture " + std::to_string(picture.size()) + " bytes");
    EXPECT_EQ(picture.substr(0, 4), "\x89PNG");

    Type(server_->currentPinCode());
    Type(kPassword);
    EXPECT_EQ(Finish(), 0);

    std::vector<std::string> lines = probe_->Lines();
    ASSERT_EQ(lines.size(), 6u) << ::testing::PrintToString(lines);
    // The picture's reply may come before the status that announced the request.
    std::sort(lines.begin(), lines.begin() + 2);
    EXPECT_EQ(lines, (std::vector<std::string>{"3 Request PinData", "3 Request PinData success", *pictureLine,
                                               "2 连接中", "4 登录中", "12 u1 登录成功,L2"}));
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
        EXPECT_EQ(line.find(sha1Hex(kPassword)), std::string::npos) << line;
    }
}

TEST_F(LoginProbeTest, AWrongPasswordEndsWithOne)
{
    ASSERT_TRUE(StartProbe("u1"));
    Type(server_->currentPinCode());
    Type("not-the-password");
    EXPECT_EQ(Finish(), 1);
    const std::vector<std::string>& lines = probe_->Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "16 密码错误");
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("not-the-password"), std::string::npos) << line;
        EXPECT_EQ(line.find(sha1Hex("not-the-password")), std::string::npos) << line;
    }
}

TEST_F(LoginProbeTest, RefusesMissingOptions)
{
    Run({"--user", "u1"});
    EXPECT_EQ(Finish(), 2);
}

}  // namespace
