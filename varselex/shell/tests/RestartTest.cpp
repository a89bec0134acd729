#include "ProcessTestSupport.h"
#include "TestFiles.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "hearthkit/hearthkit.h"
#include "tesselcore/runtime/Application.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace shell::test {
namespace {

namespace fs = std::filesystem;
namespace tessel = norvane::tessel;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The main form's host asks for the restart in a process of its own, which the restart ends.
TEST(Restart, ATradeDateChangeMarksTheStorageWritesTheLogStartsTheProgramAgainAndEnds)
{
    tessel::StartupLibrary();
    for (const bool starts : {true, false}) {
        SCOPED_TRACE(starts ? "the new copy starts" : "the new copy fails");
        tessel::test::TempFolder temp;
        const fs::path program = CopyProgram(temp.Path(), "VarselEX");
        const fs::path record = temp.Path() / "started";
        RunningCopy copy(program, {"restart", starts ? "ok" : "fail", record.string()});
        EXPECT_EQ(copy.Wait(), 0) << copy.Errors();
        EXPECT_THAT(Lines(ReadAll(record)), ElementsAre(fs::canonical(program).string(), "-r"));
        const std::vector<std::string> log = Lines(ReadAll(TodaysLog(temp.Path())));
        ASSERT_FALSE(log.empty());
        if (starts) {
            EXPECT_THAT(log.back(), EndsWith("the last line before the restart\r"));
        } else {
            EXPECT_THAT(log.back(), HasSubstr("<trace>"));
            EXPECT_THAT(log.back(), EndsWith("CreateProcess 出错，恢复程序失败\r"));
        }
        // The mark is in the encrypted storage, which alone is left.
        EXPECT_FALSE(fs::exists(temp.Path() / "Resources" / "local-storage"));
        ASSERT_TRUE(fs::exists(temp.Path() / "Resources" / "local-storage-gen"));
        hearthkit::SetHomePath(temp.Path());
        tessel::ResourceLoader::GetInstance()->SetBaseUrl(tessel::Utility::ConvertString(temp.Path().string() + "/"));
        {
            const FileEncrypter guard("local-storage");
            tessel::dataservice::DataService::GetInstance()->Init();
            EXPECT_EQ(tessel::dataservice::GetDataService()->GetLocalStorageItem(L"TradeDateChange"), L"Y");
        }
        tessel::dataservice::ShutdownLibrary();
        hearthkit::SetHomePath({});
    }
    tessel::ShutdownLibrary();
}

}  // namespace
}  // namespace shell::test
