#pragma once

#include <string>

namespace norvane::tessel::dom::detail {

// Writes the message at level error under the function's qualified name, then throws it as an Exception.
[[noreturn]] void ThrowLogged(const char* prettyFunction, int line, const std::wstring& message);

}  // namespace norvane::tessel::dom::detail
