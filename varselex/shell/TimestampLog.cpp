/*
 * Keeps one output stream behind one mutex, which open, write, close and state query each hold
 * until they return, so lines from different threads cannot interleave and a close cannot cut into
 * a write.
 */
#include "varselex/shell/TimestampLog.h"

TimestampLog& TimestampLog::Instance()
{
    static TimestampLog log;
    return log;
}

bool TimestampLog::Open(const std::filesystem::path& file)
{
    std::lock_guard lock(mutex_);
    if (stream_.is_open()) {
        return true;
    }
    stream_.clear();
    stream_.open(file, std::ios::out | std::ios::trunc);
    if (!stream_.is_open()) {
        return false;
    }
    stream_ << std::fixed;
    stream_.precision(0);
    return true;
}

void TimestampLog::WriteLine(const std::string& text)
{
    std::lock_guard lock(mutex_);
    stream_ << text << '\n';
    // Flushing per line hands each entry to the system before the lock is released.
    stream_.flush();
}

void TimestampLog::Close()
{
    std::lock_guard lock(mutex_);
    if (stream_.is_open()) {
        stream_.close();
    }
}

bool TimestampLog::IsOpen() const
{
    std::lock_guard lock(mutex_);
    return stream_.is_open();
}
