/*
 * Shows parts of the runtime library at work: number and time formatting, tagged values, and a log
 * written and read back. The first three sections just print label and value through Show. ShowLog
 * also needs the resource loader, which main creates first, may point at another base folder, and
 * releases last.
 */
#include "tesselcore/runtime/Color.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Logger.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/Variant.h"

#include <cstdio>
#include <string>

namespace {

using norvane::tessel::Utility;

void Show(const std::wstring& label, const std::wstring& value)
{
    // The converted strings are temporaries that live until printf returns, so their c_str
    // pointers hold for the call.
    std::printf("  %-34s %s\n", Utility::ConvertString(label).c_str(), Utility::ConvertString(value).c_str());
}

void ShowNumbers()
{
    std::printf("Prices and volumes\n");
    Show(L"FormatPrice(12.5, 2)", Utility::FormatPrice(12.5, 2));
    Show(L"FormatPrice(7, 3)", Utility::FormatPrice(7, 3));
    Show(L"FormatVolume(123456789, 2, \u80A1)", Utility::FormatVolume(123456789, 2, L"\u80A1"));
    Show(L"FormatNumber(3e12, 1)", Utility::FormatNumber(3e12, 1));
    Show(L"FormatNumber2(120000, 2, trim)", Utility::FormatNumber2(120000, 2, true));
}

void ShowTimes()
{
    // Read once, so every line below speaks of the same moment.
    const long long now = Utility::GetCurrentTimestamp();
    std::printf("Market clock (UTC+8)\n");
    Show(L"now", Utility::TimestampToString(now));
    long count = 1;
    long long period = 0;
    // The returned period is what TrimTimestamp cuts by; count and period are filled as well but
    // not shown here.
    const long long fifteen = Utility::StringToCandlePeriod(L"15\u5206", count, period);
    Show(L"candle of 15\u5206 starts", Utility::TimestampToString(Utility::TrimTimestamp(now, fifteen, false, 0)));
    // Periods are in milliseconds: 86400000 is 24 * 60 * 60 * 1000, one day. The quarter below is
    // 90 such days, 7776000000.
    Show(L"next \u65E5K candle", Utility::FormatStringTime(Utility::TrimTimestamp(now, 86400000, true, 0), 86400000));
    Show(L"quarter candle named", Utility::CandlePeriodToString(7776000000));
}

void ShowValues()
{
    std::printf("Tagged values\n");
    Show(L"Variant(Color(\"#FF5C5C\"))", norvane::tessel::Variant(norvane::tessel::Color(L"#FF5C5C")).ToString());
    Show(L"Variant(Length(\"1.5em\"))", norvane::tessel::Variant(norvane::tessel::cssom::Length(L"1.5em")).ToString());
    Show(L"Variant(L\"12px\").GetInt()", std::to_wstring(norvane::tessel::Variant(L"12px").GetInt()));
    Show(L"a uuid", Utility::GetUuid());
}

// Logs a few lines to the dated "demo" log and prints the file back.
int ShowLog()
{
    using norvane::tessel::Logger;
    // The division drops the last nine decimal digits, so 20240131093015250 would leave 20240131.
    // The result has to match the file the logger opens for "demo", since the same path is read
    // back below.
    const std::wstring path = L"/log/demo_" + std::to_wstring(Utility::GetCurrentDateTime() / 1000000000);
    {
        const std::shared_ptr<Logger> logger = Logger::CreateInstance();
        logger->SetTarget(Logger::Target::File);
        logger->SetSeverity(Logger::Severity::Trace);
        TESSEL_LOG_TO(Info, L"demo") << "runtime demo started";
        TESSEL_LOG_TO(Warn, L"demo") << L"\u4E0A\u6D77 600000 quote late by " << 1500 << " ms";
        try {
            // This page is meant to be missing: the exception it raises supplies the text of the
            // error line.
            Utility::LoadTextFile(L"/client/no-such-page.html");
        } catch (const norvane::tessel::Exception& failure) {
            TESSEL_LOG_TO(Error, L"demo") << failure.GetMessageAsString();
        }
        // This drops the shared instance and the closing brace drops the local pointer. Both
        // happen before the file is read back.
        Logger::ReleaseInstance();
    }
    const auto loader = norvane::tessel::ResourceLoader::GetInstance();
    std::printf("Log file %s\n", Utility::ConvertString(loader->GetFilePath(path, false)).c_str());
    std::printf("%s", Utility::ConvertString(Utility::LoadTextFile(path)).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && std::string(argv[1]).starts_with("-"))) {
        std::fprintf(stderr, "usage: %s [base-folder]\n  Resources (and the log) live under base-folder, else beside this program.\n", argv[0]);
        return 2;
    }
    // The loader must exist before SetBaseUrl, and before ShowLog, which asks for it by
    // GetInstance.
    norvane::tessel::ResourceLoader::CreateInstance();
    if (argc == 2) {
        norvane::tessel::ResourceLoader::GetInstance()->SetBaseUrl(Utility::ConvertString(std::string(argv[1])));
    }
    ShowNumbers();
    ShowTimes();
    ShowValues();
    // Stays 1 when ShowLog throws. Both handlers then fall through to the loader's release instead
    // of leaving early.
    int result = 1;
    try {
        result = ShowLog();
    } catch (const norvane::tessel::Exception& failure) {
        std::fprintf(stderr, "%s\n", Utility::ConvertString(failure.GetMessageAsString()).c_str());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
    }
    norvane::tessel::ResourceLoader::ReleaseInstance();
    return result;
}
