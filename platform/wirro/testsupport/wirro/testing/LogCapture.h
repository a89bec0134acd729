#pragma once
// While it lives, every line that reaches a log4cxx logger (the root logger by default, and so
// every logger that passes its lines up) is kept for the test to read. Safe across threads.

#include <memory>
#include <string>
#include <vector>

namespace wirro::testing {

// Keeps the lines of a logger for a test.
class LogCapture {
public:
    // One captured log line.
    struct Line {
        std::string level;
        std::string logger;
        std::string message;
    };

    explicit LogCapture(const std::string& logger = std::string());
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Adds the capture to its logger again, after a configuration that replaced its appenders.
    void attach();

    std::vector<Line> lines() const;
    // The messages that hold the bytes.
    std::vector<std::string> holding(const std::string& bytes) const;

    class Appender;

private:
    std::string m_logger;
    std::shared_ptr<Appender> m_appender;
};

}  // namespace wirro::testing
