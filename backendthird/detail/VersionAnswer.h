#pragma once

#include "backendthird/detail/UpdateEvent.h"

#include <cstdint>
#include <optional>
#include <string>

namespace norvane::tessel::thirdbackend::detail {

// A version answer "STATUS;VERSION;...;...;SIZE" as the version check reads it: split at every ";",
// empty fields skipped, so that separators in a row or at either end make no field.
struct VersionAnswer {
    // kNewVersion for a status other than "0000", kNoNewVersion for "0000", kFailure when there is no
    // field at all.
    int code = kFailure;
    // "QxUpdate get update version info: " + status, or "QxUpdate info error:" + the answer.
    std::string message;
    // Field 0.
    std::string status;
    // Field 1, when there is one.
    std::optional<std::string> newVersion;
    // Field 4, when there is one: its value when it is wholly a decimal number in the 32-bit range, else 0.
    std::optional<std::int32_t> packageSize;
};

VersionAnswer ReadVersionAnswer(const std::string& answer);

}  // namespace norvane::tessel::thirdbackend::detail
