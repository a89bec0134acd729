#pragma once

#include <filesystem>
#include <functional>
#include <mutex>

namespace backendthird::detail {

// What the guards of one plain file share across the process: how many of them live, and, for a file
// that has one, the advisory lock on a lock file that keeps other processes out from the first guard
// to the last.
class SharedPlainFile {
public:
    // The shared state of the plain file at this path, made on first use and kept for the process.
    static SharedPlainFile& Of(const std::filesystem::path& plainFile);

    // Counts a guard in. The first one takes the lock on lockFile (none when empty), waiting for
    // another process to let it go, then runs `first`; what `first` throws reaches the caller and
    // counts nobody in.
    void Enter(const std::filesystem::path& lockFile, const std::function<void()>& first);
    // Counts a guard out. The last one runs `last`, which must not throw, then lets the lock go.
    void Leave(const std::function<void()>& last);

private:
    void Unlock();

    std::mutex lock_;
    int guards_ = 0;
    int lockDescriptor_ = -1;
};

}  // namespace backendthird::detail
