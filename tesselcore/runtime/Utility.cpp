/*
 * Formats numbers for display, copies, converts, splits and trims text, and makes ids. Number
 * formatting runs in layers: MagnitudeOf picks a divisor and a word from the unrounded value,
 * RoundString rounds the quotient with Round and prints it, and the word goes on last, so code
 * that strips a zero fraction has to expect text behind it. The case mappers share one locale, and
 * GetUuid keeps a counter for the process and a generator for each thread; both are set up on
 * first use.
 */
#include "tesselcore/runtime/Utility.h"

#include "platform/win32/Process.h"
#include "platform/win32/Text.h"
#include "tesselcore/runtime/detail/NumberText.h"

#include <boost/locale/encoding.hpp>

#include <atomic>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <exception>
#include <random>
#include <wctype.h>

namespace norvane::tessel {

namespace {

struct Magnitude {
    double divisor;
    const wchar_t* word;
};

// The magnitude of |x| in the number formats; `plainUpTo10000` keeps 10000 itself plain.
Magnitude MagnitudeOf(double x, bool plainUpTo10000)
{
    const double size = std::fabs(x);
    // The two forms differ at 10000 alone. The upper borders are inclusive, so 100000000 still
    // divides by 1e4 and shows as 10000万.
    if (plainUpTo10000 ? size <= 1e4 : size < 1e4) {
        return {1, L""};
    }
    if (size <= 1e8) {
        return {1e4, L"\u4E07"};
    }
    if (size <= 1e12) {
        return {1e8, L"\u4EBF"};
    }
    return {1e12, L"\u4E07\u4EBF"};
}

// "." followed by `digits` zeros.
std::wstring ZeroFraction(int digits)
{
    // A negative count would turn into a huge size_t, so it is raised to 0, which leaves just the
    // dot.
    return L"." + std::wstring(static_cast<std::size_t>(std::max(digits, 0)), L'0');
}

// Case mapping by the full Unicode tables, independent of the process locale.
locale_t UnicodeCaseLocale()
{
    // Created once and never freed, as it serves until the process ends. newlocale returns null
    // when the system lacks this locale; the callers test for that and fall back to the process
    // locale.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

double Utility::Round(double x, int digits)
{
    // Adding 0.5 before the floor sends halves towards positive infinity: with 0 digits 2.5 gives
    // 3, but -2.5 gives -2.
    const double scale = digits == 2 ? 100.0 : std::pow(10.0, digits);
    return std::floor(x * scale + 0.5) / scale;
}

float Utility::Round(float x, int digits)
{
    // The calculation stays in float, so its result can differ from the double overload's for the
    // same decimal value.
    const float scale = digits == 2 ? 100.0f : std::pow(10.0f, static_cast<float>(digits));
    return std::floor(x * scale + 0.5f) / scale;
}

std::wstring Utility::RoundString(double x, int digits)
{
    // The value is rounded before it is printed, so halves follow Round's rule.
    return detail::PrintFixed(Round(x, digits), digits);
}

std::wstring Utility::RoundString(float x, int digits)
{
    return detail::PrintFixed(static_cast<double>(Round(x, digits)), digits);
}

std::wstring Utility::FormatInt(int value, int width, wchar_t fill)
{
    std::wstring text = std::to_wstring(value);
    // Compared as int so that a negative width adds nothing; as an unsigned size it would be huge.
    // With width 4 and fill '0', -5 becomes 00-5.
    if (static_cast<int>(text.size()) < width) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), fill);
    }
    return text;
}

std::wstring Utility::FormatNumber(double x, int digits)
{
    const Magnitude magnitude = MagnitudeOf(x, true);
    // For 123456 and 2 digits the quotient 12.3456 rounds to 12.35, giving 12.35万.
    return RoundString(x / magnitude.divisor, digits) + magnitude.word;
}

std::wstring Utility::FormatNumber2(double x, int digits, bool trimZeroFraction)
{
    const Magnitude magnitude = MagnitudeOf(x, false);
    std::wstring text = RoundString(x / magnitude.divisor, digits) + magnitude.word;
    if (trimZeroFraction) {
        const std::wstring zeros = ZeroFraction(digits);
        // The word follows the fraction, so the zeros are cut out of the middle: 2.00万 becomes 2万,
        // while 2.50万 does not hold ".00" and stays.
        const std::size_t found = text.find(zeros);
        if (found != std::wstring::npos) {
            text.erase(found, zeros.size());
        }
    }
    return text;
}

std::wstring Utility::FormatVolume(double x, int digits, std::wstring unit)
{
    return FormatNumber(x, digits) + unit;
}

std::wstring Utility::FormatPrice(double x, int digits)
{
    std::wstring text = RoundString(x, digits);
    const std::size_t found = text.find(ZeroFraction(digits));
    if (found != std::wstring::npos) {
        // Nothing follows the fraction here, so cutting at the dot is enough: 12.00 becomes 12.
        text.resize(found);
    }
    return text;
}

void Utility::SafeStrcpy(char* dst, const char* src, std::size_t size)
{
    std::strncpy(dst, src, size);
    // strncpy writes no terminator when src has size or more characters, so the last place is
    // overwritten in any case.
    dst[size - 1] = '\0';
}

void Utility::SafeWcscpy(wchar_t* dst, const wchar_t* src, std::size_t size)
{
    std::wcsncpy(dst, src, size);
    dst[size - 1] = L'\0';
}

std::wstring Utility::ConvertString(const std::string& utf8)
{
    try {
        return win32::Utf8ToWide(utf8);
    } catch (const std::exception&) {
        // A failed conversion looks the same to the caller as empty input.
        return std::wstring();
    }
}

std::string Utility::ConvertString(const std::wstring& text)
{
    try {
        return win32::WideToUtf8(text);
    } catch (const std::exception&) {
        return std::string();
    }
}

std::wstring Utility::ConvertStringWidthEncoding(const std::string& bytes, const std::wstring& charset)
{
    if (charset.empty()) {
        return ConvertString(bytes);
    }
    return boost::locale::conv::to_utf<wchar_t>(bytes, ConvertString(charset), boost::locale::conv::skip);
}

std::string Utility::ConvertStringWidthEncoding(const std::wstring& text, const std::wstring& charset)
{
    if (charset.empty()) {
        return ConvertString(text);
    }
    return boost::locale::conv::from_utf(text, ConvertString(charset), boost::locale::conv::skip);
}

void Utility::ToUpper(std::wstring& text)
{
    const locale_t locale = UnicodeCaseLocale();
    for (wchar_t& unit : text) {
        // Each unit is replaced by one unit in place, so the length never changes and a letter
        // whose capital form needs several characters cannot expand.
        unit = static_cast<wchar_t>(locale ? towupper_l(unit, locale) : std::towupper(unit));
    }
}

void Utility::ToLower(std::wstring& text)
{
    const locale_t locale = UnicodeCaseLocale();
    for (wchar_t& unit : text) {
        unit = static_cast<wchar_t>(locale ? towlower_l(unit, locale) : std::towlower(unit));
    }
}

void Utility::Split(const std::wstring& text, wchar_t separator, std::vector<std::wstring>& out, int maxParts)
{
    // Earlier contents are dropped, and there is at least one part from here on, so back() is
    // valid and an empty text yields one empty part.
    out.assign(1, std::wstring());
    for (const wchar_t unit : text) {
        if (unit == separator) {
            // A run of separators counts as one, also in front of the last part.
            if (out.back().empty()) {
                continue;
            }
            // Once the limit is reached the separator falls through and is kept as text: "a,,b,c"
            // with maxParts 2 gives "a" and "b,c".
            if (static_cast<long long>(out.size()) < maxParts) {
                out.emplace_back();
                continue;
            }
        }
        out.back().push_back(unit);
    }
}

std::wstring Utility::Trim(const std::wstring& text, wchar_t ch, bool left, bool right)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    if (left) {
        while (first < last && text[first] == ch) {
            ++first;
        }
    }
    if (right) {
        // The left pass has already moved first, so a text made only of ch ends with both marks
        // equal and gives an empty result.
        while (last > first && text[last - 1] == ch) {
            --last;
        }
    }
    return text.substr(first, last - first);
}

std::wstring Utility::GetBaseUrl()
{
    const std::wstring program = win32::GetModuleFileName();
    const std::size_t slash = program.rfind(L'/');
    return slash == std::wstring::npos ? program : program.substr(0, slash + 1);
}

std::wstring Utility::GetUuid()
{
    // Atomic, so threads asking in the same millisecond still get different numbers.
    static std::atomic<long long> sequence{1000};
    const long long number = sequence.fetch_add(1);
    // One generator per thread, seeded once from the random device: seeding is the costly part, and
    // no caller sees the generator's state.
    thread_local std::mt19937 generator(std::random_device{}());
    const std::uint32_t random = generator();
    return std::to_wstring(GetCurrentTimestamp()) + L"-" + std::to_wstring(number) + L"-" + std::to_wstring(random);
}

}  // namespace norvane::tessel
