#pragma once
// Copies of passwords that the login bridge makes are overwritten, their whole buffer, before the
// memory goes back.

#include <openssl/crypto.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace norvane::tessel::dornlogin::detail {

// Room that holds a typed password and the 40-digit hash written over it without moving the buffer,
// so that no earlier buffer is released unscrubbed.
constexpr std::size_t kPasswordRoom = 64;

// Copies the password into copy, whose buffer then holds at least kPasswordRoom bytes.
inline void CopyPassword(std::string& copy, std::string_view password)
{
    copy.reserve(std::max(kPasswordRoom, password.size() + 1));
    copy.assign(password);
}

// Overwrites the whole buffer of a password copy and empties it when the scope ends, also when it
// ends with an exception.
class ScrubOnExit {
public:
    explicit ScrubOnExit(std::string& copy) : copy_(copy) {}
    ~ScrubOnExit()
    {
        OPENSSL_cleanse(copy_.data(), copy_.capacity());
        copy_.clear();
    }
    ScrubOnExit(const ScrubOnExit&) = delete;
    ScrubOnExit& operator=(const ScrubOnExit&) = delete;

private:
    std::string& copy_;
};

}  // namespace norvane::tessel::dornlogin::detail
