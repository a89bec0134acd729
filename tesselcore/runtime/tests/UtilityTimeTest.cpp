/*
 * Checks the time helpers of Utility: conversion between millisecond timestamps, packed decimal
 * date-times and texts, snapping to candle periods, and the names of those periods. Timestamps
 * count milliseconds from 1970 UTC, while texts, packed values and day boundaries follow a fixed
 * UTC+8 clock. Most tests reuse one sample moment, kQuoteTime, together with period constants that
 * double as selectors for calendar units. Several conversions report bad input as 0 or as a text
 * of zeros, so the tables mix valid rows with rejected ones.
 */
#include "tesselcore/runtime/Utility.h"

#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>

namespace norvane::tessel {
namespace {

// 2024-03-15 (a Friday) 09:30:00.500 on the market clock, UTC+8.
constexpr long long kQuoteTime = 1710466200500;
// Periods are in milliseconds. Month, quarter and year are nominal lengths of 30, 90 and 360 days;
// the functions recognise these exact values and work with real calendar months, so changing one
// to a true length would change its meaning.
constexpr long long kMinute = 60000;
constexpr long long kDay = 86400000;
constexpr long long kWeek = 604800000;
constexpr long long kMonth = 2592000000;
constexpr long long kQuarter = 7776000000;
constexpr long long kYear = 31104000000;

// One row drives all the formatters, since the date, time and millisecond texts are slices of the
// same 23-character form. The packed form is year, month, day, hour, minute, second and three
// millisecond digits in one decimal number. Weekdays count from Sunday as 0, so Friday is 5. Years
// 1400 to 9999 are representable; one millisecond outside that range gives zeros everywhere. Time
// -1 shows that values before 1970 round down, to 07:59:59.999.
TEST(UtilityTime, TimestampTextsOnTheMarketClock)
{
    struct Case {
        long long timestamp;
        std::wstring text;
        std::wstring millTime;
        long long dateTime;
        int weekDay;
    };
    const Case cases[] = {
        {0, L"1970-01-01 08:00:00.000", L"08:00:00.000", 19700101080000000, 4},
        {1500, L"1970-01-01 08:00:01.500", L"08:00:01.500", 19700101080001500, 4},
        {-1, L"1970-01-01 07:59:59.999", L"07:59:59.999", 19700101075959999, 4},
        {kQuoteTime, L"2024-03-15 09:30:00.500", L"09:30:00.500", 20240315093000500, 5},
        {-17987472000000, L"1400-01-01 00:00:00.000", L"00:00:00.000", 14000101000000000, 3},
        {253402271999999, L"9999-12-31 23:59:59.999", L"23:59:59.999", 99991231235959999, 5},
        {253402272000000, L"0000-00-00 00:00:00.000", L"00:00:00.000", 0, 0},
        {-17987472000001, L"0000-00-00 00:00:00.000", L"00:00:00.000", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timestamp);
        EXPECT_EQ(Utility::TimestampToString(c.timestamp), c.text);
        // Characters 0 to 9 are the date and 11 to 18 the time down to seconds; position 10 is the
        // separator between them.
        EXPECT_EQ(Utility::TimestampToDateString(c.timestamp), c.text.substr(0, 10));
        EXPECT_EQ(Utility::TimestampToTimeString(c.timestamp), c.text.substr(11, 8));
        EXPECT_EQ(Utility::TimestampToMillTimeString(c.timestamp), c.millTime);
        EXPECT_EQ(Utility::TimestampToDateTime(c.timestamp), c.dateTime);
        EXPECT_EQ(Utility::GetTimestampWeekDay(c.timestamp), c.weekDay);
        EXPECT_EQ(Utility::FormatTimestamp(c.timestamp, 0, 23, L'-', L':', L' '), c.text);
    }
}

// Rejected input returns 0, the same value as the valid moment 1970-01-01 08:00, so a caller
// cannot tell the two apart by the result. Month 13, day 0, 30 February and years before 1400 are
// rejected.
TEST(UtilityTime, DateTimeToTimestamp)
{
    struct Case {
        long long dateTime;
        long long timestamp;
    };
    const Case cases[] = {
        {19700101080000000, 0},
        {20240315093000500, kQuoteTime},
        {20240230093000000, 0},  // no 30 February
        {20241301000000000, 0},
        {20240300000000000, 0},
        {999999999, 0},
        {13991231000000000, 0},
        // Hours are a duration: 24:00 is midnight of the next day.
        {20240315240000000, 1710518400000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utility::DateTimeToTimestamp(c.dateTime), c.timestamp) << c.dateTime;
    }
    // Round trip from 400 days before 1970 up to 2100. The step is about 114 days and not a whole
    // number of seconds, so date, time of day and milliseconds all vary between samples.
    for (long long t = -86400000LL * 400; t < 4102444800000LL; t += 987654321987LL / 100) {
        ASSERT_EQ(Utility::DateTimeToTimestamp(Utility::TimestampToDateTime(t)), t);
    }
}

// Both narrow and wide text are accepted, the fraction is optional, and digits after the
// milliseconds are cut, not rounded: .5009 gives 500. Text that does not parse, or names a day
// that does not exist, gives 0.
TEST(UtilityTime, ParseTimestamp)
{
    EXPECT_EQ(Utility::ParseTimestamp(std::string("2024-03-15 09:30:00.500")), kQuoteTime);
    EXPECT_EQ(Utility::ParseTimestamp(std::wstring(L"2024-03-15 09:30:00.5009")), kQuoteTime);
    EXPECT_EQ(Utility::ParseTimestamp(std::wstring(L"1970-01-01 08:00:00")), 0);
    EXPECT_EQ(Utility::ParseTimestamp(std::string("not a time")), 0);
    EXPECT_EQ(Utility::ParseTimestamp(std::string("2024-02-30 09:30:00")), 0);
}

TEST(UtilityTime, CurrentTimes)
{
    // Whole seconds are cut downwards, so this value cannot be later than the millisecond clock
    // read next.
    const long long before = static_cast<long long>(std::time(nullptr)) * 1000;
    const long long now = Utility::GetCurrentTimestamp();
    const long long micro = Utility::GetCurrentTimestampMicrosecond();
    EXPECT_LE(before, now);
    EXPECT_LT(now - before, 5000);
    EXPECT_LT(std::abs(micro / 1000 - now), 5000);

    // GetCurrentDateTime is compared with the local time zone of the machine, not with the UTC+8
    // clock used for timestamps.
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    const long long date = (local.tm_year + 1900) * 10000LL + (local.tm_mon + 1) * 100 + local.tm_mday;
    // Dividing by 10^9 strips the nine digits for hour, minute, second and millisecond and leaves
    // the date as YYYYMMDD.
    EXPECT_EQ(Utility::GetCurrentDateTime() / 1000000000, date);
}

// Snaps a time to the start of its period on the UTC+8 clock, or to the next start when rounding
// up. A time already on a boundary stays there: midnight is unchanged, but one millisecond later
// moves to the next day. Weeks begin on Monday, so Friday 15 March gives 11 March. Quarters are
// calendar quarters: 15 May gives 1 April, or 1 July when rounded up. An offset of one hour turns
// the midnight result into 01:00. A period of zero or less returns the time unchanged.
TEST(UtilityTime, TrimTimestamp)
{
    struct Case {
        const char* name;
        long long timestamp;
        long long period;
        bool roundUp;
        long long offset;
        long long trimmed;
    };
    const long long midnight = 1710432000000;  // 2024-03-15 00:00
    const Case cases[] = {
        {"day", kQuoteTime, kDay, false, 0, midnight},
        {"day rounded up", kQuoteTime, kDay, true, 0, midnight + kDay},
        {"midnight rounded up stays", midnight, kDay, true, 0, midnight},
        {"just after midnight rounded up", midnight + 1, kDay, true, 0, midnight + kDay},
        {"day shifted by an hour", kQuoteTime, kDay, false, 3600000, midnight + 3600000},
        {"week starts on Monday", kQuoteTime, kWeek, false, 0, 1710086400000},
        {"fifteen minutes", 1710466632000, 15 * kMinute, false, 0, 1710466200000},
        {"before the grid origin", 0, kDay, false, 0, -28800000},
        {"quarter from February", 1706716800000, kQuarter, true, 0, 1711900800000},
        {"quarter from its first day", 1711900800000, kQuarter, true, 0, 1711900800000},
        {"quarter from May", 1715702400000, kQuarter, true, 0, 1719763200000},
        {"quarter from May not rounded", 1715702400000, kQuarter, false, 0, 1711900800000},
        {"month rounded up into the next year", 1734192000000, kMonth, true, 0, 1735660800000},
        {"month", 1734192000000, kMonth, false, 0, 1732982400000},
        {"year", kQuoteTime, kYear, false, 0, 1704038400000},
        {"period zero", kQuoteTime, 0, true, 0, kQuoteTime},
        {"negative period", kQuoteTime, -kDay, false, 0, kQuoteTime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message repeats the call and formats the result, since a raw millisecond count is
        // hard to read when a row fails.
        EXPECT_EQ(Utility::TrimTimestamp(c.timestamp, c.period, c.roundUp, c.offset), c.trimmed)
            << Utility::TimestampToString(Utility::TrimTimestamp(c.timestamp, c.period, c.roundUp, c.offset));
    }
}

// Returns the time elapsed since the start of the current period, and 0 for a period of zero or
// less.
TEST(UtilityTime, ModuloTimestamp)
{
    for (long long t = 316800000; t < 4102444800000LL; t += 7919LL * 1000003) {
        // UTC+8 is a whole number of minutes away from UTC, so for one minute the plain remainder
        // must agree.
        ASSERT_EQ(Utility::ModuloTimestamp(t, kMinute), t % kMinute) << t;
    }
    // For a day the remainder counts from midnight at UTC+8: 09:30:00.500 is 34200500. A plain
    // remainder would count from midnight UTC and give 5400500.
    EXPECT_EQ(Utility::ModuloTimestamp(kQuoteTime, kDay), 9 * 3600000 + 30 * kMinute + 500);
    EXPECT_EQ(Utility::ModuloTimestamp(kQuoteTime, 0), 0);
    EXPECT_EQ(Utility::ModuloTimestamp(kQuoteTime, -5), 0);
}

// FormatTimestamp cuts a start and length out of the 23-character text after putting in the date,
// time and middle separators. A length running past the end is shortened, while a start past the
// end throws. FormatStringTime picks the detail by period, for example adding the weekday for
// daily candles.
TEST(UtilityTime, FormatTimestampAndStringTime)
{
    EXPECT_EQ(Utility::FormatTimestamp(kQuoteTime, 0, 23, L'/', L'.', L'T'), L"2024/03/15T09.30.00.500");
    EXPECT_EQ(Utility::FormatTimestamp(kQuoteTime, 11, 5, L'-', L':', L' '), L"09:30");
    EXPECT_EQ(Utility::FormatTimestamp(kQuoteTime, 20, 99, L'-', L':', L' '), L"500");
    EXPECT_THROW(Utility::FormatTimestamp(kQuoteTime, 24, 1, L'-', L':', L' '), std::out_of_range);

    struct Case {
        long long period;
        std::wstring text;
    };
    const Case cases[] = {
        {kMinute, L"03/15 09:30"},
        {kDay, L"2024/03/15 \u5468\u4E94"},
        {kWeek, L"2024/03/15"},
        {kMonth, L"2024/03"},
        {kQuarter, L"2024/03"},
        {kYear, L"2024"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utility::FormatStringTime(kQuoteTime, c.period), c.text) << c.period;
    }
}

// The name depends on the pair of period and count, not just on their product: 1 minute times 15
// has a name, but 5 minutes times 3 has none. An hour is written as 60 minutes. Counts of one are
// left out for days and longer units, and a negative count is printed as it is.
TEST(UtilityTime, CandlePeriodNames)
{
    struct Case {
        long long period;
        long count;
        std::wstring name;
    };
    const Case cases[] = {
        {300000, 1, L"5\u5206"},
        {300000, 2, L"10\u5206"},
        {300000, 3, L""},
        {60000, 15, L"15\u5206"},
        {60000, 1, L"1\u5206"},
        {3600000, 1, L"60\u5206"},
        {kDay, 1, L"\u65E5K"},
        {kDay, 2, L"2\u65E5K"},
        {15552000000, 1, L"\u534A\u5E74K"},
        {kYear, -3, L"-3\u5E74K"},
        {900000, 2, L""},
        {12345, 1, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utility::CandlePeriodToString(c.period, c.count), c.name) << c.period << " x " << c.count;
    }
    // Leaving out the count gives the name for a single period.
    EXPECT_EQ(Utility::CandlePeriodToString(7776000000), L"\u5B63K");
}

// Reads a name back into a count and a period. Minute lengths that are periods of their own come
// back with count 1, as 15 minutes does, while 7 minutes becomes 7 times one minute.
TEST(UtilityTime, StringToCandlePeriod)
{
    struct Case {
        std::wstring text;
        long count;
        long long period;
    };
    const Case cases[] = {
        {L"15\u5206", 1, 900000},
        {L"7\u5206", 7, 60000},
        {L"60\u5206", 1, 3600000},
        {L"3\u65E5K", 3, kDay},
        {L"\u534A\u5E74K", 1, 15552000000},
        {L"2\u5E74K", 2, kYear},
        {L"\u5468K", 1, kWeek},
        // A leading unit word keeps the period the caller passed.
        {L"\u5206", 1, 123},
        // No unit word keeps both.
        {L"abc", 9, 123},
    };
    for (const Case& c : cases) {
        // Both arguments carry values in and out, so they are reset for each row. The starting 9
        // and 123 show which of them a row leaves untouched.
        long count = 9;
        long long period = 123;
        const long long result = Utility::StringToCandlePeriod(c.text, count, period);
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(period, c.period);
        // The return value is the total length after the update: the row with 7 minutes returns 7
        // * 60000 = 420000.
        EXPECT_EQ(result, c.count * c.period);
    }
}

}  // namespace
}  // namespace norvane::tessel
