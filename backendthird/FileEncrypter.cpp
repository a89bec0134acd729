#include "backendthird/FileEncrypter.h"

#include "backendthird/detail/FileReplacement.h"
#include "backendthird/detail/SharedPlainFile.h"
#include "hearthkit/hearthkit.h"
#include "tesselcore/runtime/LogRecord.h"

#include <climits>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

using backendthird::detail::SharedPlainFile;

namespace {

const char* const kLocalStorageName = "local-storage";

bool Exists(const std::filesystem::path& file)
{
    std::error_code ignored;
    return std::filesystem::exists(file, ignored);
}

void Remove(const std::filesystem::path& file)
{
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

// Failing leaves no file; whoever reads it next reports that.
void CreateEmpty(const std::filesystem::path& file)
{
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
        ::close(descriptor);
    }
}

}  // namespace

FileEncrypter::FileEncrypter(std::string name) : name_(std::move(name))
{
    const bool config = name_.empty();
    if (!config && name_ != kLocalStorageName) {
        std::fputs("传参超出预期！ \n", stdout);
        std::fflush(stdout);
        return;
    }
    char home[PATH_MAX];
    if (get_home_path(home, sizeof home) == nullptr) {
        TESSEL_LOG(Error) << L"The home folder is unknown: no file of '" << name_ << L"' is decrypted.";
        return;
    }
    // Built as text: a home folder of "" is the root.
    const std::string resources = std::string(home) + "/Resources/";
    plainFile_ = resources + (config ? "config/config.json" : "local-storage");
    encryptedFile_ = resources + (config ? "config/configen.json" : "local-storage-gen");
    std::filesystem::path lockFile = plainFile_;
    lockFile += ".lock";
    SharedPlainFile::Of(plainFile_).Enter(lockFile, [this, config] {
        RemoveLeftReplacements();
        config ? MakePlainConfig() : MakePlainLocalStorage();
    });
}

FileEncrypter::~FileEncrypter()
{
    if (plainFile_.empty()) {
        return;
    }
    try {
        SharedPlainFile::Of(plainFile_).Leave([this] { EndPlainFile(); });
    } catch (...) {
        // Only running out of memory gets here; the plain file then stays for the next guard.
    }
}

void FileEncrypter::MakePlainConfig() const
{
    const std::shared_ptr<FileEncryptHelper> helper = FileEncryptHelper::GetInstance();
    // A configuration without its encrypted form (a developer's plain file, or none at all) gets one
    // first, so that the plain file always comes from the encrypted one.
    if (!Exists(encryptedFile_)) {
        if (!Exists(plainFile_)) {
            CreateEmpty(plainFile_);
        }
        helper->EncryptFile(plainFile_, encryptedFile_);
    }
    helper->DecryptFile(encryptedFile_, plainFile_);
}

void FileEncrypter::RemoveLeftReplacements() const
{
    // Under the lock no other process replaces either file: what a replacement left is from a process
    // that ended in the middle of one, and a decryption's leftover is a plain fragment of the file.
    backendthird::detail::RemoveLeftReplacements(plainFile_);
    backendthird::detail::RemoveLeftReplacements(encryptedFile_);
}

void FileEncrypter::MakePlainLocalStorage() const
{
    // A plain file left from before holds the newest content: it is used as it stands.
    if (Exists(plainFile_)) {
        return;
    }
    if (Exists(encryptedFile_)) {
        FileEncryptHelper::GetInstance()->DecryptFile(encryptedFile_, plainFile_);
    } else {
        CreateEmpty(plainFile_);
    }
}

void FileEncrypter::EndPlainFile() const
{
    // The configuration is only read through a guard: its plain file goes without being encrypted back.
    if (!name_.empty() && Exists(plainFile_)) {
        try {
            FileEncryptHelper::GetInstance()->EncryptFile(plainFile_, encryptedFile_);
        } catch (const std::exception& failure) {
            TESSEL_LOG(Error) << L"Failed to encrypt '" << plainFile_.string() << L"' into '" << encryptedFile_.string()
                              << L"', which keeps its former content; the plain file stays for the next guard: "
                              << failure.what();
            return;
        }
    }
    Remove(plainFile_);
}
