#pragma once

#include "marlet/sim/Instrument.h"
#include "marlet/sim/Quote.h"
#include "marlet/sim/Universe.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolm::sim {

namespace detail {
class PriceModel;
}

// One exchange notice; texts are UTF-8.
struct MarketNotice {
    std::int64_t timestamp = 0;
    std::int32_t level = 0;
    std::string id;        // such as "SH-000012"
    std::string headline;
    std::string source;    // the exchange's name
    std::string time;      // "YYYY-MM-DD HH:MM:SS" at UTC+8
    std::string content;
};

// The simulated Shanghai and Shenzhen exchange: the universe, one price model per instrument,
// the trading day and the notices of each market. It keeps no time of its own: every tick is
// given its time. Not thread-safe; one thread drives it.
class Exchange {
public:
    static constexpr std::size_t kNoticeHistory = 100;
    static constexpr int kTicksPerNotice = 40;

    Exchange(std::uint64_t seed, std::int64_t nowMs);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    const Universe& universe() const { return m_universe; }
    // The instruments with today's previous close and limits, in the universe's order.
    const std::vector<Instrument>& instruments() const { return m_instruments; }
    std::optional<std::size_t> indexOf(std::string_view market, std::string_view code) const {
        return m_universe.indexOf(market, code);
    }

    // One tick at nowMs for every instrument.
    void advance(std::int64_t nowMs);
    std::uint64_t ticks() const { return m_ticks; }

    const Quote& quote(std::size_t index) const;
    // The trades of the last tick.
    const std::vector<Trade>& trades(std::size_t index) const;

    // 00:00 at UTC+8 of the trading day, in ms since 1970 UTC.
    std::int64_t tradingDay() const { return m_tradingDay; }
    // Moves to the next weekday: today's last prices become the previous closes.
    void nextTradingDay(std::int64_t nowMs);

    // The market's notices, oldest first, and how many of them the last tick added at the end.
    const std::deque<MarketNotice>& notices(std::string_view market) const;
    std::size_t newNotices(std::string_view market) const;

private:
    struct MarketNotices {
        std::string market;
        std::deque<MarketNotice> notices;
        std::size_t added = 0;
        std::int32_t issued = 0;
    };
    void addNotice(MarketNotices& market, std::int64_t timestamp);
    const MarketNotices& noticesOf(std::string_view market) const;

    Universe m_universe;
    std::vector<Instrument> m_instruments;
    std::vector<std::unique_ptr<detail::PriceModel>> m_models;
    std::int64_t m_tradingDay = 0;
    std::uint64_t m_ticks = 0;
    MarketNotices m_shanghai;
    MarketNotices m_shenzhen;
};

// 00:00 at UTC+8 of the day that holds the time.
std::int64_t marketDayStart(std::int64_t ms);
// "YYYY-MM-DD HH:MM:SS" of a time at UTC+8.
std::string marketTimeText(std::int64_t ms);

}  // namespace tolm::sim
