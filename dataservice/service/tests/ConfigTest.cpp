/*
 * Runs the configuration reader over small JSON files and checks its answer, the version it leaves
 * behind and the line it logs on failure.
 */
#include "DataServiceTestSupport.h"

#include "dataservice/service/Config.h"

namespace norvane::tessel::dataservice::test {

namespace {

using ConfigTest = DataServiceTest;

TEST_F(ConfigTest, ReadsTheVersionOfTheFirstElement)
{
    struct Case {
        const char* json;
        bool read;
        std::wstring version;
    };
    // A first array element is enough: without a version number, or as the plain 7, it still gives
    // a bare V. A version that is missing, empty or no array fails.
    const std::vector<Case> cases = {
        {R"({"version": [{"version-number": "1.2"}, {"version-number": "9"}]})", true, L"V1.2"},
        {R"({"version": [{"other": 1}]})", true, L"V"},
        {R"({"version": [7]})", true, L"V"},
        {R"({"auto-update": {}})", false, L"V7"},
        {R"({"version": "1.2"})", false, L"V7"},
        {R"({"version": []})", false, L"V7"},
        {R"({"version": {"version-number": "1.2"}})", false, L"V7"},
        {"not json", false, L"V7"},
    };
    WriteFile(ResourceFile("config/config.json"), "");
    for (const Case& each : cases) {
        CConfig config;
        // Preset so that a failed read can be seen to leave the earlier version alone.
        config.version = L"V7";
        WriteFile(ResourceFile("config/config.json"), each.json);
        EXPECT_EQ(config.ReadInitFile(L"/config/config.json"), each.read) << each.json;
        EXPECT_EQ(config.version, each.read ? each.version : L"V7") << each.json;
        EXPECT_NE(config.json, nullptr);
    }
    // Five of the eight cases fail, each with one line.
    EXPECT_EQ(CountLines(L"CConfig::ReadInitFile", L"版本号配置不存在!"), 5);
}

TEST_F(ConfigTest, AMissingFileIsReportedAndTheInstanceIsShared)
{
    CConfig& config = CConfig::GetInstance();
    EXPECT_EQ(&config, &CConfig::GetInstance());
    EXPECT_FALSE(config.ReadInitFile(L"/config/absent.json"));
    EXPECT_EQ(CountLines(L"CConfig::ReadInitFile", L"版本号配置不存在!"), 1);
}

}  // namespace

}  // namespace norvane::tessel::dataservice::test
