#pragma once

#include "platform/win32/Process.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/Logger.h"
#include "tesselcore/runtime/Utility.h"

#include <concepts>
#include <exception>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

// Starts a log statement to the default log with the standard prefix:
//     TESSEL_LOG(Error) << L"Failed to load '" << path << L"'.";
// The level is one of Trace, Debug, Info, Warn, Error, Fatal; the line is written when the statement ends.
#define TESSEL_LOG(level) TESSEL_LOG_TO(level, std::wstring())
// The same to the log of the given name.
#define TESSEL_LOG_TO(level, logName)                                                                          \
    ::norvane::tessel::LogRecord(::norvane::tessel::Logger::Severity::level, logName)                          \
        .Prefix(__PRETTY_FUNCTION__, __LINE__)

namespace norvane::tessel {

// One log statement: collects its text and hands it to the Logger when it is destroyed.
class LogRecord {
public:
    // The severity tags of the constructors that take only the log name.
    struct Trace {};
    struct Debug {};
    struct Info {};
    struct Warn {};
    struct Error {};
    struct Fatal {};

    // A severity outside 0 to 5 writes nothing.
    LogRecord(int severity, std::wstring logName) : severity_(severity), logName_(std::move(logName)) {}
    LogRecord(Logger::Severity severity, std::wstring logName) : LogRecord(static_cast<int>(severity), std::move(logName)) {}
    explicit LogRecord(Trace, std::wstring logName = std::wstring()) : LogRecord(Logger::Severity::Trace, std::move(logName)) {}
    explicit LogRecord(Debug, std::wstring logName = std::wstring()) : LogRecord(Logger::Severity::Debug, std::move(logName)) {}
    explicit LogRecord(Info, std::wstring logName = std::wstring()) : LogRecord(Logger::Severity::Info, std::move(logName)) {}
    explicit LogRecord(Warn, std::wstring logName = std::wstring()) : LogRecord(Logger::Severity::Warn, std::move(logName)) {}
    explicit LogRecord(Error, std::wstring logName = std::wstring()) : LogRecord(Logger::Severity::Error, std::move(logName)) {}
    explicit LogRecord(Fatal, std::wstring logName = std::wstring()) : LogRecord(Logger::Severity::Fatal, std::move(logName)) {}
    LogRecord(const LogRecord&) = delete;
    LogRecord& operator=(const LogRecord&) = delete;

    // Writes the collected text unless it is empty. A line that cannot be written is dropped and
    // reported once on standard error: a log statement never throws.
    ~LogRecord()
    {
        if (severity_ < 0 || severity_ > 5) {
            return;
        }
        std::shared_ptr<Logger> logger;
        try {
            const std::wstring line = text.str();
            if (line.empty()) {
                return;
            }
            logger = Logger::GetInstance();
            logger->Write(static_cast<Logger::Severity>(severity_), line, logName_);
        } catch (const Exception& failure) {
            if (logger != nullptr) {
                logger->ReportDroppedLine(failure.GetMessageAsString());
            }
        } catch (const std::exception& failure) {
            if (logger != nullptr) {
                logger->ReportDroppedLine(Utility::ConvertString(std::string(failure.what())));
            }
        }
    }

    // Streams "<" qualified function name ":" thread id ":" line "> - ".
    LogRecord& Prefix(const char* prettyFunction, int line)
    {
        text << L"<" << Utility::ConvertString(QualifiedFunctionName(prettyFunction)) << L":"
             << win32::GetCurrentThreadId() << L":" << line << L"> - ";
        return *this;
    }

    // Narrow text is UTF-8.
    LogRecord& operator<<(const char* value)
    {
        text << Utility::ConvertString(std::string(value != nullptr ? value : ""));
        return *this;
    }
    LogRecord& operator<<(const std::string& value)
    {
        text << Utility::ConvertString(value);
        return *this;
    }
    LogRecord& operator<<(const wchar_t* value)
    {
        text << (value != nullptr ? value : L"");
        return *this;
    }
    LogRecord& operator<<(const std::wstring& value)
    {
        text << value;
        return *this;
    }
    template <std::integral Integer>
        requires(!std::same_as<Integer, bool> && !std::same_as<Integer, char> && !std::same_as<Integer, wchar_t>)
    LogRecord& operator<<(Integer value)
    {
        text << value;
        return *this;
    }

    // The function's qualified name cut out of __PRETTY_FUNCTION__, without return type, parameters,
    // qualifiers and "[with ...]" clause: "norvane::tessel::Json::Load".
    static std::string QualifiedFunctionName(std::string_view prettyFunction);

    // The statement's text; streaming into it directly takes any value a wide stream takes.
    std::wostringstream text;

private:
    int severity_;
    std::wstring logName_;
};

// The name under which other parts of the system know the log statement.
using LogStream = LogRecord;

}  // namespace norvane::tessel
