/*
 * Runs one version check from start to end and leaves its results in the backend. It takes a copy
 * of the request data, asks the service, stores what the answer yields under the state lock, and
 * then posts the answer's message and code. The storing comes first because PostUpdateResponse
 * copies the version and status texts out of the backend when it builds the event.
 */
#include "backendthird/QxUpdateBackend.h"

#include "backendthird/detail/VersionAnswer.h"
#include "skylift/Skylift.h"
#include "tesselcore/runtime/LogRecord.h"

#include <exception>

namespace norvane::tessel::thirdbackend {

namespace {

constexpr std::size_t kAnswerReserve = 1024;
constexpr std::size_t kReleaseNoteReserve = 2048;

}  // namespace

void DoCheckVersion(std::shared_ptr<QxUpdateBackend> backend)
{
    QxUpdateBackend& self = *backend;
    try {
        const QxUpdateBackend::Job job = self.TakeJob(true);
        auto answer = std::make_shared<std::string>();
        answer->reserve(kAnswerReserve);
        job.client->getAppUpdateFileInfo(job.userId, job.clientName, job.currentVersion, answer);
        if (answer->empty()) {
            return;
        }
        TESSEL_LOG(Info) << "getAppUpdateFileInfo: " << *answer;
        const detail::VersionAnswer read = detail::ReadVersionAnswer(*answer);
        if (read.code == detail::kFailure) {
            TESSEL_LOG(Error) << read.message;
            self.PostUpdateResponse(read.message, read.code);
            return;
        }
        TESSEL_LOG(Info) << read.message;
        {
            // The lock covers the assignments alone and is released before the release note is
            // requested, so a slow service call does not hold up GetUpdateFileSize or the progress
            // timer.
            std::lock_guard lock(self.stateLock_);
            self.status_ = read.status;
            if (read.newVersion) {
                self.newVersion_ = *read.newVersion;
            }
        }
        if (read.newVersion) {
            auto note = std::make_shared<std::string>();
            note->reserve(kReleaseNoteReserve);
            job.client->getReleaseNote(*read.newVersion, note);
            {
                std::lock_guard lock(self.stateLock_);
                self.releaseNote_ = *note;
            }
            TESSEL_LOG(Debug) << "m_updateVersionInfo: " << *note;
        }
        if (read.packageSize) {
            std::lock_guard lock(self.stateLock_);
            self.packageSize_ = *read.packageSize;
        }
        self.PostUpdateResponse(read.message, read.code);
    } catch (const std::exception& failure) {
        // An exception leaving a thread's function would end the process through std::terminate,
        // so it stops here. Whatever was stored before it stays in the backend.
        TESSEL_LOG(Error) << "The version check failed: " << failure.what();
    }
}

}  // namespace norvane::tessel::thirdbackend
