/*
 * Reads the settings the board keeps as text and converts numbers and strings between their
 * stored, displayed and backend forms. Parsing never throws: text that is no number comes back as
 * an empty optional, and the caller chooses the default.
 */
#include "varselex/quoteboard/BoardText.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/quoteboard/SettingKeys.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <limits>

namespace norvane::tessel::test::boardtext {

std::wstring Item(const wchar_t* key)
{
    return dataservice::GetDataService()->GetLocalStorageItem(key);
}

std::wstring ItemOr(const wchar_t* key, const wchar_t* fallback)
{
    std::wstring value = Item(key);
    return value.empty() ? std::wstring(fallback) : value;
}

std::optional<std::int32_t> ParseDecimal(const std::wstring& text)
{
    std::size_t at = 0;
    const bool negative = !text.empty() && text[0] == L'-';
    if (!text.empty() && (text[0] == L'-' || text[0] == L'+')) {
        at = 1;
    }
    // Catches the empty text as well as a sign with no digit after it.
    if (at == text.size()) {
        return std::nullopt;
    }
    // One more than the largest 32-bit value, so that "-2147483648" is still reached exactly.
    // Capping at every digit also keeps a long digit string from overflowing the 64-bit value.
    constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < L'0' || text[at] > L'9') {
            return std::nullopt;
        }
        value = std::min(kLimit, value * 10 + (text[at] - L'0'));
    }
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int64_t FontScale()
{
    // An item of "3" gives 13. Values above 16 make the result negative.
    return 16 - static_cast<std::int64_t>(ParseDecimal(Item(quoteboard::kFontSize)).value_or(quoteboard::kDefaultFontSize));
}

std::wstring FirstSix(const std::wstring& text)
{
    return text.substr(0, 6);
}

std::string FirstSix(const std::string& text)
{
    return text.substr(0, 6);
}

std::wstring Widen(const std::string& bytes)
{
    std::wstring wide;
    wide.reserve(bytes.size());
    for (const char byte : bytes) {
        // The step through unsigned char keeps a byte such as 0xE6 at 0xE6; a signed char would
        // widen to a negative value.
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(byte)));
    }
    return wide;
}

std::wstring PriceText(double price, int decimals)
{
    return std::isfinite(price) ? Utility::RoundString(price, decimals) : std::wstring(L"-");
}

std::wstring FixedText(double value)
{
    // Large enough for every double: the longest has 309 digits before the point, plus sign, point
    // and six decimals.
    wchar_t buffer[400];
    std::swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), L"%f", value);
    return buffer;
}

}  // namespace norvane::tessel::test::boardtext
