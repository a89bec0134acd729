#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace skylift::testing {

// What a call wrote on standard output and standard error.
struct Console {
    std::string out;
    std::string err;
};

template <class Call>
Console captureConsole(Call&& call) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    call();
    Console console;
    console.out = ::testing::internal::GetCapturedStdout();
    console.err = ::testing::internal::GetCapturedStderr();
    return console;
}

// Polls the condition until it holds or the time is up; whether it held.
template <class Condition>
bool eventually(Condition&& condition, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace skylift::testing
