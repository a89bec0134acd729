#pragma once

#include <string>

namespace norvane::tessel::test {

// The class of an instrument (1 to 9) from its market and the leading digits of its six-digit code,
// and the number of decimals its prices are shown with. Pure functions.
class InstrumentClassifier {
public:
    InstrumentClassifier() = delete;

    // 9 for a code that is not six characters long, a market other than exactly "SH" or "SZ", or a
    // code whose prefix no group of its market lists.
    static int Classify(const std::string& market, const std::string& code);
    // 2 for classes 5 and 6 (shares), 3 for every other class.
    static int PriceDecimals(const std::string& market, const std::string& code);
};

}  // namespace norvane::tessel::test
