/*
 * Goes through wide text, the common step between the two encodings.
 */
#include "loginbridge/backend/Utf8ToAnsi.h"

#include "platform/win32/Text.h"

namespace norvane::tessel::dornlogin {

std::string Utf8ToAnsi(const char* utf8)
{
    return win32::WideToAnsi(win32::Utf8ToWide(utf8 ? utf8 : ""));
}

}  // namespace norvane::tessel::dornlogin
