#pragma once

#include <string>

// What the single-instance check found.
enum class InstanceCheck {
    // No other copy runs from this program's folder, or the trade-date restart lets this one start.
    Alone,
    // Another copy runs from the same folder: this one ends.
    Running,
    // The process list cannot be read: start-up stops without a word.
    NoProcessList,
};

// Looks for another running "VarselEX" whose executable lies at this program's path (canonical paths,
// compared exactly; a replaced file's " (deleted)" mark ignored). A tradeDateChange of exactly "Y" lets
// a second copy start. Throws what reading the paths throws.
InstanceCheck CheckSingleInstance(const std::wstring& tradeDateChange);
