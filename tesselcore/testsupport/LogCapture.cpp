/*
 * Points the logger at the debugger output and hooks that output with a sink that stores each text
 * as a line under the mutex.
 */
#include "tesselcore/testsupport/LogCapture.h"

#include "tesselcore/runtime/Logger.h"
#include "tesselcore/runtime/Utility.h"

namespace norvane::tessel::test {

LogCapture::LogCapture()
{
    const std::shared_ptr<Logger> logger = Logger::CreateInstance();
    logger->SetTarget(Logger::Target::Debugger);
    logger->SetSeverity(Logger::Severity::Trace);
    previous_ = win32::SetDebugOutputSink([this](const std::wstring& text) {
        std::string line = Utility::ConvertString(text);
        // Strips any run of line end characters, so "text\r\n" is stored as "text".
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    });
}

LogCapture::~LogCapture()
{
    // The sink captured this object's address, so it is replaced here, before the mutex and the
    // lines are destroyed.
    win32::SetDebugOutputSink(previous_);
    Logger::ReleaseInstance();
}

std::vector<std::string> LogCapture::Lines() const
{
    std::lock_guard lock(mutex_);
    return lines_;
}

void LogCapture::Clear()
{
    std::lock_guard lock(mutex_);
    lines_.clear();
}

std::vector<std::string> LogCapture::Find(const std::string& text) const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> found;
    for (const std::string& line : lines_) {
        if (line.find(text) != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

}  // namespace norvane::tessel::test
