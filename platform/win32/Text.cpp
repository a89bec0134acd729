/*
 * Converts text between UTF-8, wide strings and GBK, putting a replacement in place of what cannot
 * be converted instead of failing. The two UTF-8 directions go code point by code point through
 * Boost.Locale, and WideToAnsi goes through iconv. One wide unit is taken as one whole code point,
 * which needs a 32-bit wchar_t as on Linux.
 */
#include "platform/win32/Text.h"

#include <boost/locale/utf.hpp>

#include <iconv.h>

#include <memory>

namespace win32 {

namespace {

using Utf8 = boost::locale::utf::utf_traits<char>;
constexpr wchar_t kReplacement = 0xFFFD;

struct IconvCloser {
    void operator()(void* converter) const { iconv_close(static_cast<iconv_t>(converter)); }
};

}  // namespace

std::wstring Utf8ToWide(std::string_view utf8)
{
    std::wstring text;
    text.reserve(utf8.size());
    auto position = utf8.begin();
    while (position != utf8.end()) {
        auto next = position;
        // Decoding advances next only, so position still marks the lead byte if the sequence is
        // bad.
        const boost::locale::utf::code_point point = Utf8::decode(next, utf8.end());
        if (boost::locale::utf::is_valid_codepoint(point)) {
            text.push_back(static_cast<wchar_t>(point));
            position = next;
            continue;
        }
        // The decoder may have consumed the start of the next character; resume right after the bad
        // lead byte, skipping only the continuation bytes that belong to it.
        text.push_back(kReplacement);
        ++position;
        // For E4 BD 41 the decoder fails at 41: E4 is passed, BD is skipped as its continuation,
        // and 41 is read again as the letter A, giving U+FFFD and A.
        while (position != utf8.end() && Utf8::is_trail(*position)) {
            ++position;
        }
    }
    return text;
}

std::string WideToUtf8(std::wstring_view text)
{
    std::string utf8;
    utf8.reserve(text.size());
    auto out = std::back_inserter(utf8);
    for (const wchar_t unit : text) {
        const auto point = static_cast<boost::locale::utf::code_point>(unit);
        out = Utf8::encode(boost::locale::utf::is_valid_codepoint(point) ? point : kReplacement, out);
    }
    return utf8;
}

std::string WideToAnsi(std::wstring_view text)
{
    const iconv_t opened = iconv_open("GBK", "WCHAR_T");
    if (opened == reinterpret_cast<iconv_t>(-1)) {
        return std::string(text.size(), '?');
    }
    const std::unique_ptr<void, IconvCloser> converter(opened);
    std::string ansi;
    ansi.reserve(text.size() * 2);
    // One character at a time, so that a character GBK lacks costs exactly itself.
    for (wchar_t unit : text) {
        if (unit == 0) {
            break;
        }
        char* in = reinterpret_cast<char*>(&unit);
        std::size_t inLeft = sizeof unit;
        // A GBK character takes one or two bytes, so eight leave ample room.
        char bytes[8];
        char* out = bytes;
        std::size_t outLeft = sizeof bytes;
        if (iconv(opened, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
            ansi.push_back('?');
            continue;
        }
        ansi.append(bytes, out);
    }
    return ansi;
}

}  // namespace win32
