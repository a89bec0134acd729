#pragma once

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

// The process-wide timestamp log, "Resources/log/timestamp.csv": opened (and emptied) at start-up,
// written by the head menu and the code-entry widget, closed at shut-down. Safe from any thread.
class TimestampLog {
public:
    static TimestampLog& Instance();

    // Opens the file for writing, emptying it; a log that is open already stays as it is, so its
    // writers go on reaching the file. False when the file cannot be opened; writes are then lost.
    bool Open(const std::filesystem::path& file);
    // Writes the text and a line feed, then flushes.
    void WriteLine(const std::string& text);
    void Close();
    bool IsOpen() const;

private:
    TimestampLog() = default;

    mutable std::mutex mutex_;
    std::ofstream stream_;
};
