/*
 * Filters and formats log lines, then delivers them to a file, the console or the debugger. Write
 * runs on the caller's thread and drops lines by target and threshold. Console and debugger lines
 * go out at once, while file lines below fatal enter a queue that a background thread empties once
 * per period. Flush empties the same queue on the calling thread. Destroying the logger wakes the
 * thread, lets it write what is left and joins it.
 */
#include "tesselcore/runtime/Logger.h"

#include "platform/win32/Debug.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/detail/Singletons.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace norvane::tessel {

namespace {

constexpr std::chrono::milliseconds kWritePeriod{1000};

// The range check guards the array, since an enum value cast from some other integer can reach
// this lookup.
const wchar_t* SeverityName(int severity)
{
    static constexpr const wchar_t* names[] = {L"trace", L"debug", L"info", L"warn", L"error", L"fatal"};
    return severity >= 0 && severity <= 5 ? names[severity] : L"unknowed";
}

struct Entry {
    std::wstring path;
    std::wstring line;
};

}  // namespace

class Logger::Impl {
public:
    // The thread starts here and uses the other members at once, so writer_ has to stay the last
    // one declared.
    Impl() : writer_([this] { Run(); }) {}

    ~Impl()
    {
        {
            // Setting the flag under the lock keeps the request from falling between the writer's
            // check and its sleep, where the notification would be lost and the join would wait
            // out the period.
            std::lock_guard guard(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        writer_.join();
    }

    // Does not wake the writer, so a line can wait for about a full period.
    void Queue(std::wstring path, std::wstring line)
    {
        std::lock_guard guard(lock_);
        queue_.push_back({std::move(path), std::move(line)});
    }

    void SetPeriod(std::chrono::milliseconds period)
    {
        {
            std::lock_guard guard(lock_);
            // Zero and negative periods become 1 ms, so the writer never loops without a pause.
            period_ = std::max(period, std::chrono::milliseconds(1));
            periodChanged_ = true;
        }
        wake_.notify_all();
    }

    // Writes what is queued now on the calling thread; the writer's pass and this one take turns, so
    // lines keep their order.
    void Flush()
    {
        // Taken before lock_ and held through the write. Without it, a second caller could take
        // newer lines and write them before an older batch is finished.
        std::lock_guard writing(writing_);
        std::deque<Entry> batch;
        {
            std::lock_guard guard(lock_);
            // Swapping keeps lock_ held only briefly, so threads that log do not wait for the
            // disk.
            batch.swap(queue_);
        }
        WriteBatch(batch);
    }

    void Report(const std::wstring& reason) noexcept
    {
        // exchange returns the old value, so only the first caller gets past this line, even when
        // several threads fail together.
        if (reported_.exchange(true)) {
            return;
        }
        // Building the message can throw, which would end the program in a noexcept function; the
        // fallback is a fixed text that needs no conversion.
        try {
            const std::string message = "TesselCore: a log line could not be written and was dropped (" +
                                        Utility::ConvertString(reason) + "); later failures are not reported.\n";
            std::fputs(message.c_str(), stderr);
        } catch (const std::exception&) {
            std::fputs("TesselCore: a log line could not be written and was dropped.\n", stderr);
        }
    }

    // Atomic, so Write can test target and threshold without taking lock_.
    std::atomic<int> target{static_cast<int>(Target::Off)};
    std::atomic<int> threshold{static_cast<int>(Severity::Warn)};

private:
    // Every pass takes the whole queue; the pass after the stop request writes what is left, then ends.
    // A new period restarts the wait without a pass.
    void Run()
    {
        std::unique_lock guard(lock_);
        for (;;) {
            wake_.wait_for(guard, period_, [this] { return stop_ || periodChanged_; });
            if (periodChanged_ && !stop_) {
                periodChanged_ = false;
                continue;
            }
            // Read before unlocking: a stop that arrives during Flush leaves this false, and the
            // next wait returns at once for one more pass.
            const bool stopping = stop_;
            // Flush locks lock_ itself, and the mutex is not recursive, so holding it here would
            // deadlock.
            guard.unlock();
            Flush();
            guard.lock();
            if (stopping && queue_.empty()) {
                return;
            }
        }
    }

    // A line that cannot be written is dropped; the writer goes on with the next one.
    void WriteBatch(const std::deque<Entry>& batch)
    {
        if (batch.empty()) {
            return;
        }
        // Holding the loader keeps it alive for the batch even if the library shuts down meanwhile.
        const std::shared_ptr<ResourceLoader> loader = ResourceLoader::GetInstance();
        if (loader == nullptr) {
            Report(L"there is no resource loader to write through");
            return;
        }
        for (const Entry& entry : batch) {
            // The try sits inside the loop so that one failing line does not cost the rest of the
            // batch.
            try {
                loader->SaveText(entry.path, entry.line, true);
            } catch (const Exception& failure) {
                Report(failure.GetMessageAsString());
            } catch (const std::exception& failure) {
                Report(Utility::ConvertString(std::string(failure.what())));
            }
        }
    }

    // Guards queue_, stop_, periodChanged_ and period_.
    std::mutex lock_;
    // Held by whoever writes a batch.
    std::mutex writing_;
    std::condition_variable wake_;
    std::deque<Entry> queue_;
    bool stop_ = false;
    bool periodChanged_ = false;
    std::chrono::milliseconds period_ = kWritePeriod;
    std::atomic<bool> reported_{false};
    std::thread writer_;
};

Logger::Logger()
    : impl_(std::make_unique<Impl>())
{
}

Logger::~Logger() = default;

std::shared_ptr<Logger> Logger::GetInstance()
{
    return detail::LoggerSlot().GetOrCreate([] { return std::shared_ptr<Logger>(new Logger()); });
}

std::shared_ptr<Logger> Logger::CreateInstance()
{
    std::shared_ptr<Logger> logger(new Logger());
    // The replaced logger flushes and stops here, outside the slot's lock.
    detail::LoggerSlot().Exchange(logger);
    return logger;
}

void Logger::ReleaseInstance()
{
    // If no one else holds the old logger, it is destroyed here, and the call waits until its
    // queue is written.
    detail::LoggerSlot().Exchange(nullptr);
}

Logger::Target Logger::GetTarget() const
{
    return static_cast<Target>(impl_->target.load());
}

void Logger::SetTarget(Target target)
{
    impl_->target.store(static_cast<int>(target));
}

Logger::Severity Logger::GetSeverity() const
{
    return static_cast<Severity>(impl_->threshold.load());
}

void Logger::SetSeverity(Severity severity)
{
    impl_->threshold.store(static_cast<int>(severity));
}

void Logger::Write(Severity severity, const std::wstring& text, const std::wstring& logName)
{
    // Read once, so the check below and the switch agree even if SetTarget runs in between.
    const int target = impl_->target.load();
    const int level = static_cast<int>(severity);
    // With the starting threshold of warn (3), info (2) is dropped and warn (3) passes.
    if (target == static_cast<int>(Target::Off) || level < impl_->threshold.load()) {
        return;
    }
    const std::wstring line = L"<" + Utility::FormatTimestamp(Utility::GetCurrentTimestamp(), 0, 23, L'-', L':', L' ') +
                              L"> <" + SeverityName(level) + L"> " + text + L"\r\n";
    switch (static_cast<Target>(target)) {
    case Target::File: {
        // The file is named by the date of this call, not of the moment the line reaches the disk.
        std::wstring path = L"/log/" + (logName.empty() ? std::wstring(L"default") : logName) + L"_" +
                            std::to_wstring(Utility::GetCurrentDateTime() / 1000000000);
        // A fatal line skips the queue, so it can reach the file ahead of earlier lines that are
        // still waiting.
        if (severity != Severity::Fatal) {
            impl_->Queue(std::move(path), line);
            return;
        }
        const std::shared_ptr<ResourceLoader> loader = ResourceLoader::GetInstance();
        if (loader == nullptr) {
            impl_->Report(L"there is no resource loader to write through");
            return;
        }
        loader->SaveText(path, line, true);
        return;
    }
    case Target::Console: {
        const std::string output = Utility::ConvertString(logName.empty() ? line : L"<" + logName + L"> " + line);
        std::fwrite(output.data(), 1, output.size(), stdout);
        std::fflush(stdout);
        return;
    }
    case Target::Debugger:
        if (!logName.empty()) {
            win32::OutputDebugString(L"<" + logName + L"> ");
        }
        win32::OutputDebugString(line);
        return;
    // Off has already returned above; a target value outside the enum ends here and writes
    // nothing.
    default:
        return;
    }
}

void Logger::Flush()
{
    impl_->Flush();
}

void Logger::Trace(const std::wstring& text, const std::wstring& logName)
{
    Write(Severity::Trace, text, logName);
}

void Logger::Debug(const std::wstring& text, const std::wstring& logName)
{
    Write(Severity::Debug, text, logName);
}

void Logger::Info(const std::wstring& text, const std::wstring& logName)
{
    Write(Severity::Info, text, logName);
}

void Logger::Warn(const std::wstring& text, const std::wstring& logName)
{
    Write(Severity::Warn, text, logName);
}

void Logger::Error(const std::wstring& text, const std::wstring& logName)
{
    Write(Severity::Error, text, logName);
}

void Logger::Fatal(const std::wstring& text, const std::wstring& logName)
{
    Write(Severity::Fatal, text, logName);
}

void Logger::SetWritePeriod(std::chrono::milliseconds period)
{
    impl_->SetPeriod(period);
}

// LogRecord's destructor calls this when Write throws. It shares the once-only flag with the
// writer thread, so a failure on either side silences later reports from both.
void Logger::ReportDroppedLine(const std::wstring& reason) noexcept
{
    impl_->Report(reason);
}

}  // namespace norvane::tessel
