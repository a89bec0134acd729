/*
 * Captures what a writer puts on a protobuf output stream as a string, builds byte strings from
 * integers and renders them as hexadecimal text.
 */
#include "BinaryBytes.h"

#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include <cstdio>

namespace rqservice::testing {

std::string bytesWritten(const std::function<void(google::protobuf::io::CodedOutputStream*)>& write) {
    std::string bytes;
    {
        // The inner scope destroys the coded stream before the return, which hands back unused
        // buffer space; until then the string can be longer than what was written.
        google::protobuf::io::StringOutputStream sink(&bytes);
        google::protobuf::io::CodedOutputStream out(&sink);
        write(&out);
    }
    return bytes;
}

std::string envelopeOf(const IData& record) {
    return bytesWritten([&](google::protobuf::io::CodedOutputStream* out) { record.encode(out); });
}

std::string bytes(std::initializer_list<int> values) {
    std::string data;
    for (const int value : values) {
        data.push_back(static_cast<char>(value));
    }
    return data;
}

std::string hex(const std::string& data) {
    std::string text;
    // Unsigned, or 0xFF would widen to a negative int and print as FFFFFFFF.
    for (const unsigned char byte : data) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        text += (text.empty() ? "" : " ") + std::string(digits);
    }
    return text;
}

}  // namespace rqservice::testing
