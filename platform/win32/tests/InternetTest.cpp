/*
 * Checks that the environment variable overrides the measured connection state only when it is
 * exactly "1" or "0".
 */
#include "platform/win32/Internet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(HasInternetConnection, TheVariableForcesTheAnswerOnlyWithOneOrZero)
{
    constexpr const char* kName = "VARSELEX_INTERNET";
    const char* before = std::getenv(kName);
    // Copied because later setenv and unsetenv calls may invalidate the pointer from getenv.
    const std::string previous = before != nullptr ? before : "";
    unsetenv(kName);
    // Taken with the variable unset, as the answer that the other values must fall back to,
    // whether the machine is online or not.
    const bool measured = win32::HasInternetConnection();

    struct Case {
        const char* value;
        bool online;
    };
    const Case cases[] = {{"1", true}, {"0", false}, {"", measured}, {"yes", measured}, {"10", measured}, {" 1", measured}};
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string("VARSELEX_INTERNET=\"") + each.value + "\"");
        setenv(kName, each.value, 1);
        EXPECT_EQ(win32::HasInternetConnection(), each.online);
    }
    if (before != nullptr) {
        setenv(kName, previous.c_str(), 1);
    } else {
        unsetenv(kName);
    }
}

}  // namespace
