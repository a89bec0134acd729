#pragma once

#include <cstdint>

namespace norvane::tessel::dataservice {

// One entry of the market backend's code table and search history; starts zeroed. Texts are
// NUL-terminated; a longer text keeps as many leading bytes as fit before the terminator.
struct CodeTableItem {
    std::int16_t type = 0;
    // "SH" or "SZ".
    char market[16] = {};
    char code[32] = {};
    // In the ANSI code page (GBK).
    char name[64] = {};
    // The registration mark the code-entry widget shows.
    bool isReg = false;
};

}  // namespace norvane::tessel::dataservice
