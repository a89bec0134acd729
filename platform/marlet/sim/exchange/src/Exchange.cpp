/*
 * Runs the price models of all instruments through ticks and trading days and issues canned
 * notices for the two markets. The constructor makes one model per instrument in the same order,
 * so one index serves both vectors. Each tick then moves every model and resets the count of new
 * notices, and a change of day turns last prices into previous closes before the models start
 * again. Dates are worked out by plain arithmetic at a fixed UTC+8, without the system's time
 * zone.
 */
#include "marlet/sim/Exchange.h"

#include "Limits.h"
#include "PriceModel.h"

#include <array>
#include <cstdio>

namespace tolm::sim {
namespace {

constexpr std::int64_t kDayMs = 86'400'000;
constexpr std::int64_t kMarketOffsetMs = 8 * 3'600'000;
constexpr int kInitialNotices = 12;

struct CannedNotice {
    const char* headline;
    const char* content;
};

constexpr std::array kShanghaiNotices = {
    CannedNotice{"关于上海市场交易时间安排的通知", "本所下一交易日照常开市，请投资者合理安排交易。"},
    CannedNotice{"上交所发布盘中临时停牌公告", "一只证券因价格异常波动，自今日十时起临时停牌，复牌时间另行公告。"},
    CannedNotice{"科创板新股上市提示", "一只新股将于下一交易日在科创板上市，上市后前五个交易日不设涨跌幅限制。"},
    CannedNotice{"可转债转股价格调整公告", "部分可转换公司债券的转股价格自下一交易日起调整，请持有人留意。"},
    CannedNotice{"关于加强投资者适当性管理的通知", "请投资者充分了解产品风险，理性投资。"},
    CannedNotice{"上证指数样本定期调整公告", "上证系列指数样本将于下月第二个星期五收盘后定期调整。"},
};

constexpr std::array kShenzhenNotices = {
    CannedNotice{"关于深圳市场交易时间安排的通知", "本所下一交易日照常开市，请投资者合理安排交易。"},
    CannedNotice{"深交所发布异常波动提示", "一只证券连续三个交易日收盘价格涨幅偏离值累计超过百分之二十。"},
    CannedNotice{"创业板新股上市提示", "一只新股将于下一交易日在创业板上市，请投资者关注上市首日风险。"},
    CannedNotice{"可转债赎回提示性公告", "一只可转换公司债券触发有条件赎回条款，请持有人及时转股或卖出。"},
    CannedNotice{"关于基金份额折算的公告", "一只交易型开放式指数基金将于下一交易日进行份额折算。"},
    CannedNotice{"深证成指样本定期调整公告", "深证系列指数样本将于下月第二个星期五收盘后定期调整。"},
};

// Rounds down, where C++ division rounds toward zero. One millisecond before day 0 must give day
// -1, but -1 / 86,400,000 is 0.
std::int64_t floorDiv(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// Days since 1970-01-01 at UTC+8, and the civil date of a day number.
std::int64_t marketDayNumber(std::int64_t ms) { return floorDiv(ms + kMarketOffsetMs, kDayMs); }

// Counts from 1 March of year 0, so that a leap day ends its year, in eras of 400 years or 146,097
// days. Day 0 becomes 719,468: era 4, day 135,080 of it, year 369, day 306 of that year, month
// index 10. That gives 1970-01-01.
void civilDate(std::int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const std::int64_t era = floorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February close a year that began in March, so they belong to the next civil
    // year.
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace

// Time 0 is 08:00 at UTC+8, so its day starts at -28,800,000.
std::int64_t marketDayStart(std::int64_t ms) { return marketDayNumber(ms) * kDayMs - kMarketOffsetMs; }

std::string marketTimeText(std::int64_t ms) {
    int year = 0;
    int month = 0;
    int day = 0;
    civilDate(marketDayNumber(ms), year, month, day);
    const std::int64_t ofDay = (ms + kMarketOffsetMs) - marketDayNumber(ms) * kDayMs;
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day,
                  static_cast<int>(ofDay / 3'600'000), static_cast<int>(ofDay / 60'000 % 60),
                  static_cast<int>(ofDay / 1000 % 60));
    return text;
}

Exchange::Exchange(std::uint64_t seed, std::int64_t nowMs)
    : m_universe(seed), m_instruments(m_universe.instruments()), m_tradingDay(marketDayStart(nowMs)) {
    // The changed seed keeps this sequence apart from the one the universe is given. Each model
    // takes the next draw, so its prices depend on the instrument's place in the list.
    detail::Random seeds(seed ^ 0x9E3779B97F4A7C15ULL);
    for (const Instrument& instrument : m_instruments) {
        m_models.push_back(std::make_unique<detail::PriceModel>(instrument, seeds.below(~0ULL), nowMs));
    }
    m_shanghai.market = "SH";
    m_shenzhen.market = "SZ";
    for (MarketNotices* market : {&m_shanghai, &m_shenzhen}) {
        // Dates the first notices from twelve minutes ago to one minute ago, which keeps them
        // oldest first.
        for (int notice = kInitialNotices; notice > 0; --notice) {
            addNotice(*market, nowMs - notice * 60'000);
        }
        market->added = 0;
    }
}

// Defined here because the header only declares PriceModel, and unique_ptr needs the whole type to
// delete it.
Exchange::~Exchange() = default;

void Exchange::advance(std::int64_t nowMs) {
    ++m_ticks;
    for (const auto& model : m_models) {
        model->advance(nowMs);
    }
    m_shanghai.added = m_shenzhen.added = 0;
    // The count was raised above, so the first of these notices come with tick 40, not with the
    // first tick.
    if (m_ticks % kTicksPerNotice == 0) {
        addNotice(m_shanghai, nowMs);
        addNotice(m_shenzhen, nowMs);
    }
}

const Quote& Exchange::quote(std::size_t index) const { return m_models.at(index)->quote(); }

const std::vector<Trade>& Exchange::trades(std::size_t index) const { return m_models.at(index)->trades(); }

void Exchange::nextTradingDay(std::int64_t nowMs) {
    std::int64_t day = marketDayNumber(m_tradingDay) + 1;
    // Day 0 was a Thursday; Saturday and Sunday are skipped.
    while ((day + 3) % 7 >= 5) {
        ++day;
    }
    m_tradingDay = day * kDayMs - kMarketOffsetMs;
    for (std::size_t index = 0; index < m_instruments.size(); ++index) {
        Instrument& instrument = m_instruments[index];
        // The order matters: startDay replaces the last price, so it is read first, and the new
        // limits must be set before the model takes its band from them.
        instrument.preClose = m_models[index]->quote().last;
        detail::setDayLimits(instrument);
        m_models[index]->startDay(instrument, nowMs);
    }
}

// A market other than "SZ" gets Shanghai's notices.
const Exchange::MarketNotices& Exchange::noticesOf(std::string_view market) const {
    return market == "SZ" ? m_shenzhen : m_shanghai;
}

const std::deque<MarketNotice>& Exchange::notices(std::string_view market) const { return noticesOf(market).notices; }

std::size_t Exchange::newNotices(std::string_view market) const { return noticesOf(market).added; }

void Exchange::addNotice(MarketNotices& market, std::int64_t timestamp) {
    const bool shanghai = market.market == "SH";
    // Both lists need the same length, or the two arrays differ in type and this choice does not
    // compile.
    const auto& canned = shanghai ? kShanghaiNotices : kShenzhenNotices;
    // The count before the increment picks the text and the count after it makes the id. The
    // seventh notice repeats the first text under number 000007.
    const CannedNotice& text = canned[static_cast<std::size_t>(market.issued) % canned.size()];
    ++market.issued;
    char id[16];
    std::snprintf(id, sizeof id, "%s-%06d", market.market.c_str(), market.issued);
    MarketNotice notice;
    notice.timestamp = timestamp;
    notice.level = 1 + market.issued % 3;
    notice.id = id;
    notice.headline = text.headline;
    notice.source = shanghai ? "上海证券交易所" : "深圳证券交易所";
    notice.time = marketTimeText(timestamp);
    notice.content = text.content;
    market.notices.push_back(std::move(notice));
    if (market.notices.size() > kNoticeHistory) {
        market.notices.pop_front();
    }
    ++market.added;
}

}  // namespace tolm::sim
