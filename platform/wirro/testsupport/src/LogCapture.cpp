/*
 * Hooks an appender of its own into a log4cxx logger and keeps a copy of each event it receives.
 * The constructor attaches it, readers take snapshots under the appender's mutex, and the
 * destructor detaches it.
 */
#include "wirro/testing/LogCapture.h"

#include <log4cxx/appenderskeleton.h>
#include <log4cxx/logger.h>
#include <log4cxx/spi/loggingevent.h>

#include <mutex>

namespace wirro::testing {

class LogCapture::Appender : public log4cxx::AppenderSkeleton {
public:
    void close() override {}
    // Level, logger and message are stored as separate fields, so no layout is needed to format
    // them.
    bool requiresLayout() const override { return false; }

    // Returns a copy, so a test can walk the lines while other threads go on logging.
    std::vector<Line> lines() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

protected:
    void append(const log4cxx::spi::LoggingEventPtr& event, log4cxx::helpers::Pool&) override {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back({event->getLevel()->toString(), event->getLoggerName(), event->getMessage()});
    }

private:
    std::mutex m_mutex;
    std::vector<Line> m_lines;
};

namespace {

log4cxx::LoggerPtr loggerNamed(const std::string& name) {
    // An empty name stands for the root logger.
    return name.empty() ? log4cxx::Logger::getRootLogger() : log4cxx::Logger::getLogger(name);
}

}  // namespace

LogCapture::LogCapture(const std::string& logger) : m_logger(logger), m_appender(std::make_shared<Appender>()) {
    attach();
    const log4cxx::LoggerPtr target = loggerNamed(m_logger);
    // The level is changed only where info lines would be dropped; a logger already set to debug
    // keeps its finer level.
    if (!target->isInfoEnabled()) {
        target->setLevel(log4cxx::Level::getInfo());
    }
}

void LogCapture::attach() {
    const log4cxx::LoggerPtr target = loggerNamed(m_logger);
    // Removing first keeps a single registration when attach is called again, so no line is
    // recorded twice.
    target->removeAppender(m_appender);
    target->addAppender(m_appender);
}

LogCapture::~LogCapture() {
    loggerNamed(m_logger)->removeAppender(m_appender);
}

std::vector<LogCapture::Line> LogCapture::lines() const {
    return m_appender->lines();
}

std::vector<std::string> LogCapture::holding(const std::string& bytes) const {
    std::vector<std::string> found;
    // The search runs over a snapshot; lines logged meanwhile are not seen.
    for (const Line& line : lines()) {
        if (line.message.find(bytes) != std::string::npos) {
            found.push_back(line.message);
        }
    }
    return found;
}

}  // namespace wirro::testing
