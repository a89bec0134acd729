/*
 * Turns the JSON bond list into BondsInfo records and streams them to a visitor. ReadBondList
 * walks the array, builds one record at a time through ReadBondsInfo and stops as soon as the
 * visitor answers false. Numeric fields are read as text and go through BondNumber, so a malformed
 * number becomes 0 in its own field and the rest of the record stays usable. Nothing is kept
 * between calls.
 */
#include "marketbackend/BondsInfo.h"

#include "tesselcore/runtime/Json.h"

#include <charconv>
#include <cwctype>
#include <string>

namespace norvane::tessel::marketDORN {

// Copies the accepted characters into a narrow string, which from_chars then converts: L" +12.50%"
// becomes "12.50" and gives 12.5.
double BondNumber(const std::wstring& text)
{
    std::size_t at = 0;
    while (at < text.size() && std::iswspace(text[at])) {
        ++at;
    }
    const auto digit = [&text](std::size_t index) { return index < text.size() && text[index] >= L'0' && text[index] <= L'9'; };
    // Only the plain decimal form: the C reader would also take hexadecimal, "inf" and "nan".
    std::string number;
    // from_chars refuses a leading plus, so that sign is skipped and only a minus is copied.
    if (at < text.size() && (text[at] == L'-' || text[at] == L'+')) {
        if (text[at] == L'-') {
            number += '-';
        }
        ++at;
    }
    // One digit on either side of the point is enough: ".5" and "5." are numbers, "-" and "." give
    // 0.
    bool digits = false;
    for (; digit(at); ++at, digits = true) {
        number += static_cast<char>(text[at]);
    }
    if (at < text.size() && text[at] == L'.') {
        number += '.';
        for (++at; digit(at); ++at, digits = true) {
            number += static_cast<char>(text[at]);
        }
    }
    if (!digits) {
        return 0.0;
    }
    // The exponent counts only when a digit follows it: "1.5e+3" gives 1500, while "1.5e+" gives
    // 1.5 with the rest ignored.
    if (at < text.size() && (text[at] == L'e' || text[at] == L'E')) {
        std::size_t exponent = at + 1;
        const bool exponentSign = exponent < text.size() && (text[exponent] == L'-' || text[exponent] == L'+');
        if (digit(exponent + (exponentSign ? 1 : 0))) {
            number += 'e';
            if (exponentSign) {
                number += static_cast<char>(text[exponent++]);
            }
            for (; digit(exponent); ++exponent) {
                number += static_cast<char>(text[exponent]);
            }
        }
    }
    double value = 0.0;
    const std::from_chars_result read = std::from_chars(number.data(), number.data() + number.size(), value);
    // A value such as "1e999" makes from_chars report a range error, which ends as 0 here.
    return read.ec == std::errc() ? value : 0.0;
}

BondsInfo ReadBondsInfo(const std::shared_ptr<Json>& element)
{
    const auto text = [&element](const wchar_t* key) { return element->GetString(key, std::wstring()); };
    const auto number = [&text](const wchar_t* key) { return BondNumber(text(key)); };
    BondsInfo info;
    info.bondCode = text(L"/bondCode");
    info.bondName = text(L"/bondName");
    info.typeCode = text(L"/typeCode");
    info.secCode = text(L"/secCode");
    info.secName = text(L"/secName");
    info.orgId = text(L"/orgId");
    info.plate = text(L"/plate");
    info.subscribeDate = text(L"/subscribeDate");
    info.tradeVol = text(L"/tradeVol");
    info.turnover = text(L"/turnover");
    info.issuanceScale = number(L"/issuanceScale");
    info.winningRate = number(L"/winningRate");
    info.winningDate = text(L"/winningDate");
    info.ipoDate = text(L"/ipoDate");
    info.limitDate = number(L"/limitDate");
    info.delsitDate = text(L"/delsitDate");
    info.conversionDate = text(L"/conversionDate");
    info.payInterestWay = text(L"/payInterestWay");
    info.price = number(L"/price");
    info.bondPrice = number(L"/bondPrice");
    info.conversionPrice = number(L"/conversionPrice");
    info.worth = number(L"/worth");
    info.premiumRate = number(L"/premiumRate");
    info.market = text(L"/market");
    info.marketCode = text(L"/marketCode");
    return info;
}

bool ReadBondList(const std::function<bool(BondsInfo&& info)>& visit)
{
    const std::shared_ptr<Json> list = Json::Load(L"/config/BondsInfo");
    // An empty array passes this test and ends in true without a visit.
    if (!list->IsArray(L"")) {
        return false;
    }
    const std::uint64_t count = list->GetLength(L"");
    for (std::uint64_t index = 0; index < count; ++index) {
        const std::shared_ptr<Json> element = list->Get(static_cast<int>(index));
        // A null element is skipped and does not turn the result false.
        if (element != nullptr && !visit(ReadBondsInfo(element))) {
            return false;
        }
    }
    return true;
}

}  // namespace norvane::tessel::marketDORN
