#include "DataServiceTestSupport.h"
#include "FileEncrypterTestSupport.h"
#include "LocalStorageKillWriter.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/LocalStorageFormat.h"
#include "hearthkit/hearthkit.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>

extern char** environ;

namespace backendthird::test {

namespace {

namespace fs = std::filesystem;
using norvane::tessel::dataservice::DecodeLocalStorage;
using norvane::tessel::dataservice::StorageMap;
using Clock = std::chrono::steady_clock;

// The writer as a child process, its standard output read line by line.
class Writer {
public:
    Writer(const fs::path& folder, long round)
    {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        const std::string program = LOCAL_STORAGE_WRITER;
        const std::string folderText = folder.string();
        const std::string roundText = std::to_string(round);
        char* arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(folderText.c_str()),
                             const_cast<char*>(roundText.c_str()), nullptr};
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, arguments, environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        output_ = pipeEnds[0];
    }
    ~Writer()
    {
        Kill();
        if (output_ >= 0) {
            ::close(output_);
        }
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool Started() const { return pid_ > 0 && output_ >= 0; }

    // The next whole line, waiting at most until the deadline; nothing at the end of the output.
    std::optional<std::string> Line(Clock::time_point deadline)
    {
        for (;;) {
            if (const std::size_t end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            // A deadline already past still takes what the pipe holds: the lines of a killed writer are
            // read with the deadline "now", which a slow machine has passed by the time it gets here.
            const auto left = std::max(std::chrono::milliseconds(0),
                                       std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
            pollfd wait{output_, POLLIN, 0};
            if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            char chunk[4096];
            const ssize_t count = ::read(output_, chunk, sizeof chunk);
            if (count <= 0) {
                return std::nullopt;
            }
            buffer_.append(chunk, static_cast<std::size_t>(count));
        }
    }

    // Kills the child and answers whether the kill ended it.
    bool Kill()
    {
        if (pid_ <= 0) {
            return false;
        }
        ::kill(pid_, SIGKILL);
        int status = 0;
        const bool killed = ::waitpid(pid_, &status, 0) == pid_ && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        pid_ = -1;
        return killed;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::string buffer_;
};

// The round whose values a local-storage file holds, with the reason when it is not one whole round.
std::optional<long> RoundOf(const std::string& bytes, std::string& problem)
{
    StorageMap pairs;
    if (DecodeLocalStorage(bytes, pairs) != bytes.size()) {
        problem = "the file has a broken entry";
        return std::nullopt;
    }
    const auto first = pairs.find(KillWriterKey(0));
    if (pairs.size() != kKillWriterKeys || first == pairs.end()) {
        problem = "the file holds " + std::to_string(pairs.size()) + " keys";
        return std::nullopt;
    }
    const long round = std::stol(first->second);
    for (int key = 0; key < kKillWriterKeys; ++key) {
        const auto found = pairs.find(KillWriterKey(key));
        if (found == pairs.end() || found->second != KillWriterValue(key, round)) {
            problem = "key " + std::to_string(key) + " is not of round " + std::to_string(round);
            return std::nullopt;
        }
    }
    return round;
}

class LocalStorageKillTest : public norvane::tessel::dataservice::test::DataServiceTest {
protected:
    void SetUp() override
    {
        DataServiceTest::SetUp();
        hearthkit::SetHomePath(base_.Path());
        fs::create_directories(Resources());
    }
    void TearDown() override
    {
        hearthkit::SetHomePath({});
        DataServiceTest::TearDown();
    }
    fs::path Resources() const { return base_.Path() / "Resources"; }
};

TEST_F(LocalStorageKillTest, EveryKillLeavesTheOldOrTheNewRoundWholeAndEncrypted)
{
    ASSERT_NE(service_, nullptr);
    const fs::path plain = Resources() / "local-storage";
    const fs::path encrypted = Resources() / "local-storage-gen";
    // Round 0, encrypted at rest, as a program that ended cleanly leaves it.
    StorageMap initial;
    for (int key = 0; key < kKillWriterKeys; ++key) {
        initial.emplace(KillWriterKey(key), KillWriterValue(key, 0));
    }
    WriteFile(plain, norvane::tessel::dataservice::EncodeLocalStorage(initial));
    FileEncryptHelper::GetInstance()->EncryptFile(plain.string(), encrypted.string());
    const fs::path config = Resources() / "config";
    fs::create_directories(config);
    WriteFile(config / "config.json", KillWriterConfig());
    FileEncryptHelper::GetInstance()->EncryptFile((config / "config.json").string(), (config / "configen.json").string());
    const auto configFragments = [&config] {
        int fragments = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(config)) {
            const std::string name = entry.path().filename().string();
            fragments += name.starts_with("config.json.") && name.ends_with(".tmp") ? 1 : 0;
        }
        return fragments;
    };

    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Each kill lets up to two rounds pass, then falls at a random moment of the next rounds.
    std::uniform_int_distribution<int> wholeRounds(0, 2);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    long stored = 0;
    int midRound = 0;
    int midConfig = 0;
    for (int kill = 0; kill < 100; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        Writer writer(base_.Path(), stored + 1);
        ASSERT_TRUE(writer.Started());
        ASSERT_EQ(writer.Line(Clock::now() + std::chrono::seconds(20)), "ready");
        long done = stored;
        for (int round = wholeRounds(random); round > 0; --round) {
            const std::optional<std::string> line = writer.Line(Clock::now() + std::chrono::seconds(20));
            ASSERT_TRUE(line);
            done = std::stol(*line);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        ASSERT_TRUE(writer.Kill());
        while (const std::optional<std::string> line = writer.Line(Clock::now())) {
            done = std::stol(*line);
        }

        midConfig += configFragments() > 0 ? 1 : 0;

        // The next start reads the plain file a kill left, else the encrypted one.
        std::string problem;
        const std::optional<std::string> decrypted = Decrypted(encrypted);
        ASSERT_TRUE(decrypted) << "local-storage-gen does not decrypt";
        const std::optional<long> atRest = RoundOf(*decrypted, problem);
        ASSERT_TRUE(atRest) << "local-storage-gen: " << problem;
        std::optional<long> next = atRest;
        if (fs::exists(plain)) {
            ++midRound;
            next = RoundOf(ReadFile(plain), problem);
            ASSERT_TRUE(next) << "local-storage: " << problem;
            EXPECT_GE(*next, *atRest);
        }
        ASSERT_TRUE(*next == done || *next == done + 1) << "round " << *next << " after round " << done << " was flushed";
        stored = *next;
    }
    // Some kills fell while the storage lay in clear, some while the configuration was being decrypted,
    // and the rounds went on across the kills.
    EXPECT_GT(midRound, 0);
    EXPECT_GT(midConfig, 0);
    EXPECT_GT(stored, 50);

    // The program's own start loads the last round.
    {
        const FileEncrypter configGuard;
        EXPECT_EQ(ReadFile(config / "config.json"), KillWriterConfig());
        const FileEncrypter guard("local-storage");
        service_->Init();
    }
    for (int key = 0; key < kKillWriterKeys; ++key) {
        EXPECT_EQ(service_->GetLocalStorageItem(KillWriterKey(key)), KillWriterValue(key, stored));
    }
    // Nothing that the killed writers were writing is left.
    EXPECT_EQ(Entries(Resources()), (std::set<std::string>{"config", "config/config.json.lock", "config/configen.json",
                                                           "local-storage-gen", "local-storage.lock"}));
}

}  // namespace

}  // namespace backendthird::test
