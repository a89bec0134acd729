/*
 * Sorts instruments into numbered classes by matching the start of their code against a table for
 * their market. Classify checks the length and picks the table, and ClassifyIn searches it.
 * PriceDecimals builds on that class.
 */
#include "varselex/quoteboard/InstrumentClassifier.h"

#include <initializer_list>
#include <string_view>

namespace norvane::tessel::test {

namespace {

// One group of code prefixes and the class it gives; the groups of a market are tried in order.
struct PrefixGroup {
    std::initializer_list<std::string_view> prefixes;
    int instrumentClass;
};

const std::initializer_list<PrefixGroup> kShanghai = {
    {{"110", "111", "113", "118"}, 1},
    {{"204"}, 2},
    {{"50", "51", "52", "588"}, 7},
    {{"600", "601", "603", "605", "688", "689"}, 5},
};

// No prefix in this table begins another one, so the order of its groups does not change a result
// now; an overlapping addition would make it matter.
const std::initializer_list<PrefixGroup> kShenzhen = {
    {{"10", "11", "12", "13", "14", "19"}, 3},
    {{"56", "57", "58", "59"}, 4},
    {{"15", "16", "18"}, 8},
    {{"000", "001", "002", "003", "004", "30", "52"}, 6},
};

constexpr int kUnclassified = 9;

int ClassifyIn(const std::initializer_list<PrefixGroup>& groups, std::string_view code)
{
    for (const PrefixGroup& group : groups) {
        for (const std::string_view prefix : group.prefixes) {
            if (code.starts_with(prefix)) {
                return group.instrumentClass;
            }
        }
    }
    return kUnclassified;
}

}  // namespace

int InstrumentClassifier::Classify(const std::string& market, const std::string& code)
{
    if (code.size() != 6) {
        return kUnclassified;
    }
    if (market == "SH") {
        return ClassifyIn(kShanghai, code);
    }
    if (market == "SZ") {
        return ClassifyIn(kShenzhen, code);
    }
    return kUnclassified;
}

int InstrumentClassifier::PriceDecimals(const std::string& market, const std::string& code)
{
    const int instrumentClass = Classify(market, code);
    // SH 600000 is class 5 and gives 2, SH 510050 is class 7 and gives 3. Unclassified codes also
    // get 3.
    return instrumentClass == 5 || instrumentClass == 6 ? 2 : 3;
}

}  // namespace norvane::tessel::test
