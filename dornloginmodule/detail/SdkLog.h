#pragma once
// The login SDK's log lines, on the log4cxx logger "RQStdFile". A line starts with the object's
// address in decimal and the qualified method name, each in square brackets, which no layout can
// produce:
//     DORN_LOG_INFO(this, "Dorn_SDK::CProxyClient::doOnceLogin",
//                   "[proxy_login_status] status = %1%, message = %2%", 4, "登录中");
// The message is a boost::format text filled in argument order; one that does not fit its
// arguments gives a line saying so, never an exception. Texts are UTF-8.

#include <log4cxx/helpers/pool.h>
#include <log4cxx/logger.h>
#include <log4cxx/patternlayout.h>
#include <log4cxx/propertyconfigurator.h>
#include <log4cxx/rolling/rollingfileappender.h>
#include <log4cxx/rolling/timebasedrollingpolicy.h>

#include <boost/algorithm/string/replace.hpp>
#include <boost/format.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#define DORN_LOG_INFO(object, function, ...) \
    ::Dorn_SDK::detail::logSdkLine(::log4cxx::Level::getInfo(), ::Dorn_SDK::detail::linePrefix(object, function), __VA_ARGS__)
#define DORN_LOG_WARN(object, function, ...) \
    ::Dorn_SDK::detail::logSdkLine(::log4cxx::Level::getWarn(), ::Dorn_SDK::detail::linePrefix(object, function), __VA_ARGS__)
// The same line without the prefix, for the few lines of the SDK that have none.
#define DORN_LOG_INFO_PLAIN(...) ::Dorn_SDK::detail::logSdkLine(::log4cxx::Level::getInfo(), std::string(), __VA_ARGS__)

namespace Dorn_SDK {

namespace detail {

inline log4cxx::LoggerPtr sdkLogger() {
    static const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("RQStdFile");
    return logger;
}

inline std::string linePrefix(const void* object, const std::string& function) {
    return "[" + std::to_string(reinterpret_cast<std::intptr_t>(object)) + "] [" + function + "] ";
}

template <class... Args>
std::string formatMessage(const std::string& format, const Args&... args) {
    try {
        boost::format message(format);
        static_cast<void>((message % ... % args));
        return message.str();
    } catch (const boost::io::format_error& error) {
        return std::string("log format error (") + error.what() + "): " + format;
    }
}

template <class... Args>
void logSdkLine(const log4cxx::LevelPtr& level, const std::string& prefix, const std::string& format,
                const Args&... args) {
    const log4cxx::LoggerPtr& logger = sdkLogger();
    if (logger->isEnabledFor(level)) {
        // The log text type is UTF-8 here; the char overloads would convert by the process locale.
        logger->forcedLogLS(level, prefix + formatMessage(format, args...), LOG4CXX_LOCATION);
    }
}

}  // namespace detail

// Sets up "RQStdFile" for a program whose Resources folder lies in homeFolder, for the SDK's logger and
// the RPC library's: from
// Resources/config/log4cxx.properties when that file exists, else as a UTF-8 file of INFO lines
// and above, Resources/log/RQStdFile_<yyyymmdd>.log beside the framework's logs, one per day.
inline void ConfigureSdkLog(const std::string& homeFolder) {
    const std::filesystem::path resources = std::filesystem::path(homeFolder) / "Resources";
    const std::filesystem::path properties = resources / "config" / "log4cxx.properties";
    std::error_code error;
    if (std::filesystem::is_regular_file(properties, error)) {
        log4cxx::PropertyConfigurator::configure(log4cxx::File(properties.string()));
        return;
    }
    const std::filesystem::path folder = resources / "log";
    std::filesystem::create_directories(folder, error);
    log4cxx::helpers::Pool pool;
    const auto policy = std::make_shared<log4cxx::rolling::TimeBasedRollingPolicy>();
    // A '%' of the folder is no conversion of the pattern.
    policy->setFileNamePattern(boost::algorithm::replace_all_copy(folder.string(), "%", "%%") +
                               "/RQStdFile_%d{yyyyMMdd}.log");
    policy->activateOptions(pool);
    const auto appender = std::make_shared<log4cxx::rolling::RollingFileAppender>();
    appender->setName("RQStdFile");
    appender->setLayout(std::make_shared<log4cxx::PatternLayout>("%d{yyyy-MM-dd HH:mm:ss,SSS} %-5p [%t] %m%n"));
    appender->setEncoding("UTF-8");
    appender->setAppend(true);
    appender->setRollingPolicy(policy);
    appender->activateOptions(pool);
    // The RPC library's client lines ("wirro") go to the same file as the SDK's own.
    for (const log4cxx::LoggerPtr& logger : {detail::sdkLogger(), log4cxx::Logger::getLogger(std::string("wirro"))}) {
        logger->removeAppender(std::string("RQStdFile"));
        logger->addAppender(appender);
        logger->setLevel(log4cxx::Level::getInfo());
        logger->setAdditivity(false);
    }
}

}  // namespace Dorn_SDK
