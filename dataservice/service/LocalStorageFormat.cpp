/*
 * Converts a StorageMap to and from a flat run of length-prefixed UTF-16 fields, two per pair.
 * Encoding and decoding build the bytes by shifts, so the format does not depend on the machine's
 * byte order.
 */
#include "dataservice/service/LocalStorageFormat.h"

namespace norvane::tessel::dataservice {

namespace {

void AppendLittleEndian32(std::string& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

void AppendField(std::string& bytes, const std::u16string& units)
{
    // The length counts bytes, not units: "ab" becomes 04 00 00 00 61 00 62 00.
    AppendLittleEndian32(bytes, static_cast<std::uint32_t>(units.size() * 2));
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
}

// Reads one length field and its code units at `at`; false, leaving `at` anywhere, when the field
// is cut short or its length is out of bounds.
bool ReadField(std::string_view bytes, std::size_t& at, std::wstring& text)
{
    // The subtraction is unsigned and relies on `at` never passing the end, which holds because it
    // advances only over bytes already checked.
    if (bytes.size() - at < 4) {
        return false;
    }
    std::uint32_t raw = 0;
    for (int i = 0; i < 4; ++i) {
        // The cast to unsigned char prevents sign extension of bytes from 0x80 up.
        raw |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    const auto length = static_cast<std::int32_t>(raw);
    if (length < 0 || length > kLocalStorageMaxFieldBytes) {
        return false;
    }
    at += 4;
    // A length of 5 gives 2 units, and `at` then moves on by 4 bytes, not 5.
    const std::size_t unitCount = static_cast<std::size_t>(length) / 2;
    if (bytes.size() - at < unitCount * 2) {
        return false;
    }
    std::u16string units(unitCount, u'\0');
    for (std::size_t i = 0; i < unitCount; ++i) {
        const auto low = static_cast<unsigned char>(bytes[at + 2 * i]);
        const auto high = static_cast<unsigned char>(bytes[at + 2 * i + 1]);
        units[i] = static_cast<char16_t>(low | (high << 8));
    }
    at += unitCount * 2;
    text = FromUtf16(units);
    return true;
}

}  // namespace

std::string EncodeLocalStorage(const StorageMap& pairs)
{
    std::string bytes;
    std::size_t size = 0;
    for (const auto& [key, value] : pairs) {
        // Two 4-byte lengths plus the units: key "a" and value "bc" take 8 + 2 * 3 = 14 bytes.
        size += 8 + 2 * (Utf16Length(key) + Utf16Length(value));
    }
    bytes.reserve(size);
    for (const auto& [key, value] : pairs) {
        AppendField(bytes, ToUtf16(key));
        AppendField(bytes, ToUtf16(value));
    }
    return bytes;
}

std::size_t DecodeLocalStorage(std::string_view bytes, StorageMap& pairs)
{
    std::size_t complete = 0;
    while (complete < bytes.size()) {
        std::size_t at = complete;
        std::wstring key;
        std::wstring value;
        if (!ReadField(bytes, at, key) || !ReadField(bytes, at, value)) {
            break;
        }
        pairs.insert_or_assign(std::move(key), std::move(value));
        // Advances only after both fields were read, so a key without its value is not counted.
        complete = at;
    }
    return complete;
}

}  // namespace norvane::tessel::dataservice
