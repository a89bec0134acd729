/*
 * Turns the backend's records into the texts and colours of one board. ShowSnapShot drops records
 * of other instruments, settles the previous close, then paints averages, order book, newest
 * price, price lines and premium in turn; most colours there depend on m_prevClose, so it has to
 * be settled first. Step trades arrive singly or in batches, and both ways share the filter
 * threshold, the row painter and a cap that follows the queue pane. Order queues are painted
 * apart, the last entry of each side winning. Rise, fall and flat travel as words that PaintTrend
 * turns into the configured colours.
 */
#include "varselex/quoteboard/MarketQuotationBoardElement.h"

#include "tesselcore/runtime/Color.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/bonds/BondInformation.h"
#include "varselex/quoteboard/BoardText.h"
#include "varselex/quoteboard/InstrumentClassifier.h"
#include "varselex/quoteboard/SettingKeys.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string_view>

namespace norvane::tessel::test {

namespace keys = quoteboard;
using boardtext::PriceText;
using cssom::CssPropertyName;
using dataservice::QXSnapShotData;
using dataservice::QXStepTradeData;

namespace {

// Prices closer than this count as equal, so rounding noise in a double neither colours a cell nor
// makes a level look new.
constexpr double kTolerance = 1e-8;
// The vendor's marks of a level without data.
constexpr double kInvalidHigh = DBL_MAX;
// DBL_MIN is the smallest positive normal double, not the most negative one. A price of 0
// therefore does not match it and is handled separately in ShowOrderBook.
constexpr double kInvalidLow = DBL_MIN;
// A level volume that never shows a rise.
constexpr std::int32_t kUnmarkedVolume = 21473638;

// These words only select a setting in PaintTrend; the colour on screen is whatever the user has
// stored for rise, fall and flat.
constexpr const wchar_t* kRise = L"red";
constexpr const wchar_t* kFall = L"green";
constexpr const wchar_t* kFlat = L"white";

const wchar_t* Trend(double value, double reference)
{
    const double difference = value - reference;
    // A NaN difference would fail the last comparison and come out as a fall, so anything that is
    // not finite is flat. This also covers two equal infinities, whose difference is NaN.
    if (!std::isfinite(difference) || std::fabs(difference) <= kTolerance) {
        return kFlat;
    }
    return difference > kTolerance ? kRise : kFall;
}

// Rise, fall or flat by exact comparison.
const wchar_t* ExactTrend(double value, double reference)
{
    // There is no tolerance here, and a NaN on either side fails both comparisons and gives flat.
    return value > reference ? kRise : value < reference ? kFall : kFlat;
}

void SetColor(const Query& query, const std::wstring& colour)
{
    // The copy is needed because the parameter is const; the colour is meant for the elements that
    // both queries refer to.
    Query(query).Css(CssPropertyName::Color, Variant(Color(colour)));
}

bool IsInvalidPrice(double price)
{
    // The marks are fixed constants and not results of arithmetic, so exact equality is enough to
    // recognise them.
    return !std::isfinite(price) || price == kInvalidHigh || price == kInvalidLow;
}

// A trade time: whole at the first row, after a trade of another minute and when it is too short to
// cut; else its seconds with their colon.
std::wstring DisplayTime(const std::wstring& time, const std::wstring& previous)
{
    if (time.size() < 3) {
        return time;
    }
    // The last three characters are the seconds with their colon, and the rest is compared as the
    // minute. "09:31:05" after "09:31:02" becomes ":05"; after "09:30:59" it stays whole. A
    // previous text under three characters counts as another minute unless it is equal.
    const bool sameMinute = time == previous ||
                            (previous.size() >= 3 && std::wstring_view(time).substr(0, time.size() - 3) ==
                                                         std::wstring_view(previous).substr(0, previous.size() - 3));
    return sameMinute ? time.substr(time.size() - 3) : time;
}

std::wstring CountText(std::int64_t count, int decimals)
{
    // 9999 stays as it is, while 12345 becomes 1.23万 with two decimals and 1.2万 with one.
    return count > 9999 ? Utility::RoundString(static_cast<double>(count) * 0.0001, decimals) + L"万" : std::to_wstring(count);
}

}  // namespace

void MarketQuotationBoardElement::PaintTrend(const Query& query, const wchar_t* word)
{
    // The view makes the comparisons below go by content and not by pointer. A word that is none
    // of the three leaves the colour as it was. The setting is looked up on each call, so a new
    // colour shows with the next paint.
    const std::wstring_view trend(word);
    if (trend == kRise) {
        SetColor(query, boardtext::ItemOr(keys::kGrowColor, keys::kDefaultGrowColor));
    } else if (trend == kFall) {
        SetColor(query, boardtext::ItemOr(keys::kDropColor, keys::kDefaultDropColor));
    } else if (trend == kFlat) {
        SetColor(query, boardtext::ItemOr(keys::kEqualColor, keys::kDefaultEqualColor));
    }
}

std::wstring MarketQuotationBoardElement::FormatVolumeText(double x)
{
    if (!std::isfinite(x)) {
        return L"-";
    }
    // The larger unit has to be tested first, since such values pass the 万 test too: 123456789
    // gives 1.23亿 and 25000 gives 2.50万.
    if (x >= 100000000) {
        return Utility::RoundString(x / 100000000, 2) + L"亿";
    }
    if (x >= 10000) {
        return Utility::RoundString(x / 10000, 2) + L"万";
    }
    return Utility::RoundString(x, 0);
}

std::wstring MarketQuotationBoardElement::GetRelatedCode(const std::wstring& code)
{
    return BondInformation::GetInstance()->GetRelatedCode(code);
}

// Tells whether all twenty levels, price and volume, are found among those painted last. Before
// the first paint the maps are empty, so the answer is false and the book gets painted.
bool MarketQuotationBoardElement::IsOrderBookUnchanged(const QXSnapShotData& data) const
{
    const auto holds = [](const std::map<double, std::int32_t>& levels, double price, std::int32_t volume) {
        if (!std::isfinite(price)) {
            return false;
        }
        // Prices are doubles, so an exact find could miss the same price. The search starts just
        // below the price and walks the few keys within the tolerance.
        for (auto entry = levels.lower_bound(price - kTolerance); entry != levels.end() && entry->first < price + kTolerance;
             ++entry) {
            if (std::fabs(entry->first - price) < kTolerance && entry->second == volume) {
                return true;
            }
        }
        return false;
    };
    for (int level = 0; level < 10; ++level) {
        if (!holds(m_bidLevels, data.bidPrice[level], data.bidVolume[level]) ||
            !holds(m_askLevels, data.askPrice[level], data.askVolume[level])) {
            return false;
        }
    }
    return true;
}

void MarketQuotationBoardElement::ShowSnapShot(std::shared_ptr<dataservice::QXSnapShot>& record)
{
    const dataservice::QXSnapShot& snapshot = *record;
    // A record for an instrument the board does not show must not reach m_prevClose or the level
    // maps, which belong to the displayed one.
    if (std::string(snapshot.key.code) != m_displayCode || std::string(snapshot.key.exchange) != m_displayMarket) {
        return;
    }
    const QXSnapShotData& data = snapshot.data;
    const int decimals = InstrumentClassifier::PriceDecimals(snapshot.key.exchange, snapshot.key.code);
    const int instrumentClass = InstrumentClassifier::Classify(snapshot.key.exchange, snapshot.key.code);

    m_snapshotView.time.Text(Utility::TimestampToTimeString(data.timestamp));
    Query& avgSell = m_snapshotView.avgSell;
    avgSell.Text(PriceText(data.avgAskPrice, decimals));
    m_snapshotView.totalSell.Text(FormatVolumeText(data.totalAskVolume));
    // A previous close that is not finite would colour everything against nonsense: the last good one stays.
    if (data.preClosePrice != 0 && std::isfinite(data.preClosePrice)) {
        m_prevClose = data.preClosePrice;
    }
    // Without a previous close every positive average would look like a rise against 0, so it is
    // painted flat.
    PaintTrend(avgSell, m_prevClose == 0 ? kFlat : Trend(data.avgAskPrice, m_prevClose));

    // Painting the same book again would find every difference to be 0 and blank the change marks.
    // Skipping it keeps the marks of the last real change on screen. The test has to run before
    // ShowOrderBook, which replaces the maps it reads.
    if (!IsOrderBookUnchanged(data)) {
        ShowOrderBook(data, decimals);
    }
    ShowNewestData(data, decimals);

    Query& avgBuy = m_snapshotView.avgBuy;
    avgBuy.Text(PriceText(data.avgBidPrice, decimals));
    PaintTrend(avgBuy, m_prevClose == 0 ? kFlat : Trend(data.avgBidPrice, m_prevClose));
    m_snapshotView.totalBuy.Text(FormatVolumeText(data.totalBidVolume));

    ShowPriceLines(data, decimals);
    ShowPremium(snapshot, instrumentClass);
}

// Paints the ten levels of both sides against m_bidLevels and m_askLevels, then makes this book
// the one that the next snapshot is compared with.
void MarketQuotationBoardElement::ShowOrderBook(const QXSnapShotData& data, int decimals)
{
    const Query& sellRows = m_snapshotView.sellRows;
    const Query& buyRows = m_snapshotView.buyRows;
    const std::wstring grey = keys::kGreyColor;

    // One side of one level: price, volume and the change against the volume painted last at that price.
    const auto paint = [&](const Query& row, double price, std::int32_t volume, const std::map<double, std::int32_t>& levels,
                           bool flatPrice) {
        const Query cells = row.Children();
        const Query priceCell = cells.Eq(1);
        const Query change = cells.Eq(3);
        const Query sign = change.Children().Eq(0);
        const Query amount = change.Children().Eq(1);
        PaintTrend(priceCell, flatPrice ? kFlat : Trend(price, m_prevClose));
        // The grey has to be set after PaintTrend, which has already coloured this cell.
        if (price == 0) {
            Query(priceCell).Text(L"-");
            SetColor(priceCell, grey);
        } else {
            Query(priceCell).Text(Utility::RoundString(price, decimals));
        }
        cells.Eq(2).Text(volume == 0 ? std::wstring() : std::to_wstring(volume));

        bool matched = false;
        for (const auto& [levelPrice, levelVolume] : levels) {
            if (std::fabs(levelPrice - price) >= kTolerance) {
                continue;
            }
            matched = true;
            // The subtraction is widened to 64 bits so that two 32-bit volumes cannot overflow it.
            const std::int64_t difference = static_cast<std::int64_t>(volume) - levelVolume;
            // If 300 was painted at 10.05 and the volume is now 500, the cell shows + and 200;
            // back at 300 it shows - and 200. An equal volume, a fall to 0 and the unmarked volume
            // all end in the last branch, which clears the marks.
            if (difference > 0 && volume != kUnmarkedVolume) {
                Query(sign).Text(L"+");
                Query(amount).Text(std::to_wstring(difference));
                PaintTrend(change, kRise);
            } else if (difference < 0 && volume != 0) {
                Query(sign).Text(L"-");
                Query(amount).Text(std::to_wstring(-difference));
                PaintTrend(change, kFall);
            } else {
                Query(sign).Text(L"");
                Query(amount).Text(L"");
            }
        }
        // A price that was not in the last book counts as wholly new, so its full volume is shown
        // as a rise. An empty level with price 0 gets no mark.
        if (!matched) {
            PaintTrend(change, kRise);
            Query(sign).Text(price == 0 ? L"" : L"+");
            Query(amount).Text(price == 0 ? std::wstring() : std::to_wstring(volume));
        }
    };

    for (int level = 0; level < 10; ++level) {
        // The sell rows run the other way: ask level 0 goes into row 9 and ask level 9 into row 0,
        // while bid level n goes into row n.
        const Query sellRow = sellRows.Eq(9 - level);
        const Query buyRow = buyRows.Eq(level);
        const double bidPrice = data.bidPrice[level];
        const double askPrice = data.askPrice[level];
        // One invalid price blanks the level on both sides, even when the other side has data.
        if (IsInvalidPrice(bidPrice) || IsInvalidPrice(askPrice)) {
            for (const Query& row : {sellRow, buyRow}) {
                const Query cells = row.Children();
                cells.Eq(1).Text(L"-");
                cells.Eq(2).Text(L"-");
                cells.Eq(3).Children().Eq(0).Text(L"-");
                cells.Eq(3).Children().Eq(1).Text(L"");
                for (int cell = 1; cell <= 3; ++cell) {
                    PaintTrend(cells.Eq(cell), kFlat);
                }
            }
            continue;
        }
        paint(buyRow, bidPrice, data.bidVolume[level], m_bidLevels, bidPrice == 0);
        paint(sellRow, askPrice, data.askVolume[level], m_askLevels, askPrice < 0);
    }

    // The maps may be refilled only after the loop, because paint reads the previous volumes from
    // them.
    m_bidLevels.clear();
    m_askLevels.clear();
    for (int level = 0; level < 10; ++level) {
        // A NaN key would break the ordering of the map. For levels with equal prices, such as
        // several empty ones at 0, emplace keeps the first and ignores the rest.
        if (std::isfinite(data.bidPrice[level])) {
            m_bidLevels.emplace(data.bidPrice[level], data.bidVolume[level]);
        }
        if (std::isfinite(data.askPrice[level])) {
            m_askLevels.emplace(data.askPrice[level], data.askVolume[level]);
        }
    }
}

// Paints the last price with its change and percentage, all three cells in one colour.
void MarketQuotationBoardElement::ShowNewestData(const QXSnapShotData& data, int decimals)
{
    const Query& cells = m_snapshotView.newest;
    const Query values = cells.Eq(1).Add(cells.Eq(2)).Add(cells.Eq(3));
    const double last = data.lastPrice;
    if (!std::isfinite(last)) {
        Query(values).Text(L"-");
        PaintTrend(values, kFlat);
        return;
    }
    cells.Eq(1).Text(Utility::RoundString(last, decimals));
    // The percentage divides by the previous close, so without a usable one only the price is
    // shown.
    if (m_prevClose <= kTolerance) {
        cells.Eq(2).Text(L"-");
        cells.Eq(3).Text(L"-");
        PaintTrend(values, kFlat);
        return;
    }
    // A last price of 0 counts as no trade yet and shows a change of +0, not a fall of 100%.
    const bool priced = std::fabs(last) > kTolerance;
    const double change = priced ? last - m_prevClose : 0;
    const double percent = priced ? change / m_prevClose * 100 : 0;
    // With a previous close of 10.00, a last price of 10.50 gives +0.50 and +5.00%. The plus is
    // added by hand, while a negative number brings its own minus sign. A change within the
    // tolerance still gets the plus but is painted flat.
    if (change > -kTolerance) {
        cells.Eq(2).Text(L"+" + Utility::RoundString(change, decimals));
        cells.Eq(3).Text(L"+" + Utility::RoundString(percent, 2) + L"%");
        PaintTrend(values, change > kTolerance ? kRise : kFlat);
    } else {
        cells.Eq(2).Text(Utility::RoundString(change, decimals));
        cells.Eq(3).Text(Utility::RoundString(percent, 2) + L"%");
        PaintTrend(values, kFall);
    }
}

void MarketQuotationBoardElement::ShowPriceLines(const QXSnapShotData& data, int decimals)
{
    const Query& money = m_snapshotView.money;
    money.Eq(1).Text(FormatVolumeText(data.amount));
    money.Eq(3).Text(FormatVolumeText(static_cast<double>(data.volume)));

    const Query& limits = m_snapshotView.limits;
    // Only this pair together is shown as dashes; either value alone is painted as a price.
    if (data.upperLimitPrice == 100000 && data.lowerLimitPrice == 0) {
        limits.Eq(1).Text(L"-");
        limits.Eq(3).Text(L"-");
    } else {
        limits.Eq(1).Text(PriceText(data.upperLimitPrice, decimals));
        limits.Eq(3).Text(PriceText(data.lowerLimitPrice, decimals));
    }

    // A zero high or low leaves the texts and colours of the last snapshot in place. The open
    // price below is treated the same way.
    if (data.highPrice != 0 && data.lowPrice != 0) {
        const Query& range = m_snapshotView.range;
        range.Eq(1).Text(PriceText(data.highPrice, decimals));
        range.Eq(3).Text(PriceText(data.lowPrice, decimals));
        PaintTrend(range.Eq(1), ExactTrend(data.highPrice, m_prevClose));
        PaintTrend(range.Eq(3), ExactTrend(data.lowPrice, m_prevClose));
    }

    const Query& openClose = m_snapshotView.openClose;
    if (data.openPrice != 0) {
        openClose.Eq(1).Text(PriceText(data.openPrice, decimals));
        PaintTrend(openClose.Eq(1), ExactTrend(data.openPrice, m_prevClose));
    }
    if (data.preClosePrice != 0) {
        // Shows the stored close and not the record's, so a value that is not finite leaves the
        // last good one on screen.
        openClose.Eq(3).Text(PriceText(m_prevClose, decimals));
    }
}

// Announces the last price under the related code, then paints the convertible-bond line. The
// event goes out before the check of m_isShowConverted, so it is sent even when this board does
// not show the line.
void MarketQuotationBoardElement::ShowPremium(const dataservice::QXSnapShot& record, int instrumentClass)
{
    const Query& line = m_snapshotView.premium;
    const std::wstring grey = keys::kGreyColor;
    SetColor(line.Eq(1).Add(line.Eq(3)), grey);

    const std::wstring code = Utility::ConvertString(std::string(record.key.code));
    const std::wstring related = GetRelatedCode(code);
    // A last price that is no number is not handed to the other boards.
    if (std::isfinite(record.data.lastPrice)) {
        const std::shared_ptr<Json> message = Json::Create();
        message->Set(L"/code", related);
        message->Set(L"/last-price", boardtext::FixedText(record.data.lastPrice));
        SendEvent(keys::kLastPrice, message->Stringify(false), true);
    }

    std::wstring premiumText;
    double premium = 0;
    // Only a code listed as a bond gets a premium, and only with a positive conversion price and a
    // finite rate. A stock code matches no bondCode and ends as "--".
    for (const marketDORN::BondsInfo& bond : BondInformation::GetInstance()->m_Items) {
        if (bond.bondCode == code) {
            if (bond.conversionPrice > 0 && std::isfinite(record.data.premiumRate)) {
                premiumText = Utility::RoundString(record.data.premiumRate, 2);
                premium = record.data.premiumRate;
            }
            break;
        }
    }
    premiumText = premiumText.empty() ? L"--" : premiumText + L"%";

    if (m_isShowConverted != L"true") {
        return;
    }
    line.Eq(0).Text(instrumentClass == 5 || instrumentClass == 6 ? L"转债" : L"正股");
    line.Eq(1).Text(boardtext::FirstSix(related));
    line.Eq(3).Text(premiumText);
    // premium is 0 both for a real rate of zero and for a missing one. The text tells them apart:
    // "--" is grey, 0.00% is flat.
    if (std::fabs(premium) >= kTolerance) {
        PaintTrend(line.Eq(3), premium > kTolerance ? kRise : kFall);
    } else if (premiumText == L"--") {
        SetColor(line.Eq(3), grey);
    } else {
        PaintTrend(line.Eq(3), kFlat);
    }
}

// Besides returning the threshold, this refreshes m_filterValue from the check box and the input.
// With the box clear, or with a text that does not parse, the threshold is 0.
std::int64_t MarketQuotationBoardElement::StepTradeThreshold()
{
    m_filterValue = m_filterCheckbox.HasClass(L"filter-checkbox-select") ? m_filterInput.Data(L"value").ToString() : L"0";
    // The length of the text decides: "99999999" with eight characters is kept, "250000000" with
    // nine becomes 100000000.
    if (m_filterValue.size() >= 9) {
        m_filterValue = L"100000000";
    }
    return boardtext::ParseDecimal(m_filterValue).value_or(0);
}

void MarketQuotationBoardElement::PaintTradeRow(Query& row, const QXStepTradeData& trade, int decimals) const
{
    const Query cells = row.Children();
    const Query price = cells.Eq(1);
    const Query volume = cells.Eq(2);
    Query(price).Text(PriceText(trade.price, decimals));
    Query(volume).Text(std::to_wstring(trade.volume));
    // The limit is inclusive. With the fallback of 500, a buy of 499 gets the rise colour and one
    // of 500 the big-buy colour.
    const std::int64_t large = boardtext::ParseDecimal(m_largeOrderNumber).value_or(500);
    if (trade.direction == 1) {
        if (trade.volume < large) {
            PaintTrend(volume, kRise);
        } else {
            SetColor(row.Find(L"#volume"), m_bigBuyColor);
        }
    } else if (trade.direction == 2) {
        if (trade.volume < large) {
            PaintTrend(volume, kFall);
        } else {
            SetColor(row.Find(L"#volume"), m_bigSellColor);
        }
    } else {
        PaintTrend(volume, kFlat);
    }
    // The price is judged against the close carried by the trade itself, not m_prevClose, so this
    // does not depend on a snapshot having arrived.
    const double reference = trade.preClosePrice;
    if (!std::isfinite(trade.price) || !std::isfinite(reference) || std::fabs(trade.price - reference) < kTolerance ||
        std::fabs(reference) < kTolerance) {
        PaintTrend(price, kFlat);
    } else {
        PaintTrend(price, trade.price < reference ? kFall : kRise);
    }
}

void MarketQuotationBoardElement::SetTradeRowHeights()
{
    // The heights match the row caps of the trade handlers: 40 rows of 2.5% or 25 rows of 4.0%
    // fill the list exactly. Change a cap and its height together.
    Part(L".market-quotation-panel-content-right-list-row")
        .Css(CssPropertyName::Height, Variant(cssom::Length(m_queuePaneHidden ? L"2.5%" : L"4.0%")));
}

void MarketQuotationBoardElement::AppendStepTradeItem(const std::shared_ptr<dataservice::QXStepTrade>& record)
{
    const QXStepTradeData& trade = record->data;
    StepTradeItem item{trade.timeText, trade.timeText, trade.price, trade.volume, trade.direction};
    // The comparison uses the whole time of the item before, not its shortened display text, which
    // would have no minute to compare.
    if (!m_stepTradeItems.empty()) {
        item.displayTimeText = DisplayTime(trade.timeText, m_stepTradeItems.back().timeText);
    }
    m_stepTradeItems.push_back(std::move(item));
}

// Adds one trade at the end of the list, keeping m_stepTradeItems and the rows on screen within
// the same cap.
void MarketQuotationBoardElement::ShowStepTrade(std::shared_ptr<dataservice::QXStepTrade>& record)
{
    const QXStepTradeData& trade = record->data;
    const int decimals = InstrumentClassifier::PriceDecimals(record->key.exchange, record->key.code);
    Query row = m_rowTemplate.Clone(true, true, true).Show();
    const std::int64_t threshold = StepTradeThreshold();
    m_stepTradeCap = m_queuePaneHidden ? 40 : 25;
    SetColor(row.Find(L".market-quotation-panel-content-right-list-row-time"), boardtext::ItemOr(keys::kTimeColor, keys::kDefaultTimeColor));
    // A filtered trade leaves before anything is stored, so later times are shortened only against
    // trades that passed.
    if (m_filterCheckbox.HasClass(L"filter-checkbox-select") && trade.volume < threshold) {
        return;
    }
    PaintTradeRow(row, trade, decimals);
    AppendStepTradeItem(record);
    // The whole time goes with the row as well, for the batches that follow it in the list.
    row.Children().Eq(0).Text(m_stepTradeItems.back().displayTimeText).Attr(L"TimeStamp", trade.timeText);
    m_tradeList.Append(row);

    const std::size_t cap = static_cast<std::size_t>(m_stepTradeCap);
    // Erasing from the front keeps the newest cap items in their order.
    if (m_stepTradeItems.size() > cap) {
        m_stepTradeItems.erase(m_stepTradeItems.begin(), m_stepTradeItems.end() - static_cast<std::ptrdiff_t>(cap));
    }
    const Query rows = m_tradeList.Children();
    // The rows were fetched once before the loop, and the indexes count in that fetched list. With
    // 42 rows and a cap of 40, rows 0 and 1 go.
    for (int index = 0; index < rows.GetLength() - m_stepTradeCap; ++index) {
        rows.Eq(index).Detach();
    }
    // The top row may have lost the trade that its short time referred to, so it gets the whole
    // time again. The item pushed above guarantees that front() exists.
    m_stepTradeItems.front().displayTimeText = m_stepTradeItems.front().timeText;
    m_tradeList.Children().Eq(0).Children().Eq(0).Text(m_stepTradeItems.front().displayTimeText);
    SetTradeRowHeights();
}

// Paints a batch of trades in order. The time of an earlier row is read from its TimeStamp
// attribute; m_stepTradeItems is not touched here.
void MarketQuotationBoardElement::ShowStepTradeQueue(std::shared_ptr<dataservice::QXStepTradeQueue>& record)
{
    const int decimals = InstrumentClassifier::PriceDecimals(record->key.exchange, record->key.code);
    const std::int64_t threshold = StepTradeThreshold();
    m_stepTradeCap = m_queuePaneHidden ? 40 : 25;
    const bool filtering = m_filterCheckbox.HasClass(L"filter-checkbox-select");
    const std::wstring timeColour = boardtext::ItemOr(keys::kTimeColor, keys::kDefaultTimeColor);
    std::deque<QXStepTradeData>& trades = record->trades;

    // Only the newest cap trades that pass the filter stay in the list: the older ones would be recycled
    // at once, so their rows are not painted. prev is the time the first painted row is compacted against.
    std::size_t first = trades.size();
    // Walks back from the newest trade until cap trades have passed the filter. With 100
    // unfiltered trades and a cap of 25, first ends at 75 and trades 75 to 99 are painted. If too
    // few pass, it ends at 0.
    std::size_t kept = 0;
    while (first > 0 && kept < static_cast<std::size_t>(m_stepTradeCap)) {
        --first;
        kept += filtering && trades[first].volume < threshold ? 0 : 1;
    }
    std::optional<std::wstring> previous;
    // Looks for the nearest passing trade before first, number 74 in that example. It stays empty
    // if there is none, and the loop below then turns to the list itself.
    for (std::size_t index = first; index-- > 0;) {
        if (!(filtering && trades[index].volume < threshold)) {
            previous = trades[index].timeText;
            break;
        }
    }

    for (std::size_t index = first; index < trades.size(); ++index) {
        const QXStepTradeData& trade = trades[index];
        if (filtering && trade.volume < threshold) {
            continue;
        }
        const int count = m_tradeList.Children().GetLength();
        Query row;
        // Below the cap a new row is cloned; at the cap the oldest row is taken off the top,
        // repainted and appended again, so the list does not grow.
        if (count < m_stepTradeCap) {
            row = m_rowTemplate.Clone(true, true, true).Show();
        } else {
            row = m_tradeList.Children().Eq(0).Detach();
        }
        SetColor(row.Find(L".market-quotation-panel-content-right-list-row-time"), timeColour);
        PaintTradeRow(row, trade, decimals);
        Query time = row.Children().Eq(0);
        time.Attr(L"TimeStamp", trade.timeText);
        // The batch continues the rows already on screen, so its first time is shortened against
        // the last of them. This must happen before the new row is appended, or the row would be
        // compared with itself.
        if (!previous && count > 0) {
            previous = m_tradeList.Children().Eq(-1).Children().Eq(0).Attr(L"TimeStamp");
        }
        time.Text(previous ? DisplayTime(trade.timeText, *previous) : trade.timeText);
        previous = trade.timeText;
        m_tradeList.Append(row);
    }
    // The record is shared, so everyone who holds it finds its trades gone after this call.
    trades.clear();

    const Query top = m_tradeList.Children().Eq(0).Children().Eq(0);
    // The top row has no row above it to supply the minute, so its shortened time is replaced by
    // the whole one.
    Query(top).Text(top.Attr(L"TimeStamp"));
    SetTradeRowHeights();
}

void MarketQuotationBoardElement::ShowOrderQueue(std::shared_ptr<dataservice::QXOrderQueue>& record)
{
    const std::vector<dataservice::OrderQueueEntry>& entries = record->data.entries;
    // An empty record leaves the queues on screen as they were.
    if (entries.empty()) {
        return;
    }
    const int decimals = InstrumentClassifier::PriceDecimals(record->key.exchange, record->key.code);
    // ShowQueue writes only the first cells of a side, so numbers from a longer or deeper queue
    // would remain without this.
    Part(L".market-quotation-panel-bottom-queue-number").Text(L"");
    // Every entry of a side paints the same cells, so the last one of each side is what stays.
    const dataservice::OrderQueueEntry* buy = nullptr;
    const dataservice::OrderQueueEntry* sell = nullptr;
    for (const dataservice::OrderQueueEntry& entry : entries) {
        if (entry.side == 1) {
            buy = &entry;
        } else if (entry.side == 2) {
            sell = &entry;
        }
    }
    if (buy != nullptr) {
        ShowBuyQueue(*buy, decimals);
    }
    if (sell != nullptr) {
        ShowSellQueue(*sell, decimals);
    }
}

void MarketQuotationBoardElement::ShowBuyQueue(const dataservice::OrderQueueEntry& entry, int decimals)
{
    // Buy orders go to the right half and sell orders to the left. The last argument is a style
    // class for the price cell, not a trend word for PaintTrend.
    ShowQueue(entry, decimals, m_rightQueueHead, m_rightQueueCells, L"red");
}

void MarketQuotationBoardElement::ShowSellQueue(const dataservice::OrderQueueEntry& entry, int decimals)
{
    ShowQueue(entry, decimals, m_leftQueueHead, m_leftQueueCells, L"green");
}

void MarketQuotationBoardElement::ShowQueue(const dataservice::OrderQueueEntry& entry, int decimals, Query& head, Query& cells,
                                            const wchar_t* sideClass)
{
    const Query parts = head.Children();
    parts.Eq(1).Text(PriceText(entry.price, decimals)).AddClass(sideClass);
    parts.Eq(2).Text(CountText(entry.orderCount, 2));
    parts.Eq(3).Text(L"前" + m_queueDepthText + L"笔");
    // A depth text that does not parse gives 0 and no order cells. The limit of 50, together with
    // the number of cells, bounds how far entry.orders is read.
    const int shown = std::clamp(boardtext::ParseDecimal(m_queueDepthText).value_or(0), 0, 50);
    for (int index = 0; index < shown && index < cells.GetLength(); ++index) {
        const std::int32_t volume = entry.orders[index];
        // A volume of 0 stands for an unused place in the queue and is left blank. Volumes get one
        // decimal in 万, the order count above gets two.
        cells.Eq(index).Text(volume == 0 ? std::wstring() : CountText(volume, 1));
    }
}

}  // namespace norvane::tessel::test
