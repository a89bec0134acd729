/*
 * Logs a message, then throws it; the temporary log record is destroyed at the end of its
 * statement, before the throw.
 */
#include "tesselcore/dom/detail/LoggedError.h"

#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/LogRecord.h"

namespace norvane::tessel::dom::detail {

void ThrowLogged(const char* prettyFunction, int line, const std::wstring& message)
{
    LogRecord(Logger::Severity::Error, std::wstring()).Prefix(prettyFunction, line) << message;
    throw Exception(message);
}

}  // namespace norvane::tessel::dom::detail
