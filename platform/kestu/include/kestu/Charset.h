#pragma once
// Conversions between UTF-8, GBK (the ANSI code page of the trading system) and wide text.

#include <string>

namespace kestu {

// Convert the text in place; the whole text or nothing: an invalid or cut-off sequence, or a
// character the other code page cannot hold, leaves the text as it was and gives -1. 0 on success.
int safeUtf82Gbk(std::string& text);
int safeGbk2Utf8(std::string& text);

// UTF-8 to wide text and back; bytes or units that are no character are left out.
std::wstring sToWString(const std::string& text);
std::string wsToString(const std::wstring& text);

}  // namespace kestu
