/*
 * Turns a binary local-storage file into readable text. The file is read whole, decoded into a
 * StorageMap and printed from it, with Quoted making each key and value safe to show on one line.
 * Pairs go to standard output and complaints to standard error. The exit code is 0 for a file
 * decoded to its end, 1 for one unreadable or cut short, and 2 for bad arguments.
 */
#include "dataservice/service/LocalStorageFormat.h"
#include "tesselcore/runtime/Utility.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using norvane::tessel::Utility;
using norvane::tessel::dataservice::StorageMap;

// The text as a double-quoted UTF-8 string with JSON escapes; a lone surrogate, which UTF-8 cannot
// hold, is written as its \u escape.
std::string Quoted(const std::wstring& text)
{
    std::string out = "\"";
    std::wstring plain;
    // Puts the pending plain run out before the sequence, so the two keep their order in the text.
    const auto escape = [&](const std::string& sequence) {
        out += Utility::ConvertString(plain) + sequence;
        plain.clear();
    };
    for (const wchar_t unit : text) {
        const auto character = static_cast<char32_t>(unit);
        if (character == U'"' || character == U'\\') {
            escape(std::string("\\") + static_cast<char>(character));
        } else if (character == U'\n') {
            escape("\\n");
        } else if (character == U'\r') {
            escape("\\r");
        } else if (character == U'\t') {
            escape("\\t");
        } else if (character < 0x20 || (character >= 0xD800 && character <= 0xDFFF)) {
            // Seven bytes are used: backslash, u, four digits and the terminator. Four digits
            // suffice, as no unit reaching here exceeds 0xDFFF.
            char sequence[8];
            std::snprintf(sequence, sizeof sequence, "\\u%04X", static_cast<unsigned>(character));
            escape(sequence);
        } else {
            plain.push_back(unit);
        }
    }
    // The closing quote goes through escape too, or a trailing plain run would be lost.
    escape("\"");
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || std::string(argv[1]).starts_with("-")) {
        std::fprintf(stderr, "usage: %s FILE\n  Prints the pairs of a local-storage file, one \"key\": \"value\" a line,\n  as the program loads them, in key order.\n",
                     argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    StorageMap pairs;
    // Pairs before a damaged entry are still printed. With 28 bytes of which 12 decode, the
    // message names byte 12 and the last 16 bytes.
    const std::size_t complete = norvane::tessel::dataservice::DecodeLocalStorage(bytes, pairs);
    for (const auto& [key, value] : pairs) {
        std::printf("%s: %s\n", Quoted(key).c_str(), Quoted(value).c_str());
    }
    if (complete < bytes.size()) {
        std::fprintf(stderr, "%s: the entry at byte %zu is cut short or malformed; the last %zu bytes were not read\n", argv[0],
                     complete, bytes.size() - complete);
        return 1;
    }
    return 0;
}
