#pragma once

#include "skylift/ServiceProxy.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace skylift::fuzz {

// The nine operations' answer readers, picked by a number; the fuzz target and its seeds agree on it.
constexpr std::uint8_t operationCount = 9;

// The name of the operation that pick names, modulo the operation count.
const char* operationName(std::uint8_t pick);

// Reads one answer of the operation that pick names, modulo the operation count, with the proxy's
// recv_ form; answers the call's code.
int receiveAnswer(UpWellServiceSoapBindingProxy& proxy, std::uint8_t pick);

// Hands the bytes to the proxy's reads through its frecv hook, with no socket; they must outlive it.
class AnswerBytes {
public:
    AnswerBytes(UpWellServiceSoapBindingProxy& proxy, const std::uint8_t* data, std::size_t size);

private:
    static std::size_t feed(struct soap* context, char* buffer, std::size_t length);

    const std::uint8_t* data_;
    std::size_t size_;
};

}  // namespace skylift::fuzz
