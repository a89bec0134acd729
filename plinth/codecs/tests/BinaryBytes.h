#pragma once
// The bytes that writers of the binary forms put on a coded output stream.

#include <recorda/recorda.h>

#include <google/protobuf/io/coded_stream.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace rqservice::testing {

std::string bytesWritten(const std::function<void(google::protobuf::io::CodedOutputStream*)>& write);

// The record's tagged envelope (IData::encode).
std::string envelopeOf(const IData& record);

// Bytes from their values, and bytes as upper-case hexadecimal pairs separated by blanks.
std::string bytes(std::initializer_list<int> values);
std::string hex(const std::string& data);

}  // namespace rqservice::testing
