/*
 * Replaces a file's content through a temporary file in the same directory, so that the closing
 * rename is atomic. A FileReplacement creates its temporary on construction, the caller writes to
 * Temporary() and then calls Commit, which syncs and renames; without a successful Commit the
 * destructor unlinks it. RemoveLeftReplacements recognises leftovers by the name pattern
 * CreateFileBeside builds, so the two must change together.
 */
#include "backendthird/detail/FileReplacement.h"

#include <cryptopp/files.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace backendthird::detail {

namespace {

std::string Reason(int error)
{
    return std::system_category().message(error);
}

}  // namespace

std::filesystem::path CreateFileBeside(const std::filesystem::path& file)
{
    // One counter serves the whole process, so two threads replacing the same file get different
    // names, such as data.4711-0.tmp and data.4711-1.tmp.
    static std::atomic<unsigned> sequence{0};
    struct stat existing {};
    const bool keepMode = ::stat(file.c_str(), &existing) == 0;
    for (;;) {
        std::filesystem::path candidate = file;
        candidate += "." + std::to_string(::getpid()) + "-" + std::to_string(sequence.fetch_add(1)) + ".tmp";
        // A name left by an earlier process of the same id is skipped, never reused.
        const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            // O_EXCL makes the check and the creation one step: a taken name moves on to the next
            // sequence number, any other error ends the loop.
            if (errno == EEXIST) {
                continue;
            }
            throw CryptoPP::FileSink::OpenErr(candidate.string() + " (" + Reason(errno) + ")");
        }
        // The umask narrows the mode given to open, so the old permissions are set afterwards;
        // 07777 drops the file type bits.
        if (keepMode) {
            ::fchmod(descriptor, existing.st_mode & 07777);
        }
        ::close(descriptor);
        return candidate;
    }
}

void RemoveLeftReplacements(const std::filesystem::path& file)
{
    // The names CreateFileBeside gives: the file's name, ".", a process id, "-", a sequence, ".tmp".
    const std::string prefix = file.filename().string() + ".";
    const auto isReplacement = [&prefix](const std::string& name) {
        // The 4 is the length of ".tmp"; a longer name leaves at least one character for middle
        // and keeps the subtraction below from wrapping.
        if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 || !name.ends_with(".tmp")) {
            return false;
        }
        const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        const std::size_t dash = middle.find('-');
        const auto digits = [](const std::string& text) {
            return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        };
        return dash != std::string::npos && digits(middle.substr(0, dash)) && digits(middle.substr(dash + 1));
    };
    std::error_code error;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        if (isReplacement(entry.path().filename().string())) {
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

FileReplacement::FileReplacement(std::filesystem::path target)
    : target_(std::move(target)), temporary_(CreateFileBeside(target_))
{
}

FileReplacement::~FileReplacement()
{
    if (!committed_) {
        ::unlink(temporary_.c_str());
    }
}

void FileReplacement::Commit()
{
    // The old content may be the only other copy (its plain file is removed next): the new one must
    // reach the disk before it takes the old one's place.
    const int descriptor = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = descriptor >= 0 && ::fsync(descriptor) == 0;
    // Saved at once, because close may overwrite errno before the message is built.
    const int syncError = errno;
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    if (!synced) {
        throw CryptoPP::FileSink::Err("FileSink: error writing file " + temporary_.string() + " (" + Reason(syncError) + ")");
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw CryptoPP::FileSink::Err("FileSink: error replacing file " + target_.string() + " (" + Reason(errno) + ")");
    }
    // Set after the rename, so that each throw above leaves the temporary for the destructor to
    // unlink.
    committed_ = true;
}

}  // namespace backendthird::detail
