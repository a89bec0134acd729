/*
 * Tests the guard that provides a decrypted file while it lives and removes it when it ends. An
 * empty name stands for the configuration, whose changes are dropped at the end; "local-storage"
 * stands for the storage, which is encrypted again. Tests prepare files under Resources, run
 * guards in an inner scope or on threads, and check the files during and after. Guards within the
 * process share one plain file until the last ends, while a lock file holds other processes off.
 */
#include "DataServiceTestSupport.h"
#include "FileEncrypterTestSupport.h"

#include "backendthird/FileEncrypter.h"
#include "hearthkit/hearthkit.h"

#include <cryptopp/cryptlib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <semaphore>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace backendthird::test {

namespace {

using norvane::tessel::dataservice::DataService;

// Every test runs in a fresh base folder that is both the data service's and the guards' home, with
// an empty Resources/config.
class FileEncrypterTest : public norvane::tessel::dataservice::test::DataServiceTest {
protected:
    void SetUp() override
    {
        DataServiceTest::SetUp();
        hearthkit::SetHomePath(base_.Path());
        ClearResources();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the home path leaves this test's folder before the
        // base class tears down.
        hearthkit::SetHomePath({});
        DataServiceTest::TearDown();
    }

    // Also called between the cases of a loop, so that no plain, encrypted or lock file of one
    // case reaches the next.
    void ClearResources() const
    {
        std::filesystem::remove_all(Resources());
        std::filesystem::create_directories(Resources() / "config");
    }
    std::filesystem::path Resources() const { return base_.Path() / "Resources"; }
    std::filesystem::path Plain(const std::string& name) const
    {
        // Any name but the empty one maps to the storage files, so these helpers fit only the two
        // names the guard knows.
        return name.empty() ? Resources() / "config" / "config.json" : Resources() / "local-storage";
    }
    std::filesystem::path Encrypted(const std::string& name) const
    {
        return name.empty() ? Resources() / "config" / "configen.json" : Resources() / "local-storage-gen";
    }
    std::filesystem::path LockFile(const std::string& name) const
    {
        return name.empty() ? Resources() / "config" / "config.json.lock" : Resources() / "local-storage.lock";
    }

    // Fails the test when a file is absent, or present with other content, or a temporary was left.
    static void ExpectFile(const std::filesystem::path& file, const std::optional<std::string>& content)
    {
        EXPECT_EQ(std::filesystem::exists(file), content.has_value()) << file;
        if (content) {
            EXPECT_EQ(ReadFile(file), *content) << file;
        }
    }
    void ExpectNoTemporaries() const
    {
        for (const std::string& entry : Entries(Resources())) {
            EXPECT_FALSE(entry.ends_with(".tmp")) << entry;
        }
    }
    // Encryption uses one fixed IV, so equal texts give equal bytes and the expected file can
    // simply be computed again.
    static std::optional<std::string> Ciphertext(const std::optional<std::string>& plain)
    {
        return plain ? std::optional<std::string>(Encrypt(*plain)) : std::nullopt;
    }
    int LoggedLinesWith(const std::wstring& text) const
    {
        // Counts lines, not occurrences: a line holding the text twice adds 1.
        int count = 0;
        for (const std::wstring& line : Lines()) {
            count += line.find(text) != std::wstring::npos ? 1 : 0;
        }
        return count;
    }
};

// A guard held on a thread of its own from construction until End.
class GuardOnThread {
public:
    // Returns only once the guard is fully made, so a test can rely on its files at once. The
    // thread copies the name, as it outlives the parameter. An exception from the guard would
    // leave the thread function and end the process.
    explicit GuardOnThread(std::string name)
        : thread_([this, name] {
              FileEncrypter guard(name);
              made_.release();
              end_.acquire();
          })
    {
        made_.acquire();
    }
    // Covers a test that leaves early or never calls End; destroying a thread that is still
    // joinable would terminate the process.
    ~GuardOnThread()
    {
        if (thread_.joinable()) {
            End();
        }
    }
    // The join also waits for the guard's destructor, so the files are in their final state on
    // return. It may be called once only, since a joined thread cannot be joined again.
    void End()
    {
        end_.release();
        thread_.join();
    }

private:
    // The semaphores must stay declared before thread_: members are built in this order, and the
    // thread uses both as soon as it starts.
    std::binary_semaphore made_{0};
    std::binary_semaphore end_{0};
    std::thread thread_;
};

TEST_F(FileEncrypterTest, LifeOfAGuard)
{
    enum class Change { None, Write, Remove };
    struct Case {
        const char* what;
        const char* name;
        std::optional<std::string> plainBefore;
        std::optional<std::string> encryptedBefore;  // as its plain text
        std::string plainDuring;
        std::optional<std::string> encryptedDuring;
        Change change;  // by the guard's user: Write puts "changed" in the plain file
        std::optional<std::string> encryptedAfter;
    };
    const std::optional<std::string> none;
    // For storage, a plain file already present wins: "left" stays and is encrypted over "stored"
    // at the end. For the configuration the encrypted copy wins, so "other" gives way to "stored",
    // and it is written at the start if absent. If the plain storage is gone at the end, the
    // encrypted copy stays as it was.
    const Case cases[] = {
        {"stored storage, changed", "local-storage", none, "stored", "stored", "stored", Change::Write, "changed"},
        {"no storage yet", "local-storage", none, none, "", none, Change::None, ""},
        {"no storage yet, flushed", "local-storage", none, none, "", none, Change::Write, "changed"},
        {"plain storage left from before", "local-storage", "left", "stored", "left", "stored", Change::None, "left"},
        {"only plain storage left", "local-storage", "left", none, "left", none, Change::None, "left"},
        {"storage removed by someone else", "local-storage", none, "stored", "stored", "stored", Change::Remove, "stored"},
        {"no storage, removed by someone else", "local-storage", none, none, "", none, Change::Remove, none},
        {"stored config, changed", "", none, "stored", "stored", "stored", Change::Write, "stored"},
        {"stored config over another plain one", "", "other", "stored", "stored", "stored", Change::None, "stored"},
        {"no config at all", "", none, none, "", "", Change::None, ""},
        {"plain config only", "", "plain", none, "plain", "plain", Change::None, "plain"},
        {"config removed by someone else", "", none, "stored", "stored", "stored", Change::Remove, "stored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearResources();
        if (c.plainBefore) {
            WriteFile(Plain(c.name), *c.plainBefore);
        }
        if (c.encryptedBefore) {
            WriteFile(Encrypted(c.name), Encrypt(*c.encryptedBefore));
        }
        {
            FileEncrypter guard(c.name);
            ExpectFile(Plain(c.name), c.plainDuring);
            ExpectFile(Encrypted(c.name), Ciphertext(c.encryptedDuring));
            if (c.change == Change::Write) {
                WriteFile(Plain(c.name), "changed");
            } else if (c.change == Change::Remove) {
                std::filesystem::remove(Plain(c.name));
            }
        }
        // The inner scope has run the destructor, so in every case the plain file must be gone.
        ExpectFile(Plain(c.name), none);
        ExpectFile(Encrypted(c.name), Ciphertext(c.encryptedAfter));
        ExpectNoTemporaries();
    }
}

TEST_F(FileEncrypterTest, AnUnknownNameTouchesNoFile)
{
    WriteFile(Encrypted("local-storage"), Encrypt("stored"));
    WriteFile(Encrypted(""), Encrypt("config"));
    // Taken before any guard exists, so a lock file newly made in this folder would show up as a
    // difference too.
    const std::set<std::string> before = Entries(Resources());
    for (const char* name : {"Local-storage", "local-storage ", "LOCAL-STORAGE", "config", " "}) {
        SCOPED_TRACE(name);
        ::testing::internal::CaptureStdout();
        {
            FileEncrypter guard(name);
        }
        // The captured text spans construction and destruction, so the message must appear once
        // for both, and no exception is thrown.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "传参超出预期！ \n");
        EXPECT_EQ(Entries(Resources()), before);
        EXPECT_EQ(ReadFile(Encrypted("local-storage")), Encrypt("stored"));
        EXPECT_EQ(ReadFile(Encrypted("")), Encrypt("config"));
    }
}

TEST_F(FileEncrypterTest, AStoredCopyThatDoesNotDecryptThrowsAndLeavesThePlainFileAsItWas)
{
    struct Case {
        const char* name;
        std::optional<std::string> plainBefore;
    };
    // Storage with a plain file is no case here, because such a guard keeps that file instead of
    // replacing it from the encrypted copy.
    const Case cases[] = {{"local-storage", std::nullopt}, {"", std::nullopt}, {"", "plain before"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.plainBefore ? " over a plain file" : ""));
        ClearResources();
        // The 16 bytes of text encrypt to 32; cutting at 17 leaves one byte over a block, which
        // cannot be decrypted.
        const std::string seventeen = Encrypt("sixteen bytes!!!").substr(0, 17);
        WriteFile(Encrypted(c.name), seventeen);
        if (c.plainBefore) {
            WriteFile(Plain(c.name), *c.plainBefore);
        }
        EXPECT_THROW(FileEncrypter guard(c.name), CryptoPP::InvalidCiphertext);
        ExpectFile(Plain(c.name), c.plainBefore);
        ExpectFile(Encrypted(c.name), seventeen);
        ExpectNoTemporaries();

        // The failed guard counted for nothing: the next one starts afresh.
        WriteFile(Encrypted(c.name), Encrypt("mended"));
        {
            // In the last case "plain before" is still there and must give way to the stored
            // configuration.
            FileEncrypter guard(c.name);
            ExpectFile(Plain(c.name), "mended");
        }
        ExpectFile(Plain(c.name), std::nullopt);
    }
}

TEST_F(FileEncrypterTest, AnEncryptionThatFailsAtTheEndKeepsThePlainStorage)
{
    {
        FileEncrypter guard("local-storage");
        WriteFile(Plain("local-storage"), "unsaved");
        // A folder in the encrypted file's place cannot be replaced, also by a process that may write anywhere.
        std::filesystem::create_directory(Encrypted("local-storage"));
    }
    // The failure does not leave the destructor as an exception; the plain file stays because it
    // is the only copy of the data.
    ExpectFile(Plain("local-storage"), "unsaved");
    EXPECT_TRUE(std::filesystem::is_directory(Encrypted("local-storage")));
    ExpectNoTemporaries();
    // The log line may turn up after the guard has ended, hence the wait.
    EXPECT_TRUE(norvane::tessel::test::WaitFor([&] { return LoggedLinesWith(L"Failed to encrypt '") == 1; }));

    std::filesystem::remove(Encrypted("local-storage"));
    {
        // With the obstacle gone, the next guard takes over the plain file left behind and
        // encrypts it at its own end.
        FileEncrypter guard("local-storage");
        ExpectFile(Plain("local-storage"), "unsaved");
    }
    ExpectFile(Plain("local-storage"), std::nullopt);
    ExpectFile(Encrypted("local-storage"), Encrypt("unsaved"));
}

TEST_F(FileEncrypterTest, OverlappingGuardsOnThreadsShareThePlainFile)
{
    WriteFile(Encrypted("local-storage"), Encrypt("stored"));
    GuardOnThread first("local-storage");
    // Makes the plain file differ from the encrypted one, so a second decryption would show by
    // bringing "stored" back.
    WriteFile(Plain("local-storage"), "flushed");
    GuardOnThread second("local-storage");
    // The second guard neither decrypts over the first one's flush nor, ending first, ends the file.
    ExpectFile(Plain("local-storage"), "flushed");
    // The guard made first ends first: the last one to end does the encryption, whichever began
    // the sharing. Until then the encrypted file keeps its old content.
    first.End();
    ExpectFile(Plain("local-storage"), "flushed");
    ExpectFile(Encrypted("local-storage"), Encrypt("stored"));
    second.End();
    ExpectFile(Plain("local-storage"), std::nullopt);
    ExpectFile(Encrypted("local-storage"), Encrypt("flushed"));

    WriteFile(Encrypted(""), Encrypt("config"));
    // The configuration's guards are counted in the same way, though nothing is written back for
    // them.
    GuardOnThread reader("");
    GuardOnThread otherReader("");
    reader.End();
    ExpectFile(Plain(""), "config");
    otherReader.End();
    ExpectFile(Plain(""), std::nullopt);
}

TEST_F(FileEncrypterTest, TheGuardsOfEachFileKeepOtherProcessesOut)
{
    for (const std::string name : {"", "local-storage"}) {
        SCOPED_TRACE("name '" + name + "'");
        ClearResources();
        // Plays the other process: flock locks belong to an open file description, so a separate
        // open conflicts with the guard's lock even within one process. It answers the descriptor
        // that holds the lock, or -1.
        const auto tryLock = [&] {
            const int descriptor = ::open(LockFile(name).c_str(), O_RDWR);
            const bool locked = descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
            return locked ? descriptor : (::close(descriptor), -1);
        };
        {
            FileEncrypter guard(name);
            EXPECT_EQ(tryLock(), -1);
        }
        // Succeeds only if the lock file outlives the guard, as it is opened without O_CREAT.
        const int otherProcess = tryLock();
        ASSERT_GE(otherProcess, 0);

        // Written while the lock is held, so the waiting guard shows "theirs" only if it reads the
        // file after getting the lock.
        WriteFile(Encrypted(name), Encrypt("theirs"));
        std::atomic<bool> entered{false};
        std::thread waiting([&] {
            FileEncrypter guard(name);
            entered = true;
            ExpectFile(Plain(name), "theirs");
        });
        // Gives a guard that ignored the lock time to get in. A thread that starts late cannot
        // make the checks below fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(entered);
        ExpectFile(Plain(name), std::nullopt);
        ::close(otherProcess);
        // Closing the descriptor has released the lock, so the thread can finish.
        waiting.join();
        EXPECT_TRUE(entered);
        ExpectFile(Plain(name), std::nullopt);
    }
}

TEST_F(FileEncrypterTest, AGuardRemovesWhatAnEndedProcessLeftHalfWritten)
{
    for (const std::string name : {"", "local-storage"}) {
        SCOPED_TRACE("name '" + name + "'");
        ClearResources();
        WriteFile(Encrypted(name), Encrypt("stored"));
        const std::string plain = Plain(name).filename().string();
        const std::string encrypted = Encrypted(name).filename().string();
        // A decryption and an encryption cut short; then names that only look alike, which stay.
        const std::filesystem::path folder = Plain(name).parent_path();
        // Temporaries are named after the target file, then a dot, two numbers joined by a hyphen,
        // and ".tmp".
        for (const std::string& left : {plain + ".4242-0.tmp", encrypted + ".4242-17.tmp"}) {
            WriteFile(folder / left, "{\"password\":");
        }
        // Each name breaks one part of that pattern: no numbers, a single number, a letter for the
        // second number, or another file's name.
        const std::set<std::string> alike = {plain + ".tmp", plain + ".4242.tmp", plain + ".4242-x.tmp", "other.4242-0.tmp"};
        for (const std::string& other : alike) {
            WriteFile(folder / other, "kept");
        }
        {
            FileEncrypter guard(name);
            ExpectFile(Plain(name), "stored");
        }
        // The lock file is expected to remain, while the plain file and both real temporaries are
        // gone.
        std::set<std::string> expected = {encrypted, LockFile(name).filename().string()};
        expected.insert(alike.begin(), alike.end());
        std::set<std::string> found;
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder)) {
            // Skips the config folder, which lies beside the storage files.
            if (entry.is_regular_file()) {
                found.insert(entry.path().filename().string());
            }
        }
        EXPECT_EQ(found, expected);
    }
}

TEST_F(FileEncrypterTest, AGuardAndTheDataServiceAgreeOnTheFile)
{
    {
        FileEncrypter guard("local-storage");
        service_->Init();
        service_->SetLocalStorageItem(L"LOGIN_USER", L"\u5f20\u4e09");
        // The flush must come before the guard ends, since the guard encrypts what the plain file
        // holds at that moment.
        service_->FlushLocalStorage();
    }
    ExpectFile(Plain("local-storage"), std::nullopt);
    ASSERT_TRUE(std::filesystem::exists(Encrypted("local-storage")));

    // Replaces the service with a new one. The empty value checked before Init proves that the
    // item found later comes from the file and not from memory.
    service_.reset();
    norvane::tessel::dataservice::ShutdownLibrary();
    service_ = DataService::GetInstance();
    ASSERT_EQ(service_->GetLocalStorageItem(L"LOGIN_USER"), L"");
    {
        FileEncrypter guard("local-storage");
        // Init needs the guard, because the plain file exists only while it lives; afterwards the
        // item is answered without the file.
        service_->Init();
    }
    EXPECT_EQ(service_->GetLocalStorageItem(L"LOGIN_USER"), L"\u5f20\u4e09");
    ExpectFile(Plain("local-storage"), std::nullopt);
}

}  // namespace

}  // namespace backendthird::test
