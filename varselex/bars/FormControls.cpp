/*
 * Stateless helpers that read numbers from attribute and box texts, size lists and write event
 * texts. LeadingLength finds how much of a text is a number, LeadingNumber converts that part, and
 * the float, int and size readers narrow its result. Unreadable text gives 0 instead of an error,
 * so callers that must tell "0" from no number have to check the text themselves.
 */
#include "varselex/bars/FormControls.h"

#include "tesselcore/dom/KeyboardEvent.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <limits>

namespace norvane::tessel::test {

namespace {

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// The length of the leading decimal number of the text; 0 when it does not begin with one.
std::size_t LeadingLength(const std::wstring& text)
{
    std::size_t at = 0;
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) {
        ++at;
    }
    std::size_t digits = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        ++digits;
    }
    if (at < text.size() && text[at] == L'.') {
        std::size_t fraction = 0;
        for (std::size_t next = at + 1; next < text.size() && IsDigit(text[next]); ++next) {
            ++fraction;
        }
        // A point counts only with digits after it: "12." has length 2. For ".5" the length
        // becomes 0 + 1 + 1 = 2.
        if (fraction > 0) {
            at += fraction + 1;
            digits += fraction;
        }
    }
    // A sign without digits is no number.
    return digits > 0 ? at : 0;
}

}  // namespace

bool FormControls::Names(const std::set<std::wstring>& names, const wchar_t* name)
{
    return names.empty() || names.count(name) != 0;
}

double FormControls::LeadingNumber(const std::wstring& text)
{
    const std::size_t length = LeadingLength(text);
    if (length == 0) {
        return 0;
    }
    // Cut first, because wcstod would also read exponents, hexadecimal and "inf"; here "1e5" gives
    // 1.
    const double value = std::wcstod(text.substr(0, length).c_str(), nullptr);
    // A run of digits too long for a double converts to infinity and counts as 0.
    return std::isfinite(value) ? value : 0;
}

float FormControls::LeadingFloat(const std::wstring& text)
{
    const double value = LeadingNumber(text);
    // Checked before the cast, which is undefined for values outside the float range.
    return std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value) : 0.0f;
}

int FormControls::LeadingInt(const std::wstring& text)
{
    const double value = std::trunc(LeadingNumber(text));
    // Limited before the cast for the same reason; "-2.9" gives -2.
    return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

float FormControls::Size(const std::wstring& text)
{
    return std::max(0.0f, LeadingFloat(text));
}

float FormControls::ListHeight(std::size_t count, const std::wstring& rowLimit, float itemHeight)
{
    std::size_t rows = count;
    if (!rowLimit.empty() && rowLimit != L"0") {
        // A negative limit must become 0 before the cast to an unsigned type, where it would turn
        // into a huge count.
        const int limit = std::max(0, LeadingInt(rowLimit));
        rows = std::min(rows, static_cast<std::size_t>(limit));
    }
    // 5 items of 24 px with a limit of "3" give 3 * 24 + 2 = 74; an empty list gives 2.
    return static_cast<float>(rows) * itemHeight + 2;
}

std::wstring FormControls::ObjectText(const Members& members)
{
    const std::shared_ptr<Json> object = Json::Create();
    // Makes the root an object before members are set, also when there are none.
    object->SetObject(L"");
    for (const auto& [name, value] : members) {
        object->Set(L"/" + name, value);
    }
    return object->Stringify(false);
}

std::wstring FormControls::StyleText(const std::wstring& sheet)
{
    return Utility::LoadTextFile(L"/tessel/ui/common.css") + Utility::LoadTextFile(sheet);
}

std::wstring FormControls::KeyCode(const ObjectLocalPtr<dom::Event>& event)
{
    const auto* key = dynamic_cast<const dom::KeyboardEvent*>(event.Get());
    return key != nullptr ? key->GetCode() : std::wstring();
}

}  // namespace norvane::tessel::test
