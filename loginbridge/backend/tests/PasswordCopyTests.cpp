#include "loginbridge/detail/PasswordCopy.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using namespace norvane::tessel::dornlogin::detail;

// Every byte of the copy's buffer that a text can have held.
std::string BufferOf(const std::string& copy)
{
    return std::string(copy.data(), copy.capacity());
}

TEST(PasswordCopy, TheHashWrittenOverTheCopyStaysInItsBuffer)
{
    for (const std::string& password : {std::string("p1"), std::string(40, 'f'), std::string(63, 'g'), std::string(100, 'h')}) {
        SCOPED_TRACE(password.size());
        std::string copy;
        CopyPassword(copy, password);
        EXPECT_EQ(copy, password);
        const char* const buffer = copy.data();
        // As the SDK writes the hash over the copy: from its 40 hex digits and their terminator.
        const char hex[41] = "0123456789abcdef0123456789abcdef01234567";
        copy = hex;
        EXPECT_EQ(copy.data(), buffer) << "no earlier buffer went back unscrubbed";
    }
}

TEST(PasswordCopy, ScrubOnExitZeroesTheWholeBuffer)
{
    for (const std::string& password : {std::string("p1"), std::string(100, 'h')}) {
        SCOPED_TRACE(password.size());
        std::string copy;
        {
            const ScrubOnExit scrub(copy);
            CopyPassword(copy, password);
            // Shorter text written over it leaves the password's tail in the buffer until the scrub.
            copy = "ab";
        }
        EXPECT_TRUE(copy.empty());
        EXPECT_EQ(BufferOf(copy), std::string(copy.capacity(), '\0'));
    }
}

TEST(PasswordCopy, ScrubOnExitAlsoRunsWhenTheScopeThrows)
{
    std::string copy;
    try {
        const ScrubOnExit scrub(copy);
        CopyPassword(copy, "secret");
        throw std::runtime_error("login failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(BufferOf(copy), std::string(copy.capacity(), '\0'));
}

}  // namespace
