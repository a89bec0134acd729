#pragma once

#include <string>

namespace norvane::tessel {

// The one exception the framework throws; its message starts with an error kind such as "NotFoundError: ".
class Exception {
public:
    Exception() = default;
    explicit Exception(const wchar_t* message);
    explicit Exception(const std::wstring& message);
    Exception(const Exception& other) = default;
    Exception& operator=(const Exception& other) = default;
    virtual ~Exception();

    const std::wstring& GetMessageAsString() const { return message_; }
    // Valid while the exception lives.
    const wchar_t* GetMessageAsCString() const { return message_.c_str(); }

private:
    std::wstring message_;
};

}  // namespace norvane::tessel
