#pragma once

#include "platform/win32/Debug.h"

#include <mutex>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// While it lives, the library logger sends every line of every level to this capture instead of a file.
// Any thread may log into it while a test reads it.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines written so far, as UTF-8, each "<time> <level> text" without the line end.
    std::vector<std::string> Lines() const;
    // The lines that contain the text.
    std::vector<std::string> Find(const std::string& text) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    win32::DebugOutputSink previous_;
};

}  // namespace norvane::tessel::test
