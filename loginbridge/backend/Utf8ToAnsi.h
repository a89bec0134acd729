#pragma once

#include <string>

namespace norvane::tessel::dornlogin {

// UTF-8 to the ANSI code page (GBK), through wide text: a character GBK cannot hold, and a byte that
// is no UTF-8, become '?'. A null pointer gives the empty text.
std::string Utf8ToAnsi(const char* utf8);

}  // namespace norvane::tessel::dornlogin
