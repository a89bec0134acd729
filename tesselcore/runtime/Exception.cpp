/*
 * Keeps an owned copy of the message, with a null C string stored as empty.
 */
#include "tesselcore/runtime/Exception.h"

namespace norvane::tessel {

Exception::Exception(const wchar_t* message)
    : message_(message != nullptr ? message : L"")
{
}

Exception::Exception(const std::wstring& message)
    : message_(message)
{
}

Exception::~Exception() = default;

}  // namespace norvane::tessel
