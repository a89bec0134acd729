#include "marketbackend/BondsInfo.h"

#include "tesselcore/runtime/Json.h"

#include <cwchar>

namespace norvane::tessel::marketDORN {

double BondNumber(const std::wstring& text)
{
    const std::wstring digits = text.empty() ? std::wstring(L"0") : text;
    wchar_t* end = nullptr;
    const double value = std::wcstod(digits.c_str(), &end);
    return end == digits.c_str() ? 0.0 : value;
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
    const std::uint64_t count = list->GetLength(L"");
    for (std::uint64_t index = 0; index < count; ++index) {
        const std::shared_ptr<Json> element = list->Get(static_cast<int>(index));
        if (element != nullptr && !visit(ReadBondsInfo(element))) {
            return false;
        }
    }
    return true;
}

}  // namespace norvane::tessel::marketDORN
