/*
 * Runs one download and settles the flags that the backend's progress timer reads. A readable file
 * already at the target path is first judged by its MD5, and the transfer starts only if there is
 * none or the service refuses it. Whatever the timer needs for its last report is set before
 * m_bDownloading falls, since the timer acts on it as soon as it sees that flag down. The outcome
 * event is posted after that.
 */
#include "backendthird/QxUpdateBackend.h"

#include "backendthird/detail/UpdateEvent.h"
#include "skylift/Skylift.h"
#include "tesselcore/runtime/LogRecord.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>

namespace norvane::tessel::thirdbackend {

namespace {

// Clears the mark of a running download thread when the thread ends, however it ends.
class RunningMark {
public:
    // The mark is not raised here: StartDownload has already done so in the same step that tested
    // it.
    explicit RunningMark(std::atomic<bool>& mark) : mark_(mark) {}
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;
    ~RunningMark() { mark_ = false; }

private:
    std::atomic<bool>& mark_;
};

// The process's current directory, or an empty text when it cannot be had.
std::string CurrentDirectory()
{
    // Given a null buffer and size 0, getcwd allocates the text itself with malloc, so it has to
    // be released with free.
    const std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
    return path != nullptr ? std::string(path.get()) : std::string();
}

bool IsDirectory(const std::string& path)
{
    // The overload with an error code answers false for a path that cannot be examined, where the
    // other one would throw.
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

bool CanRead(const std::string& path)
{
    return std::ifstream(path, std::ios::binary).is_open();
}

std::string FileMd5(Skylift& client, const std::string& path)
{
    // A string of our own, so that the client announces no allocation.
    auto md5 = std::make_shared<std::string>();
    client.md5FromFile(path, md5);
    return *md5;
}

// A failed removal is only logged: the next transfer truncates the file anyway.
void RemovePackage(const std::string& path)
{
    if (std::remove(path.c_str()) == 0) {
        TESSEL_LOG(Debug) << "remove file[" << path << "] success !!!";
    } else {
        TESSEL_LOG(Error) << "remove file[" << path << "] fail !!!";
    }
}

}  // namespace

void DoDownload(std::shared_ptr<QxUpdateBackend> backend)
{
    QxUpdateBackend& self = *backend;
    // Declared outside the try block, so the mark is cleared only after the catch handler has set
    // the failure flags. Cleared sooner, it would let a new StartDownload reset those flags and
    // then have this thread overwrite them.
    const RunningMark running(self.downloadRunning_);
    try {
        // No client is made here: with neither a request set nor a version check run before, the
        // pointer is null and the download ends just below.
        const QxUpdateBackend::Job job = self.TakeJob(false);
        const std::string current = CurrentDirectory();
        if (current.empty() || job.client == nullptr) {
            TESSEL_LOG(Error) << "No current directory or no update client: nothing is downloaded.";
            self.EndFailedDownload();
            return;
        }
        // The parts are joined as plain text, so the request has to bring its own slashes:
        // "/opt/app" with "/update/" and "p.zip" gives "/opt/app/update/p.zip".
        const std::string directory = current + job.localDir;
        const std::string path = directory + job.localFile;
        // The result of mkdir is not looked at, because the second test decides; it also accepts a
        // directory that another process made in between. Only one level is created, so a missing
        // parent ends in the failure below.
        if (!IsDirectory(directory)) {
            ::mkdir(directory.c_str(), 0755);
        }
        if (!IsDirectory(directory)) {
            const std::string message = "Fail to create update directory:" + path;
            TESSEL_LOG(Error) << message;
            self.EndFailedDownload();
            self.PostUpdateResponse(message, detail::kFailure);
            return;
        }
        if (CanRead(path)) {
            const std::string md5 = FileMd5(*job.client, path);
            if (job.client->judgeDownloadIsSuccess(job.userId, md5) == 1) {
                TESSEL_LOG(Info) << "[The installation package already exists.]";
                // Set before m_bDownloading falls, so that the timer's last run keeps the size
                // stored here. No transfer ran, and the client's own count would not describe this
                // package. The stored size is the one from the last version check, or 0 without
                // one.
                self.packagePresent_ = true;
                {
                    std::lock_guard lock(self.stateLock_);
                    self.reportedSize_ = self.packageSize_;
                }
                self.m_bDownloading = false;
                const std::string message = "Zip file MD5 passed.MD5 vaule:" + md5;
                TESSEL_LOG(Info) << message;
                self.PostUpdateResponse(message, detail::kPackageVerified);
                return;
            }
            RemovePackage(path);
        }
        TESSEL_LOG(Debug) << "start download zip. getDownLoadSize = " << Skylift::getDownLoadSize();
        const int result = job.client->getInstallFile(job.newVersion, path);
        TESSEL_LOG(Debug) << "download zip end. getDownLoadSize = " << Skylift::getDownLoadSize()
                          << " result = " << result;
        // A result of 0 is the failure. The flags are settled for a cancelled transfer too,
        // because the timer goes on re-arming itself until m_bDownloading is down.
        if (result == 0) {
            self.EndFailedDownload();
        } else {
            self.m_bDownloading = false;
        }
        // Read once, so that both tests below decide on the same value. A cancellation arriving
        // later leaves this download alone and its flag stays up for the next one.
        const bool cancelled = self.cancel_;
        if (result == 0 && !cancelled) {
            const std::string message = "Download update file fail.";
            TESSEL_LOG(Error) << message;
            self.PostUpdateResponse(message, detail::kFailure);
            return;
        }
        if (cancelled) {
            RemovePackage(path);
            self.cancel_ = false;
            return;
        }
        if (!CanRead(path)) {
            const std::string message = "Try to download,but do not find zip file.";
            TESSEL_LOG(Error) << message;
            self.PostUpdateResponse(message, detail::kFailure);
            return;
        }
        TESSEL_LOG(Info) << "Download zip file finished.";
        const std::string md5 = FileMd5(*job.client, path);
        TESSEL_LOG(Info) << "Zip file MD5 value: " << md5;
        // Only the answer 1 accepts the package. A refused one stays on disk; the next download
        // finds it, has it judged again and removes it if it is still refused.
        const bool accepted = job.client->judgeDownloadIsSuccess(job.userId, md5) == 1;
        const std::string message =
            (accepted ? "Zip file MD5 passed.MD5 vaule:" : "Zip file MD5 do not passed.MD5 vaule:") + md5;
        TESSEL_LOG(Info) << message;
        self.PostUpdateResponse(message, accepted ? detail::kPackageVerified : detail::kFailure);
    } catch (const std::exception& failure) {
        TESSEL_LOG(Error) << "The download failed: " << failure.what();
        self.EndFailedDownload();
    }
}

}  // namespace norvane::tessel::thirdbackend
