// Fuzz target of the TCP probe's reading of an HTTP answer: the bytes as the start of the answer. A
// status is a three-digit code, found only after "HTTP/" and only in the first line.

#include "backendthird/detail/HttpExchange.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string answer(reinterpret_cast<const char*>(data), size);
    const int status = backendthird::detail::HttpExchange::StatusOf(answer);
    if (status == 0) {
        return 0;
    }
    const std::string code = std::to_string(status);
    const std::size_t at = answer.find(' ');
    if (status < 100 || status > 999 || !answer.starts_with("HTTP/") || answer.compare(at + 1, 3, code) != 0 ||
        at > answer.find_first_of("\r\n")) {
        std::fprintf(stderr, "status %d read from an answer that does not carry it\n", status);
        std::abort();
    }
    return 0;
}
