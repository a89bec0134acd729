#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The market backend of the data service, fetched afresh; a missing one is logged at trace level under
// the name of the board's function that asks.
#define BOARD_MARKET_BACKEND() FetchBackend(__PRETTY_FUNCTION__, __LINE__)

// What the board's parts share: local-storage reads, the numbers that settings hold as text, and the
// conversions between the attribute texts and the market backend's narrow texts.
namespace norvane::tessel::test::boardtext {

// The local-storage item; empty when it is not set.
std::wstring Item(const wchar_t* key);
// The item, or the fallback when it is empty.
std::wstring ItemOr(const wchar_t* key, const wchar_t* fallback);

// A whole text of an optional sign and decimal digits, clamped to the 32-bit range; none for any other
// text, the empty one included.
std::optional<std::int32_t> ParseDecimal(const std::wstring& text);
// s of "s = 16 - n" with n the "FontSize" item; an item that is no decimal integer counts as 1.
std::int64_t FontScale();

// The first six characters (of a code followed by its market).
std::wstring FirstSix(const std::wstring& text);
std::string FirstSix(const std::string& text);
// Each byte widened to one character, as the board compares its narrow market text.
std::wstring Widen(const std::string& bytes);

// A price rounded half up to the decimals; "-" for a value that is not finite.
std::wstring PriceText(double price, int decimals);
// A double in "%f" form (six decimals).
std::wstring FixedText(double value);

}  // namespace norvane::tessel::test::boardtext
