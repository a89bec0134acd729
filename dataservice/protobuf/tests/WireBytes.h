#pragma once

#include <string>

// Wire bytes written as lower-case hexadecimal pairs separated by spaces ("08 01 12 01 78").
namespace norvane::tessel::comm::test {

std::string Hex(const std::string& bytes);
// The bytes of such a text; throws std::invalid_argument for one that is not.
std::string Bytes(const std::string& hex);

}  // namespace norvane::tessel::comm::test
