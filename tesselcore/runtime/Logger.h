#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace norvane::tessel {

// The one log sink of the system: formats each line and queues it for a writer thread that appends it
// to a dated log file about once a second, or sends it to the console or the debugger output.
class Logger {
public:
    enum class Target : std::int32_t { Off = 0, File = 1, Console = 2, Debugger = 3 };
    // Lines below the threshold severity are dropped.
    enum class Severity : std::int32_t { Trace = 0, Debug = 1, Info = 2, Warn = 3, Error = 4, Fatal = 5 };

    // The installed logger; a new one when none is installed.
    static std::shared_ptr<Logger> GetInstance();
    // Installs a new logger and releases the one installed before.
    static std::shared_ptr<Logger> CreateInstance();
    // Releases the installed logger; it stops once its last holder lets go.
    static void ReleaseInstance();

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;
    // Stops the writer thread after it has written every queued line.
    virtual ~Logger();

    Target GetTarget() const;
    void SetTarget(Target target);
    Severity GetSeverity() const;
    void SetSeverity(Severity severity);

    // Formats "<time> <severity> text" and delivers it. In file mode the line goes to "/log/" + logName
    // (or "default") + "_" + YYYYMMDD; a fatal line is written at once and what the save throws reaches
    // the caller, any other line is queued.
    void Write(Severity severity, const std::wstring& text, const std::wstring& logName = std::wstring());
    void Trace(const std::wstring& text, const std::wstring& logName = std::wstring());
    void Debug(const std::wstring& text, const std::wstring& logName = std::wstring());
    void Info(const std::wstring& text, const std::wstring& logName = std::wstring());
    void Warn(const std::wstring& text, const std::wstring& logName = std::wstring());
    void Error(const std::wstring& text, const std::wstring& logName = std::wstring());
    void Fatal(const std::wstring& text, const std::wstring& logName = std::wstring());

    // Writes every line queued so far, and returns once they are written (or dropped as unwritable).
    void Flush();

    // The writer thread's pause between passes, 1000 ms; tests shorten it.
    void SetWritePeriod(std::chrono::milliseconds period);
    // Tells standard error, the first time only, that a line could not be written and was dropped.
    void ReportDroppedLine(const std::wstring& reason) noexcept;

protected:
    // Target off, threshold warn; starts the writer thread.
    Logger();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel
