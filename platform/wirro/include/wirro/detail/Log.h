#pragma once
// The library's log lines, on the log4cxx loggers "wirro" (clients) and "dornsim" (the simulated
// server). They name connections, kinds, ids and sizes, never what a body holds.

#include <log4cxx/logger.h>

#include <string>

namespace wirro::detail {

inline void logLine(const char* logger, const log4cxx::LevelPtr& level, const std::string& text) {
    const log4cxx::LoggerPtr target = log4cxx::Logger::getLogger(logger);
    if (target->isEnabledFor(level)) {
        target->forcedLogLS(level, text, LOG4CXX_LOCATION);
    }
}

inline void logInfo(const std::string& text) {
    logLine("wirro", log4cxx::Level::getInfo(), text);
}

inline void logWarn(const std::string& text) {
    logLine("wirro", log4cxx::Level::getWarn(), text);
}

}  // namespace wirro::detail
