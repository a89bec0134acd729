#pragma once

#include <string>
#include <vector>

namespace skylift {

// The bond names of the service's list: the decoded bytes read as UTF-8 and split at the classic
// locale's white space into names in their order.
class BondNames {
public:
    // Invalid UTF-8 writes the conversion error on standard error and gives no names.
    static std::vector<std::wstring> parse(const std::string& utf8);
};

}  // namespace skylift
