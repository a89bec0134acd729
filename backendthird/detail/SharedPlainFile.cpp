#include "backendthird/detail/SharedPlainFile.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <unistd.h>

namespace backendthird::detail {

SharedPlainFile& SharedPlainFile::Of(const std::filesystem::path& plainFile)
{
    static std::mutex filesLock;
    static std::map<std::filesystem::path, SharedPlainFile> files;
    std::lock_guard lock(filesLock);
    return files[plainFile];
}

void SharedPlainFile::Enter(const std::filesystem::path& lockFile, const std::function<void()>& first)
{
    std::lock_guard lock(lock_);
    if (guards_ == 0) {
        if (!lockFile.empty()) {
            // A folder where the lock file cannot be made cannot hold the plain file either: the guard
            // goes on unlocked and meets the failure there.
            lockDescriptor_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            while (lockDescriptor_ >= 0 && ::flock(lockDescriptor_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
        try {
            first();
        } catch (...) {
            Unlock();
            throw;
        }
    }
    ++guards_;
}

void SharedPlainFile::Leave(const std::function<void()>& last)
{
    std::lock_guard lock(lock_);
    if (--guards_ == 0) {
        last();
        Unlock();
    }
}

void SharedPlainFile::Unlock()
{
    if (lockDescriptor_ >= 0) {
        // Closing the only descriptor of the lock file lets the lock go.
        ::close(lockDescriptor_);
        lockDescriptor_ = -1;
    }
}

}  // namespace backendthird::detail
