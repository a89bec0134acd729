// Fuzz target of the version check's reading of an answer: the bytes as the service's version answer,
// split into fields, field 4 read as the package size, and the event built from what was read, its
// texts decoded from UTF-8. Each result is checked against what the answer's fields say.

#include "backendthird/detail/UpdateEvent.h"
#include "backendthird/detail/VersionAnswer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using norvane::tessel::thirdbackend::detail::MakeUpdateResponse;
using norvane::tessel::thirdbackend::detail::ReadVersionAnswer;
using norvane::tessel::thirdbackend::detail::VersionAnswer;
namespace codes = norvane::tessel::thirdbackend::detail;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The runs of bytes between the ";" separators, the empty ones left out.
std::vector<std::string> Fields(const std::string& answer)
{
    std::vector<std::string> fields;
    std::string field;
    for (const char c : answer + ";") {
        if (c != ';') {
            field += c;
        } else if (!field.empty()) {
            fields.push_back(field);
            field.clear();
        }
    }
    return fields;
}

// A decoded text holds Unicode scalar values only, at most one for each byte it came from, and is
// empty only for an empty text.
void CheckDecoded(const std::wstring& decoded, const std::string& bytes)
{
    if (decoded.size() > bytes.size() || decoded.empty() != bytes.empty()) {
        Fail("a decoded text does not match its bytes");
    }
    for (const wchar_t unit : decoded) {
        const auto point = static_cast<std::uint32_t>(unit);
        if (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            Fail("a decoded text holds no Unicode scalar value");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string answer(reinterpret_cast<const char*>(data), size);
    const VersionAnswer read = ReadVersionAnswer(answer);
    const std::vector<std::string> fields = Fields(answer);
    if (fields.empty()) {
        if (read.code != codes::kFailure || read.message != "QxUpdate info error:" + answer || !read.status.empty() ||
            read.newVersion || read.packageSize) {
            Fail("an answer without fields is not an error");
        }
    } else {
        if (read.status != fields[0] || read.message != "QxUpdate get update version info: " + fields[0]) {
            Fail("the status is not field 0");
        }
        if (read.code != (fields[0] == "0000" ? codes::kNoNewVersion : codes::kNewVersion)) {
            Fail("the event code does not follow the status");
        }
        if (read.newVersion.has_value() != (fields.size() > 1) || (read.newVersion && *read.newVersion != fields[1])) {
            Fail("the new version is not field 1");
        }
        if (read.packageSize.has_value() != (fields.size() > 4)) {
            Fail("the package size is read without a field 4");
        }
        if (read.packageSize && *read.packageSize != 0 && fields[4].find_first_not_of("-0123456789") != std::string::npos) {
            Fail("a package size from a field that is no number");
        }
        if (read.packageSize && fields[4].size() <= 9 && fields[4].find_first_not_of("0123456789") == std::string::npos &&
            *read.packageSize != std::stoi(fields[4])) {
            Fail("the package size is not the number in field 4");
        }
    }
    const std::string newVersion = read.newVersion.value_or(std::string());
    const auto response =
        MakeUpdateResponse(read.code, read.message, {"1.0", newVersion, read.status}, read.packageSize.value_or(0));
    if (response->code != read.code || response->downloaded_size != read.packageSize.value_or(0)) {
        Fail("the event does not carry the code and size it was built with");
    }
    CheckDecoded(response->status, read.status);
    CheckDecoded(response->new_version, newVersion);
    CheckDecoded(response->message, read.message);
    return 0;
}
