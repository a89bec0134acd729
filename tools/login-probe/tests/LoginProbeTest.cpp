// login-probe as its own process in a program folder whose usercfg.ini names a simulated login
// server of the test: the test reads the picture's code from the server and types it, then the
// password, as a user would.

#include <wirro/sim/DornSimServer.h>

#include "Sha1Hex.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using kestu::testing::sha1Hex;
using kestu::testing::TempFolder;

// The probe run in a folder, its standard input and output on pipes.
class ProbeProcess {
public:
    ProbeProcess(const std::filesystem::path& folder, const std::vector<std::string>& arguments)
    {
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) {
            throw std::runtime_error("no pipes");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        std::vector<std::string> words = {LOGIN_PROBE};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, LOGIN_PROBE, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        input_ = input[1];
        output_ = output[0];
        if (spawned != 0) {
            pid_ = -1;
            throw std::runtime_error("login-probe did not start");
        }
    }

    ~ProbeProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(input_);
        close(output_);
    }

    void Type(const std::string& line)
    {
        const std::string bytes = line + "\n";
        ASSERT_EQ(write(input_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // The next line of its output; nothing when it ends or prints nothing in time.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = 40s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const std::size_t end = pending_.find('\n');
            if (end != std::string::npos) {
                std::string line = pending_.substr(0, end);
                pending_.erase(0, end + 1);
                output_lines_.push_back(line);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready{output_, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            char buffer[4096];
            const ssize_t got = read(output_, buffer, sizeof buffer);
            if (got <= 0) {
                return std::nullopt;
            }
            pending_.append(buffer, static_cast<std::size_t>(got));
        }
    }

    // Reads the rest of its output and waits for it to end; its exit code, -1 when it did not exit.
    int Finish()
    {
        while (ReadLine()) {
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Every line it printed so far.
    const std::vector<std::string>& Output() const { return output_lines_; }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
    std::vector<std::string> output_lines_;
};

class LoginProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        wirro::sim::DornSimOptions options;
        options.usersFile = folder_.write("server/users.ini", "[users]\nu1 = " + sha1Hex(kPassword) + "\n");
        server_ = std::make_unique<wirro::sim::DornSimServer>(options);
        folder_.write("program/Resources/config/usercfg.ini", "[Global]\nserverIP=" + server_->address() + "\n");
    }

    // Runs the probe up to its picture line, which it returns.
    std::optional<std::string> StartProbe(const std::string& user)
    {
        probe_ = std::make_unique<ProbeProcess>(folder_.path() / "program",
                                                std::vector<std::string>{"--user", user, "--picture", picturePath()});
        while (const std::optional<std::string> line = probe_->ReadLine()) {
            if (line->rfind("picture ", 0) == 0) {
                return line;
            }
        }
        return std::nullopt;
    }

    std::string picturePath() const { return (folder_.path() / "picture.png").string(); }

    static constexpr const char* kPassword = "probe-pass-77";

    TempFolder folder_;
    std::unique_ptr<wirro::sim::DornSimServer> server_;
    std::unique_ptr<ProbeProcess> probe_;
};

TEST_F(LoginProbeTest, LogsInWithTheCodeReadOffThePicture)
{
    const std::optional<std::string> pictureLine = StartProbe("u1");
    ASSERT_TRUE(pictureLine) << "no picture line";
    const std::string picture = TempFolder::read(picturePath());
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(*pictureLine, "picture " + std::to_string(picture.size()) + " bytes");
    EXPECT_EQ(picture.substr(0, 4), "\x89PNG");

    probe_->Type(server_->currentPinCode());
    probe_->Type(kPassword);
    EXPECT_EQ(probe_->Finish(), 0);

    std::vector<std::string> lines = probe_->Output();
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
    probe_->Type(server_->currentPinCode());
    probe_->Type("not-the-password");
    EXPECT_EQ(probe_->Finish(), 1);
    const std::vector<std::string>& lines = probe_->Output();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "16 密码错误");
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("not-the-password"), std::string::npos) << line;
        EXPECT_EQ(line.find(sha1Hex("not-the-password")), std::string::npos) << line;
    }
}

TEST_F(LoginProbeTest, RefusesMissingOptions)
{
    probe_ = std::make_unique<ProbeProcess>(folder_.path() / "program", std::vector<std::string>{"--user", "u1"});
    EXPECT_EQ(probe_->Finish(), 2);
}

}  // namespace
