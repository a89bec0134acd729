#pragma once

#include <functional>
#include <memory>
#include <string>

namespace norvane::tessel {
class Json;
}

namespace norvane::tessel::marketDORN {

// One convertible bond of the bond list file "./Resources/config/BondsInfo", fields in file order.
struct BondsInfo {
    std::wstring bondCode;
    std::wstring bondName;
    std::wstring typeCode;
    // The underlying stock.
    std::wstring secCode;
    std::wstring secName;
    std::wstring orgId;
    std::wstring plate;
    std::wstring subscribeDate;
    std::wstring tradeVol;
    std::wstring turnover;
    double issuanceScale = 0;
    double winningRate = 0;
    std::wstring winningDate;
    std::wstring ipoDate;
    double limitDate = 0;
    std::wstring delsitDate;
    std::wstring conversionDate;
    std::wstring payInterestWay;
    double price = 0;
    double bondPrice = 0;
    double conversionPrice = 0;
    double worth = 0;
    double premiumRate = 0;
    // The exchange's name, "上交所" for Shanghai.
    std::wstring market;
    std::wstring marketCode;
};

// One element of the bond list: missing keys read as empty text, the numbers from their text ("0"
// when empty; a text that is no number reads as 0).
BondsInfo ReadBondsInfo(const std::shared_ptr<Json>& element);
// Reads the bond list file "/config/BondsInfo" (a missing or unreadable file is logged and reads as
// empty) and gives each bond to visit, in file order, until visit answers false. True when the file
// held a list and every bond of it was visited.
bool ReadBondList(const std::function<bool(BondsInfo&& info)>& visit);
// A number field's text read as a decimal number: leading blanks skipped, trailing text ignored, 0
// when it does not begin with one or its value lies outside the range of a double.
double BondNumber(const std::wstring& text);

}  // namespace norvane::tessel::marketDORN
