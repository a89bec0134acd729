/*
 * Splits a version answer into fields and derives the event code, message and optional values from
 * them. Positions count non-empty fields only, so "0001;;2.0" yields 2.0 as the version.
 */
#include "backendthird/detail/VersionAnswer.h"

#include <boost/tokenizer.hpp>

#include <charconv>
#include <vector>

namespace norvane::tessel::thirdbackend::detail {

namespace {

constexpr std::size_t kStatusField = 0;
constexpr std::size_t kVersionField = 1;
constexpr std::size_t kSizeField = 4;

std::int32_t PackageSize(const std::string& field)
{
    std::int32_t size = 0;
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, size);
    // Both checks are needed: "12x" parses as 12 but stops before the end, and "2147483648"
    // reaches the end but is out of range. Each gives 0.
    return error == std::errc() && stop == end ? size : 0;
}

}  // namespace

VersionAnswer ReadVersionAnswer(const std::string& answer)
{
    // The tokenizer drops empty fields by default.
    const boost::tokenizer<boost::char_separator<char>> tokens(answer, boost::char_separator<char>(";"));
    const std::vector<std::string> fields(tokens.begin(), tokens.end());
    VersionAnswer read;
    // Taken for "" and ";;;" alike; the code keeps its initial kFailure.
    if (fields.empty()) {
        read.message = "QxUpdate info error:" + answer;
        return read;
    }
    read.status = fields[kStatusField];
    read.message = "QxUpdate get update version info: " + read.status;
    read.code = read.status == "0000" ? kNoNewVersion : kNewVersion;
    if (fields.size() > kVersionField) {
        read.newVersion = fields[kVersionField];
    }
    if (fields.size() > kSizeField) {
        read.packageSize = PackageSize(fields[kSizeField]);
    }
    return read;
}

}  // namespace norvane::tessel::thirdbackend::detail
