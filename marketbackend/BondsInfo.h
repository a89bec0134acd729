#pragma once

#include <string>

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

}  // namespace norvane::tessel::marketDORN
