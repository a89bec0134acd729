#pragma once

#include <string>
#include <string_view>

namespace norvane::graphics {

// Wide text as UTF-8; code points that are no characters become U+FFFD.
std::string ToUtf8(std::wstring_view text);

}  // namespace norvane::graphics
