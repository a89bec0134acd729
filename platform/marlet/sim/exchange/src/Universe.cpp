/*
 * Builds a list of made-up securities from one seed and finds them again by market and code. The
 * constructor draws from a single Random stream in a set order: the fixed entries, then the
 * generated groups, then, once the list is sorted, the bonds' stocks and prices. Each instrument
 * gets its class and tick before its price is rounded to that tick. Because all draws share one
 * stream, adding, removing or moving a draw shifts the values drawn after it for the same seed.
 * Lookups are binary searches, so the sorted order has to be kept.
 */
#include "marlet/sim/Universe.h"

#include "Limits.h"
#include "Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>

namespace tolm::sim {
namespace {

using detail::Random;

// One group of generated codes: a prefix, how many, and the range of the digits after it.
struct CodeGroup {
    const char* market;
    const char* prefix;
    // Includes an always-listed code that falls in the group, so 600 holds 600000 and 25 drawn
    // codes. It must not exceed the distinct codes below suffixLimit, or the constructor's drawing
    // loop would not end.
    int count;
    InstrumentKind kind;
    int suffixLimit;  // the digits after the prefix lie in [0, suffixLimit)
};

// Rows are generated in this order from the shared stream, so inserting or moving one alters the
// codes and prices of the rows after it. Each bond group needs at least one stock that
// underlyingFits accepts, since relateBonds draws from those.
constexpr std::array kGroups = {
    CodeGroup{"SH", "600", 26, InstrumentKind::Stock, 1000},
    CodeGroup{"SH", "601", 10, InstrumentKind::Stock, 1000},
    CodeGroup{"SH", "603", 8, InstrumentKind::Stock, 1000},
    CodeGroup{"SH", "605", 5, InstrumentKind::Stock, 1000},
    CodeGroup{"SH", "688", 12, InstrumentKind::Stock, 1000},
    CodeGroup{"SH", "510", 6, InstrumentKind::Fund, 1000},
    CodeGroup{"SH", "588", 4, InstrumentKind::Fund, 1000},
    CodeGroup{"SH", "110", 5, InstrumentKind::Bond, 800},
    CodeGroup{"SH", "113", 8, InstrumentKind::Bond, 1000},
    CodeGroup{"SH", "118", 5, InstrumentKind::Bond, 1000},
    CodeGroup{"SH", "900", 3, InstrumentKind::BShare, 1000},
    CodeGroup{"SZ", "000", 20, InstrumentKind::Stock, 1000},
    CodeGroup{"SZ", "001", 5, InstrumentKind::Stock, 1000},
    CodeGroup{"SZ", "002", 18, InstrumentKind::Stock, 1000},
    CodeGroup{"SZ", "300", 20, InstrumentKind::Stock, 1000},
    CodeGroup{"SZ", "159", 10, InstrumentKind::Fund, 1000},
    CodeGroup{"SZ", "123", 8, InstrumentKind::Bond, 1000},
    CodeGroup{"SZ", "127", 7, InstrumentKind::Bond, 1000},
    CodeGroup{"SZ", "128", 8, InstrumentKind::Bond, 999},
    CodeGroup{"SZ", "56", 1, InstrumentKind::Special, 10000},
    CodeGroup{"SZ", "57", 1, InstrumentKind::Special, 10000},
    CodeGroup{"SZ", "58", 1, InstrumentKind::Special, 10000},
    CodeGroup{"SZ", "59", 1, InstrumentKind::Special, 10000},
};

// An entry whose code and name are given; only its previous close is drawn. These are made first
// and marked as taken before any group is generated.
struct FixedInstrument {
    const char* market;
    const char* code;
    const char* name;
    InstrumentKind kind;
};

constexpr std::array kFixed = {
    FixedInstrument{"SH", "000001", "上证综指", InstrumentKind::Index},
    FixedInstrument{"SH", "000688", "科创50", InstrumentKind::Index},
    FixedInstrument{"SZ", "399001", "深证成指", InstrumentKind::Index},
    FixedInstrument{"SZ", "399005", "中小100", InstrumentKind::Index},
    FixedInstrument{"SZ", "399006", "创业板指", InstrumentKind::Index},
    FixedInstrument{"SH", "204001", "沪质押回购1天", InstrumentKind::Repo},
    FixedInstrument{"SH", "204007", "沪质押回购7天", InstrumentKind::Repo},
    FixedInstrument{"SH", "204014", "沪质押回购14天", InstrumentKind::Repo},
};

// Codes that every universe lists, so that examples and demos find them.
constexpr std::array<std::pair<const char*, const char*>, 2> kAlwaysListed = {{{"SH", "600000"}, {"SZ", "000001"}}};

// The market counts as well as the code: SH 000001 is an index, while SZ 000001 is the listed
// stock. It takes a pointer so that relateBonds can hand it to find_if over its candidates.
bool isAlwaysListed(const Instrument* instrument) {
    return std::any_of(kAlwaysListed.begin(), kAlwaysListed.end(), [&](const auto& listed) {
        return instrument->market == listed.first && instrument->code == listed.second;
    });
}

constexpr std::array kNameHeads = {"华", "中", "国", "海", "金", "东", "新", "天", "长", "恒", "宏", "瑞", "鑫", "安",
                                   "通", "信", "航", "光", "科", "联", "达", "源", "盛", "泰", "丰", "隆", "润", "宇",
                                   "兴", "汇", "创", "远", "成", "德", "明", "嘉", "永", "富", "锦", "川"};
constexpr std::array kStockTails = {"科技", "银行", "电子", "药业", "能源", "控股", "材料", "股份", "电气", "传媒",
                                    "食品", "化工", "机械", "证券", "地产", "汽车", "环保", "物流", "软件", "建设"};
constexpr std::array kFundThemes = {"红利", "医药", "芯片", "券商", "黄金", "消费", "新能源", "军工",
                                    "银行", "科创", "传媒", "煤炭", "光伏", "家电", "有色", "农业"};

std::string companyName(Random& random) {
    const std::size_t first = random.below(kNameHeads.size());
    // Drawing from one fewer and stepping over the first index gives two different characters
    // without a retry. With first = 5, a draw of 4 stays 4 and a draw of 5 becomes 6.
    std::size_t second = random.below(kNameHeads.size() - 1);
    if (second >= first) {
        ++second;
    }
    return std::string(kNameHeads[first]) + kNameHeads[second];
}

// The first two characters of a Chinese name (three UTF-8 bytes each).
std::string shortName(const std::string& name) { return name.substr(0, 6); }

using detail::onTick;

// The previous close before it is rounded to the tick.
double startPrice(InstrumentKind kind, Random& random) {
    switch (kind) {
    // Uniform in the logarithm, so equal ratios are equally likely: about half of the stocks fall
    // below 15.5, the geometric mean of 3 and 80, where a plain uniform draw would centre on 41.5.
    case InstrumentKind::Stock: return std::exp(random.uniform(std::log(3.0), std::log(80.0)));
    case InstrumentKind::Fund: return random.uniform(0.5, 5.0);
    case InstrumentKind::BShare: return random.uniform(0.3, 1.5);
    case InstrumentKind::Special: return random.uniform(0.8, 3.0);
    case InstrumentKind::Repo: return random.uniform(1.2, 3.5);
    case InstrumentKind::Index: return random.uniform(2700.0, 3300.0);
    // A bond uses no draw here. Its 100.0 is provisional, and relateBonds replaces it once the
    // stocks have prices.
    case InstrumentKind::Bond: break;
    }
    return 100.0;
}

// Sets what follows from market, code and kind, then draws the price. The name and a bond's stock
// data are left to the caller, and the day limits to setDayLimits.
Instrument makeInstrument(std::string market, std::string code, InstrumentKind kind, Random& random) {
    Instrument instrument;
    instrument.market = std::move(market);
    instrument.code = std::move(code);
    instrument.kind = kind;
    instrument.classId = instrumentClass(instrument.market, instrument.code);
    // Classes 5 and 6 hold the SH and SZ stock codes, which move in steps of 0.01. The rest move
    // in 0.001, among them the SH 900 codes, which fall into class 9.
    instrument.tick = (instrument.classId == 5 || instrument.classId == 6) ? 0.01 : 0.001;
    instrument.lot = (kind == InstrumentKind::Bond || kind == InstrumentKind::Repo) ? 10 : 100;
    // The flag and the day limits are decided separately: a 001 stock has the flag but keeps the
    // 10 % band in setDayLimits.
    if (kind == InstrumentKind::Stock &&
        (instrument.code.starts_with("688") || instrument.code.starts_with("300") || instrument.code.starts_with("001"))) {
        instrument.flags |= kRegistrationFlag;
    }
    // Needs the tick set above. A draw of 12.3456 at a tick of 0.01 becomes 1235 ticks, which is
    // 12.35.
    instrument.preClose = onTick(startPrice(kind, random), instrument.tick);
    return instrument;
}

std::string generatedName(const Instrument& instrument, Random& random) {
    switch (instrument.kind) {
    case InstrumentKind::Stock: return companyName(random) + kStockTails[random.below(kStockTails.size())];
    case InstrumentKind::Fund: return std::string(kFundThemes[random.below(kFundThemes.size())]) + "ETF";
    case InstrumentKind::BShare: return companyName(random) + "B股";
    case InstrumentKind::Special: return companyName(random) + "资产支持";
    // Bonds are named after their stock in relateBonds, and the fixed entries bring their names
    // from kFixed.
    default: return {};
    }
}

// The stocks a bond group may convert into: science-board bonds into science-board stocks,
// growth-board bonds into growth-board stocks, the others into main-board stocks.
bool underlyingFits(const Instrument& bond, const Instrument& stock) {
    // A bond and its stock always share a market.
    if (stock.kind != InstrumentKind::Stock || stock.market != bond.market) {
        return false;
    }
    if (bond.code.starts_with("118")) {
        return stock.code.starts_with("688");
    }
    if (bond.code.starts_with("123")) {
        return stock.code.starts_with("300");
    }
    // Reached by the bond groups 110, 113, 127 and 128. The SZ prefixes 000, 001 and 002 all count
    // as main board here.
    return !stock.code.starts_with("688") && !stock.code.starts_with("300");
}

// Gives each bond a stock, a conversion price and a price near its conversion value. The first
// two main-board bonds of each market convert into that market's always-listed stock and no other bond
// does, so that on every seed a stock with exactly two bonds exists and demos find a stock with its
// first and its last bond.
void relateBonds(std::vector<Instrument>& instruments, Random& random) {
    std::map<std::string, int> sharing;  // market -> the main-board bonds given the listed stock so far
    for (Instrument& bond : instruments) {
        if (bond.kind != InstrumentKind::Bond) {
            continue;
        }
        // The pointers stay valid because the loop changes bonds in place and neither adds nor
        // removes elements. Candidates keep the list's sorted order, so the same draw picks the
        // same stock.
        std::vector<const Instrument*> candidates;
        for (const Instrument& stock : instruments) {
            if (underlyingFits(bond, stock)) {
                candidates.push_back(&stock);
            }
        }
        // Drawn even when the listed stock is about to replace the result, so that a bond uses up
        // the same draws whichever branch runs. There must be at least one candidate, as the bound
        // has to be above zero.
        std::size_t drawn = random.below(candidates.size());
        const auto listed = std::find_if(candidates.begin(), candidates.end(), isAlwaysListed);
        // The list is sorted by code, so these are the two lowest 110 codes in SH and the two
        // lowest 127 codes in SZ.
        if (!bond.code.starts_with("118") && !bond.code.starts_with("123") && sharing[bond.market] < 2 &&
            listed != candidates.end()) {
            drawn = static_cast<std::size_t>(listed - candidates.begin());
            ++sharing[bond.market];
        } else {
            // A drawn listed stock passes the bond on to the next stock, which leaves every other draw as it was.
            for (std::size_t step = 0; step < candidates.size() && isAlwaysListed(candidates[drawn]); ++step) {
                // Wraps from the last candidate to the first; the step count ends the walk even if
                // no unlisted stock is found.
                drawn = (drawn + 1) % candidates.size();
            }
        }
        const Instrument* stock = candidates[drawn];
        bond.underlyingCode = stock->code;
        bond.conversionPrice = onTick(stock->preClose * random.uniform(0.7, 1.3), 0.01);
        // What 100 converts into at the stock's close. A stock at 10.00 gives 80 with a conversion
        // price of 12.50 and 125 with one of 8.00.
        const double parity = 100.0 * stock->preClose / bond.conversionPrice;
        // Parity plus a premium of 2 to 30 %, but at least 95. With a factor of 1.1, parity 125
        // gives 137.5, while parity 80 gives 88 and is raised to 95.
        bond.preClose = onTick(std::max(95.0, parity * random.uniform(1.02, 1.3)), bond.tick);
        bond.name = shortName(stock->name) + "转债";
    }
}

}  // namespace

namespace detail {

// Bonds, repos and indexes trade without limits; the growth and science boards move 20 %.
void setDayLimits(Instrument& instrument) {
    switch (instrument.kind) {
    case InstrumentKind::Bond:
    case InstrumentKind::Repo:
    case InstrumentKind::Index:
        instrument.upperLimit = kNoUpperLimit;
        instrument.lowerLimit = kNoLowerLimit;
        return;
    default: break;
    }
    // At a previous close of 25.00 a 300 stock may move between 20.00 and 30.00, a 600 stock
    // between 22.50 and 27.50.
    const double band = instrument.code.starts_with("300") || instrument.code.starts_with("688") ? 0.2 : 0.1;
    instrument.upperLimit = onTick(instrument.preClose * (1 + band), instrument.tick);
    instrument.lowerLimit = onTick(instrument.preClose * (1 - band), instrument.tick);
}

}  // namespace detail

// The market must match and the code must start with one of the group's prefixes; anything else is
// class 9, as is a code that is not six characters long. So SZ 000001 is class 6 and SH 000001 is
// class 9.
int instrumentClass(std::string_view market, std::string_view code) {
    struct Group {
        const char* market;
        // Seven slots fit the longest row. Shorter rows are filled up with null pointers, which
        // the search has to skip.
        std::array<const char*, 7> prefixes;
        int classId;
    };
    static constexpr std::array kClasses = {
        Group{"SH", {"110", "111", "113", "118"}, 1},
        Group{"SH", {"204"}, 2},
        Group{"SH", {"50", "51", "52", "588"}, 7},
        Group{"SH", {"600", "601", "603", "605", "688", "689"}, 5},
        Group{"SZ", {"10", "11", "12", "13", "14", "19"}, 3},
        Group{"SZ", {"56", "57", "58", "59"}, 4},
        Group{"SZ", {"15", "16", "18"}, 8},
        Group{"SZ", {"000", "001", "002", "003", "004", "30", "52"}, 6},
    };
    if (code.size() != 6) {
        return 9;
    }
    for (const Group& group : kClasses) {
        if (market != group.market) {
            continue;
        }
        for (const char* prefix : group.prefixes) {
            if (prefix != nullptr && code.starts_with(prefix)) {
                return group.classId;
            }
        }
    }
    return 9;
}

Universe::Universe(std::uint64_t seed) {
    Random random(seed);
    std::set<std::pair<std::string, std::string>> taken;
    for (const FixedInstrument& fixed : kFixed) {
        Instrument instrument = makeInstrument(fixed.market, fixed.code, fixed.kind, random);
        instrument.name = fixed.name;
        taken.emplace(instrument.market, instrument.code);
        m_instruments.push_back(std::move(instrument));
    }
    for (const CodeGroup& group : kGroups) {
        // Suffixes are padded so that every code has six digits: a draw of 7 after 600 gives
        // 600007, and a draw of 42 after 56 gives 560042.
        const std::size_t suffixDigits = 6 - std::string_view(group.prefix).size();
        std::vector<std::string> codes;
        for (const auto& [market, code] : kAlwaysListed) {
            if (group.market == std::string_view(market) && std::string_view(code).starts_with(group.prefix)) {
                codes.emplace_back(code);
            }
        }
        while (static_cast<int>(codes.size()) < group.count) {
            std::string suffix = std::to_string(random.below(static_cast<std::uint64_t>(group.suffixLimit)));
            std::string code = group.prefix + std::string(suffixDigits - suffix.size(), '0') + suffix;
            // A code already in use is drawn again, so the number of draws a group takes depends
            // on the seed.
            if (std::find(codes.begin(), codes.end(), code) == codes.end() && !taken.count({group.market, code})) {
                codes.push_back(std::move(code));
            }
        }
        for (std::string& code : codes) {
            // Recorded before the code is moved into the instrument.
            taken.emplace(group.market, code);
            Instrument instrument = makeInstrument(group.market, std::move(code), group.kind, random);
            instrument.name = generatedName(instrument, random);
            m_instruments.push_back(std::move(instrument));
        }
    }
    std::sort(m_instruments.begin(), m_instruments.end(), [](const Instrument& a, const Instrument& b) {
        // "SH" before "SZ", then by code.
        return std::tie(a.market, a.code) < std::tie(b.market, b.code);
    });
    // Needs the sorted list and the price and name of every stock. It changes no market or code,
    // so the order still holds afterwards.
    relateBonds(m_instruments, random);
    for (Instrument& instrument : m_instruments) {
        detail::setDayLimits(instrument);
    }
}

std::optional<std::size_t> Universe::indexOf(std::string_view market, std::string_view code) const {
    // This comparison must agree with the constructor's sort. For a code that is not listed,
    // lower_bound gives the next higher entry or the end, so the match is checked before it is
    // used.
    const auto found = std::lower_bound(
        m_instruments.begin(), m_instruments.end(), std::pair(market, code), [](const Instrument& each, const auto& key) {
            return std::pair<std::string_view, std::string_view>(each.market, each.code) < key;
        });
    if (found == m_instruments.end() || found->market != market || found->code != code) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - m_instruments.begin());
}

// The result points into the universe's own list and must not outlive it; null means the code is
// not listed.
const Instrument* Universe::find(std::string_view market, std::string_view code) const {
    const std::optional<std::size_t> index = indexOf(market, code);
    return index ? &m_instruments[*index] : nullptr;
}

}  // namespace tolm::sim
