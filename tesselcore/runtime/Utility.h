#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace norvane::tessel {

// Static helpers of the framework: rounding and number formatting, text conversion and splitting,
// ids, time stamps and candle periods, the program folder, and file load and save by resource path.
class Utility {
public:
    Utility() = delete;

    // Numbers. Round(x, digits) = floor(x * 10^digits + 0.5) / 10^digits, so halves round up.
    static double Round(double x, int digits);
    static float Round(float x, int digits);
    // The rounded value printed with exactly `digits` fraction digits.
    static std::wstring RoundString(double x, int digits);
    static std::wstring RoundString(float x, int digits);
    // The decimal value, with `fill` put in front (of the sign too) up to `width` characters.
    static std::wstring FormatInt(int value, int width, wchar_t fill);
    // RoundString of x in plain units up to 10000, else in 万, 亿 or 万亿 with that word after it.
    static std::wstring FormatNumber(double x, int digits);
    // As FormatNumber, but 10000 itself is already 1万; with trimZeroFraction a fraction of only zeros
    // is left out.
    static std::wstring FormatNumber2(double x, int digits, bool trimZeroFraction);
    // FormatNumber followed by the unit word.
    static std::wstring FormatVolume(double x, int digits, std::wstring unit);
    // RoundString with a fraction of only zeros left out.
    static std::wstring FormatPrice(double x, int digits);

    // Bounded copies that always terminate dst; size counts bytes or wide characters and is at least 1.
    static void SafeStrcpy(char* dst, const char* src, std::size_t size);
    static void SafeWcscpy(wchar_t* dst, const wchar_t* src, std::size_t size);

    // UTF-8 to wide text and back; bad sequences become U+FFFD.
    static std::wstring ConvertString(const std::string& utf8);
    static std::string ConvertString(const std::wstring& text);
    // Bytes in a named charset ("GBK") to wide text and back; characters that do not convert are left
    // out; an empty charset means UTF-8; an unknown charset throws boost::locale::conv::invalid_charset_error.
    static std::wstring ConvertStringWidthEncoding(const std::string& bytes, const std::wstring& charset);
    static std::string ConvertStringWidthEncoding(const std::wstring& text, const std::wstring& charset);

    static void ToUpper(std::wstring& text);
    static void ToLower(std::wstring& text);
    // Splits at separator into `out`: runs of separators count as one, leading ones are skipped, a
    // trailing one leaves an empty last part; at most maxParts parts, the last holding the rest with
    // its separators.
    static void Split(const std::wstring& text, wchar_t separator, std::vector<std::wstring>& out, int maxParts);
    static std::wstring Trim(const std::wstring& text, wchar_t ch, bool left, bool right);

    // The folder of the running program, ending with '/'.
    static std::wstring GetBaseUrl();
    // "<milliseconds>-<process-wide sequence from 1000>-<random number>".
    static std::wstring GetUuid();

    // Files by resource path, through the library's resource loader.
    static std::string LoadBinaryFile(const std::wstring& path);
    static void SaveBinaryFile(const std::wstring& path, const std::string& bytes, bool append);
    static std::wstring LoadTextFile(const std::wstring& path);
    static void SaveTextFile(const std::wstring& path, const std::wstring& text, bool append);

    // Time. Time stamps are milliseconds since 1970-01-01 00:00:00 UTC; packed date-times are the
    // decimal digits YYYYMMDDhhmmssmmm. Calendar fields are on the market clock, UTC+8, except
    // GetCurrentDateTime, which uses the machine's time zone.
    static long long GetCurrentTimestamp();
    static long long GetCurrentTimestampMicrosecond();
    static long long GetCurrentDateTime();
    // Blocks the calling thread for the time given; under a test's virtual clock it moves that clock
    // instead and returns at once. Nothing for a span of 0 or less.
    static void Sleep(int milliseconds);
    // "2024-03-15 09:30:00.500" on the market clock; 0 when unreadable.
    static long long ParseTimestamp(const std::wstring& text);
    static long long ParseTimestamp(const std::string& text);
    // "YYYY-MM-DD hh:mm:ss.mmm"; "0000-00-00 00:00:00.000" outside the calendar.
    static std::wstring TimestampToString(long long timestamp);
    static std::wstring TimestampToDateString(long long timestamp);
    static std::wstring TimestampToTimeString(long long timestamp);
    static std::wstring TimestampToMillTimeString(long long timestamp);
    // 0 outside the calendar.
    static long long TimestampToDateTime(long long timestamp);
    // 0 for a value of 999999999 or less or a date that does not exist.
    static long long DateTimeToTimestamp(long long dateTime);
    // 0 Sunday … 6 Saturday.
    static int GetTimestampWeekDay(long long timestamp);
    // The start of the candle of `period` ms that holds timestamp (with roundUp, of the next candle
    // unless timestamp is a start). Periods below 30 days run on a grid from Monday 1970-01-05 00:00
    // shifted by offset; longer ones count calendar months. A period of 0 or less returns timestamp.
    static long long TrimTimestamp(long long timestamp, long long period, bool roundUp, long long offset);
    // The time since the start of timestamp's candle; 0 for a period of 0 or less.
    static long long ModuloTimestamp(long long timestamp, long long period);
    // `count` characters from `start` of TimestampToString with the given separators; throws
    // std::out_of_range for a start beyond the text.
    static std::wstring FormatTimestamp(long long timestamp, int start, int count, wchar_t dateSeparator,
                                        wchar_t timeSeparator, wchar_t middleSeparator);
    // "YYYY/MM/DD hh:mm" shortened to what the candle period shows.
    static std::wstring FormatStringTime(long long timestamp, long long period);
    // The name of a candle period ("15分", "日K"); empty for a period without a name.
    static std::wstring CandlePeriodToString(long long period);
    static std::wstring CandlePeriodToString(long long period, long count);
    // Reads "15分", "3日K" and the like into count and period and returns count × period; a text with no
    // unit word leaves both as passed.
    static long long StringToCandlePeriod(const std::wstring& text, long& count, long long& period);
};

}  // namespace norvane::tessel
