/*
 * Reads the clocks, converts time stamps to and from calendar fields, packed numbers and text, and
 * works out candle starts and period names. Most conversions meet in two helpers: MarketFields
 * turns a time stamp into UTC+8 fields and MarketTimestamp goes the other way. Both report false
 * outside the years 1400 to 9999, which their callers turn into 0 or a text of zeros. The methods
 * that read the current time ask detail::VirtualWallClock first and use the system clock only when
 * it holds no value.
 */
#include "tesselcore/runtime/Utility.h"

#include "tesselcore/runtime/TestHooks.h"
#include "tesselcore/runtime/detail/NumberText.h"
#include "tesselcore/runtime/detail/VirtualClock.h"

#include <boost/date_time/c_local_time_adjustor.hpp>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <array>
#include <chrono>
#include <climits>
#include <cwchar>
#include <exception>
#include <optional>
#include <thread>

namespace norvane::tessel {

namespace {

namespace gregorian = boost::gregorian;
namespace posix_time = boost::posix_time;

constexpr long long kMillisecondsPerDay = 86400000;
// The market clock runs at UTC+8.
constexpr long long kMarketOffset = 28800000;
// Monday 1970-01-05 00:00:00 on the market clock: the origin of the fixed candle grid.
constexpr long long kGridOrigin = 316800000;
// 30 days: the border between candles on the fixed grid and candles of calendar months, and also
// the divisor that turns a long period into a number of months.
constexpr long long kMonth = 2592000000;

// The years that boost::gregorian::date accepts; its constructor throws outside them.
constexpr int kFirstYear = 1400;
constexpr int kLastYear = 9999;

const gregorian::date& Epoch()
{
    static const gregorian::date epoch(1970, 1, 1);
    return epoch;
}

struct ClockFields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int weekDay = 0;
};

long long FloorDivide(long long value, long long divisor)
{
    // C++ division drops the fraction towards zero, which would put -1 ms into day 0. Lowering an
    // inexact quotient of mixed signs by one puts it into day -1.
    const long long quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// The calendar fields of a time stamp on the market clock; false outside the calendar's years.
bool MarketFields(long long timestamp, ClockFields& fields)
{
    static const long long firstDay = (gregorian::date(kFirstYear, 1, 1) - Epoch()).days();
    static const long long lastDay = (gregorian::date(kLastYear, 12, 31) - Epoch()).days();
    // Keeps the addition below from overflowing. The low end needs no such test, because the
    // offset is positive.
    if (timestamp > LLONG_MAX - kMarketOffset) {
        return false;
    }
    const long long local = timestamp + kMarketOffset;
    const long long day = FloorDivide(local, kMillisecondsPerDay);
    // Tested before the date is built, since date arithmetic beyond these years would throw.
    if (day < firstDay || day > lastDay) {
        return false;
    }
    const gregorian::date date = Epoch() + gregorian::date_duration(static_cast<long>(day));
    // The day was floored, so this lies in 0 to 86399999 for times before 1970 too. Time stamp 0
    // gives day 0 and 28800000, which is 08:00.
    const long long timeOfDay = local - day * kMillisecondsPerDay;
    fields.year = date.year();
    fields.month = date.month();
    fields.day = date.day();
    fields.weekDay = date.day_of_week();
    fields.hour = static_cast<int>(timeOfDay / 3600000);
    fields.minute = static_cast<int>(timeOfDay / 60000 % 60);
    fields.second = static_cast<int>(timeOfDay / 1000 % 60);
    fields.millisecond = static_cast<int>(timeOfDay % 1000);
    return true;
}

// The time stamp of a market-clock date plus a time of day that is not range-checked; false for a
// date that does not exist.
bool MarketTimestamp(long long year, long long month, long long day, long long secondsOfDay, long long milliseconds,
                     long long& timestamp)
{
    // Has to come before the narrowing casts: a year of 67560 would wrap to 2024 as an unsigned
    // short and pass for a real one.
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 || day > 31) {
        return false;
    }
    try {
        // The range test lets a day such as 30 February through; the constructor throws for it and
        // the catch turns that into false.
        const gregorian::date date(static_cast<unsigned short>(year), static_cast<unsigned short>(month),
                                   static_cast<unsigned short>(day));
        timestamp = (date - Epoch()).days() * kMillisecondsPerDay + secondsOfDay * 1000 - kMarketOffset + milliseconds;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

long long Pack(const ClockFields& fields)
{
    // Each field gets its own decimal places, so 2024-03-15 09:30:00.500 becomes
    // 20240315093000500. The LL factors make the products 64-bit.
    return fields.year * 10000000000000LL + fields.month * 100000000000LL + fields.day * 1000000000LL +
           fields.hour * 10000000LL + fields.minute * 100000LL + fields.second * 1000LL + fields.millisecond;
}

struct NamedPeriod {
    long long period;
    const wchar_t* name;
};

constexpr NamedPeriod kNamedPeriods[] = {
    {60000, L"1\u5206"},          {120000, L"2\u5206"},         {180000, L"3\u5206"},
    {300000, L"5\u5206"},         {600000, L"10\u5206"},        {900000, L"15\u5206"},
    {1800000, L"30\u5206"},       {3600000, L"60\u5206"},       {86400000, L"\u65E5K"},
    {604800000, L"\u5468K"},      {2592000000, L"\u6708K"},     {7776000000, L"\u5B63K"},
    {15552000000, L"\u534A\u5E74K"}, {31104000000, L"\u5E74K"},
};

// The periods counted in days or more, by their unit word, in the order the reader looks for them.
constexpr NamedPeriod kDayUnits[] = {
    {86400000, L"\u65E5K"},  {604800000, L"\u5468K"},         {2592000000, L"\u6708K"},
    {7776000000, L"\u5B63K"}, {15552000000, L"\u534A\u5E74K"}, {31104000000, L"\u5E74K"},
};

constexpr const wchar_t* kMinuteWord = L"\u5206";

}  // namespace

long long Utility::GetCurrentTimestamp()
{
    if (const std::optional<long long> virtualTime = detail::VirtualWallClock()) {
        // The virtual wall clock counts microseconds.
        return *virtualTime / 1000;
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

long long Utility::GetCurrentTimestampMicrosecond()
{
    if (const std::optional<long long> virtualTime = detail::VirtualWallClock()) {
        return *virtualTime;
    }
    return (posix_time::microsec_clock::universal_time() - posix_time::ptime(Epoch())).total_microseconds();
}

long long Utility::GetCurrentDateTime()
{
    const std::optional<long long> virtualTime = detail::VirtualWallClock();
    // The virtual time is UTC and has to be moved into the machine's time zone, while local_time()
    // already delivers local time.
    const posix_time::ptime now =
        virtualTime ? boost::date_time::c_local_adjustor<posix_time::ptime>::utc_to_local(
                          posix_time::ptime(Epoch()) + posix_time::microseconds(*virtualTime))
                    : posix_time::microsec_clock::local_time();
    const gregorian::date date = now.date();
    const posix_time::time_duration time = now.time_of_day();
    ClockFields fields;
    fields.year = date.year();
    fields.month = date.month();
    fields.day = date.day();
    fields.hour = static_cast<int>(time.hours());
    fields.minute = static_cast<int>(time.minutes());
    fields.second = static_cast<int>(time.seconds());
    // Boost's default ticks are microseconds, so 500000 becomes 500.
    fields.millisecond = static_cast<int>(time.fractional_seconds() / 1000);
    return Pack(fields);
}

void Utility::Sleep(int milliseconds)
{
    if (milliseconds <= 0) {
        return;
    }
    const std::chrono::milliseconds span(milliseconds);
    // One call both asks and moves: false means the virtual clock is stopped, and only then does
    // the thread really wait.
    if (!TestHooks::AdvanceVirtualClock(span)) {
        std::this_thread::sleep_for(span);
    }
}

long long Utility::ParseTimestamp(const std::wstring& text)
{
    return ParseTimestamp(ConvertString(text));
}

long long Utility::ParseTimestamp(const std::string& text)
{
    try {
        const posix_time::ptime time = posix_time::time_from_string(text);
        if (time.is_special()) {
            return 0;
        }
        // The text is a market-clock reading, and at the epoch that clock showed 08:00. So
        // "1970-01-01 08:00:00" gives 0, the same value as a failure.
        return (time - posix_time::ptime(Epoch(), posix_time::hours(8))).total_milliseconds();
    } catch (const std::exception&) {
        return 0;
    }
}

std::wstring Utility::TimestampToString(long long timestamp)
{
    ClockFields fields;
    if (!MarketFields(timestamp, fields)) {
        return L"0000-00-00 00:00:00.000";
    }
    std::array<wchar_t, 32> text{};
    // MarketFields admits only four-digit years, so the text always has 23 characters, as the zero
    // text does. The methods that cut out parts or replace separators rely on these fixed
    // positions.
    std::swprintf(text.data(), text.size(), L"%04d-%02d-%02d %02d:%02d:%02d.%03d", fields.year, fields.month,
                  fields.day, fields.hour, fields.minute, fields.second, fields.millisecond);
    return text.data();
}

// The failure text of TimestampToString holds the zero patterns of these parts as well.
std::wstring Utility::TimestampToDateString(long long timestamp)
{
    return TimestampToString(timestamp).substr(0, 10);
}

std::wstring Utility::TimestampToTimeString(long long timestamp)
{
    return TimestampToString(timestamp).substr(11, 8);
}

std::wstring Utility::TimestampToMillTimeString(long long timestamp)
{
    return TimestampToString(timestamp).substr(11);
}

long long Utility::TimestampToDateTime(long long timestamp)
{
    ClockFields fields;
    return MarketFields(timestamp, fields) ? Pack(fields) : 0;
}

long long Utility::DateTimeToTimestamp(long long dateTime)
{
    if (dateTime <= 999999999) {
        return 0;
    }
    const long long hour = dateTime / 10000000 % 100;
    const long long minute = dateTime / 100000 % 100;
    const long long second = dateTime / 1000 % 100;
    long long timestamp = 0;
    // The time fields are not limited to clock values and carry over: hour 24 on 2024-03-15 gives
    // 2024-03-16 00:00.
    if (!MarketTimestamp(dateTime / 10000000000000LL, dateTime / 100000000000LL % 100, dateTime / 1000000000 % 100,
                         hour * 3600 + minute * 60 + second, dateTime % 1000, timestamp)) {
        return 0;
    }
    return timestamp;
}

int Utility::GetTimestampWeekDay(long long timestamp)
{
    ClockFields fields;
    // A time outside the calendar cannot be told from a Sunday.
    return MarketFields(timestamp, fields) ? fields.weekDay : 0;
}

long long Utility::TrimTimestamp(long long timestamp, long long period, bool roundUp, long long offset)
{
    if (period <= 0) {
        return timestamp;
    }
    if (period < kMonth) {
        // Adding period - 1 moves any time past a start into the next candle but leaves a start in
        // its own. With 300000 and no offset, 300001 becomes 600000 and yields 600000; 300000
        // becomes 599999 and yields 300000.
        const long long time = roundUp ? timestamp + period - 1 : timestamp;
        // A floored remainder, so that times before the grid's origin align to their own candle too.
        long long remainder = (time - (offset + kGridOrigin)) % period;
        // For time stamp 0 and a period of one day the remainder is -57600000, raised to 28800000,
        // so the candle starts at -28800000, midnight on the market clock.
        if (remainder < 0) {
            remainder += period;
        }
        return time - remainder;
    }
    // 7776000000 gives 3 months and 31104000000 gives 12.
    const long long monthsPerCandle = period / kMonth;
    ClockFields fields;
    if (!MarketFields(timestamp - offset, fields)) {
        return 0;
    }
    long long year = fields.year;
    // Candles are counted from January: for quarters, May is 5 - 4 % 3 = 4, so its candle starts
    // in April.
    long long month = fields.month - (fields.month - 1) % monthsPerCandle;
    long long start = 0;
    if (!MarketTimestamp(year, month, 1, 0, 0, start)) {
        return 0;
    }
    // A time that is itself a start stays where it is when rounding up.
    if (roundUp && timestamp - offset != start) {
        month += monthsPerCandle;
        // Carries into the next year: October plus 3 months is 13, which becomes January of the
        // year after. The year has to be raised before month is reduced.
        year += (month - 1) / 12;
        month = (month - 1) % 12 + 1;
        if (!MarketTimestamp(year, month, 1, 0, 0, start)) {
            return 0;
        }
    }
    return start;
}

long long Utility::ModuloTimestamp(long long timestamp, long long period)
{
    if (period <= 0) {
        return 0;
    }
    // Time stamp 0 with a period of one day gives 28800000, as it lies eight hours into the market
    // day.
    return timestamp - TrimTimestamp(timestamp, period, false, 0);
}

std::wstring Utility::FormatTimestamp(long long timestamp, int start, int count, wchar_t dateSeparator,
                                      wchar_t timeSeparator, wchar_t middleSeparator)
{
    std::wstring text = TimestampToString(timestamp);
    // Positions in "YYYY-MM-DD hh:mm:ss.mmm"; the dot before the milliseconds is kept.
    text[4] = text[7] = dateSeparator;
    text[10] = middleSeparator;
    text[13] = text[16] = timeSeparator;
    // A negative count takes everything from start on.
    return text.substr(static_cast<std::size_t>(start), count < 0 ? std::wstring::npos : static_cast<std::size_t>(count));
}

std::wstring Utility::FormatStringTime(long long timestamp, long long period)
{
    static const wchar_t* const weekDays[] = {L"\u5468\u65E5", L"\u5468\u4E00", L"\u5468\u4E8C", L"\u5468\u4E09",
                                              L"\u5468\u56DB", L"\u5468\u4E94", L"\u5468\u516D"};
    const std::wstring text = FormatTimestamp(timestamp, 0, 16, L'/', L':', L' ');
    // Tested from the longest period down, since each test is only a lower bound: year, year and
    // month, date, date with weekday, and below a day the date without its year plus the time, as
    // in "03/15 09:30".
    if (period >= 31104000000) {
        return text.substr(0, 4);
    }
    if (period >= kMonth) {
        return text.substr(0, 7);
    }
    if (period >= 604800000) {
        return text.substr(0, 10);
    }
    if (period >= kMillisecondsPerDay) {
        // The table starts with Sunday to match GetTimestampWeekDay's numbering.
        return text.substr(0, 10) + L" " + weekDays[GetTimestampWeekDay(timestamp)];
    }
    return text.substr(5, 11);
}

std::wstring Utility::CandlePeriodToString(long long period)
{
    for (const NamedPeriod& named : kNamedPeriods) {
        if (named.period == period) {
            return named.name;
        }
    }
    return std::wstring();
}

std::wstring Utility::CandlePeriodToString(long long period, long count)
{
    // A single candle uses the plain name, so a day is 日K and not 1日K.
    if (count == 1) {
        return CandlePeriodToString(period);
    }
    if (period == 60000) {
        return std::to_wstring(count) + kMinuteWord;
    }
    if (period == 300000) {
        // For five-minute candles only a count of 2 has a name; other counts give an empty text.
        return count == 2 ? L"10" + std::wstring(kMinuteWord) : std::wstring();
    }
    for (const NamedPeriod& unit : kDayUnits) {
        if (unit.period == period) {
            return std::to_wstring(count) + unit.name;
        }
    }
    return std::wstring();
}

long long Utility::StringToCandlePeriod(const std::wstring& text, long& count, long long& period)
{
    const std::size_t minute = text.find(kMinuteWord);
    if (minute != std::wstring::npos) {
        if (minute == 0) {
            count = 1;
        } else {
            count = detail::ReadInt(text.substr(0, minute), 10);
            // These lengths are candle periods of their own: "15分" gives period 900000 and count
            // 1, while "45分" stays 45 candles of 60000. The product is the length in milliseconds
            // either way.
            if (count == 5 || count == 10 || count == 15 || count == 30 || count == 60) {
                period = count * 60000LL;
                count = 1;
            } else {
                period = 60000;
            }
        }
        return count * period;
    }
    // The first match wins, so the order of the table matters: 半年K contains 年K and has to be tried
    // before it.
    for (const NamedPeriod& unit : kDayUnits) {
        const std::size_t found = text.find(unit.name);
        if (found != std::wstring::npos) {
            // A unit with no number in front counts as one; "3日K" gives count 3 and returns
            // 259200000.
            count = found > 0 ? detail::ReadInt(text.substr(0, found), 10) : 1;
            period = unit.period;
            break;
        }
    }
    return count * period;
}

}  // namespace norvane::tessel
