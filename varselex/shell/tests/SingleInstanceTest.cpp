#include "ProcessTestSupport.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "hearthkit/hearthkit.h"
#include "tesselcore/runtime/Application.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace shell::test {
namespace {

namespace fs = std::filesystem;
namespace tessel = norvane::tessel;
using tessel::dataservice::DataService;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kRefused = "message box: 同级目录下该程序已经运行！";

// Real copies of the program's start-up, named "VarselEX", in two folders of their own.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { tessel::StartupLibrary(); }
    void TearDown() override
    {
        hearthkit::SetHomePath({});
        tessel::dataservice::ShutdownLibrary();
        tessel::ShutdownLibrary();
    }

    // A copy that holds its login window until its input ends, once it shows it.
    std::unique_ptr<RunningCopy> Hold(const fs::path& program, std::vector<std::string> environment = {})
    {
        environment.push_back("SHELL_TEST_HOLD=1");
        auto copy = std::make_unique<RunningCopy>(program, std::vector<std::string>{"app"}, environment);
        EXPECT_EQ(copy->ReadLine(), "login shown");
        return copy;
    }

    // Starts one copy that closes its login window at once: whether it went on to it, with its exit
    // code and what it wrote to standard error.
    struct Started {
        bool wentOn;
        int code;
        std::string errors;
    };
    Started Start(const fs::path& program)
    {
        RunningCopy copy(program, {"app"});
        const bool wentOn = copy.ReadLine() == "login shown";
        const int code = copy.Wait();
        return {wentOn, code, copy.Errors()};
    }

    // Reads or writes the local storage of a program folder as the program does, under its guard.
    std::wstring StorageItem(const fs::path& folder, const std::wstring& key)
    {
        UseFolder(folder);
        const FileEncrypter guard("local-storage");
        DataService::GetInstance()->Init();
        return DataService::GetInstance()->GetLocalStorageItem(key);
    }
    void SetStorageItem(const fs::path& folder, const std::wstring& key, const std::wstring& value)
    {
        UseFolder(folder);
        const FileEncrypter guard("local-storage");
        DataService::GetInstance()->SetLocalStorageItem(key, value);
        DataService::GetInstance()->FlushLocalStorage();
    }
    void UseFolder(const fs::path& folder)
    {
        tessel::dataservice::ShutdownLibrary();
        hearthkit::SetHomePath(folder);
        tessel::ResourceLoader::GetInstance()->SetBaseUrl(tessel::Utility::ConvertString(folder.string() + "/"));
    }

    tessel::test::TempFolder temp_;
    const fs::path first_ = temp_.Path() / "first";
    const fs::path other_ = temp_.Path() / "other";
};

TEST_F(SingleInstanceTest, ASecondCopyFromTheSameFolderEndsAndOneFromAnotherFolderGoesOn)
{
    const fs::path program = CopyProgram(first_, "VarselEX");
    const fs::path elsewhere = CopyProgram(other_, "VarselEX");
    const auto running = Hold(program);

    const Started second = Start(program);
    EXPECT_FALSE(second.wentOn);
    EXPECT_EQ(second.code, 0);
    EXPECT_THAT(second.errors, HasSubstr(kRefused));

    const Started beside = Start(elsewhere);
    EXPECT_TRUE(beside.wentOn);
    EXPECT_EQ(beside.code, 0);
    EXPECT_THAT(beside.errors, Not(HasSubstr(kRefused)));

    running->CloseInput();
    EXPECT_EQ(running->Wait(), 0);
    // Alone again, a copy goes on.
    EXPECT_TRUE(Start(program).wentOn);
}

// Paths keep their UTF-8 bytes: a folder with a Chinese name is found as any other, and its copy writes
// its timestamp log there.
TEST_F(SingleInstanceTest, AFolderWithAChineseNameIsComparedByItsBytes)
{
    const fs::path folder = temp_.Path() / "行情 查看器";
    const fs::path program = CopyProgram(folder, "VarselEX");
    const auto running = Hold(program);
    const Started second = Start(program);
    EXPECT_FALSE(second.wentOn);
    EXPECT_THAT(second.errors, HasSubstr(kRefused));
    EXPECT_TRUE(fs::exists(folder / "Resources" / "log" / "timestamp.csv"));
}

// Only exactly "Y" lets a second copy start beside a running one.
TEST_F(SingleInstanceTest, OnlyATradeDateChangeOfYLetsASecondCopyStart)
{
    const fs::path program = CopyProgram(first_, "VarselEX");
    const auto running = Hold(program);
    struct Case {
        std::wstring value;
        bool wentOn;
    } const cases[] = {{L"Y", true}, {L"", false}, {L"y", false}, {L"YY", false}, {L" Y", false}};
    for (const Case& test : cases) {
        SCOPED_TRACE(tessel::Utility::ConvertString(test.value));
        SetStorageItem(first_, L"TradeDateChange", test.value);
        const Started second = Start(program);
        EXPECT_EQ(second.wentOn, test.wentOn);
        EXPECT_EQ(second.code, 0);
        EXPECT_EQ(second.errors.find(kRefused) != std::string::npos, !test.wentOn);
    }
}

// A running "varselex" is another program; a running copy whose file was replaced since still runs
// from the folder.
TEST_F(SingleInstanceTest, TheNameCountsExactlyAndAReplacedFileStillCounts)
{
    const fs::path lower = CopyProgram(first_, "varselex");
    const fs::path program = CopyProgram(first_, "VarselEX");
    {
        const auto running = Hold(lower);
        EXPECT_TRUE(Start(program).wentOn);
    }
    const auto running = Hold(program);
    fs::remove(program);
    CopyProgram(first_, "VarselEX");
    const Started second = Start(program);
    EXPECT_FALSE(second.wentOn);
    EXPECT_THAT(second.errors, HasSubstr(kRefused));
}

// The second copies load and write back the local storage under its guard while the running copy
// flushes it in a loop: the running copy's last write is what the encrypted file holds afterwards.
TEST_F(SingleInstanceTest, SecondCopiesDoNotLoseTheRunningCopysWrites)
{
    const fs::path program = CopyProgram(first_, "VarselEX");
    const auto running = Hold(program, {"SHELL_TEST_FLUSH=1"});
    for (int i = 0; i < 6; ++i) {
        const Started second = Start(program);
        EXPECT_FALSE(second.wentOn);
        EXPECT_EQ(second.code, 0);
    }
    running->CloseInput();
    const std::string last = running->ReadLine();
    ASSERT_TRUE(last.starts_with("last ")) << last;
    EXPECT_EQ(running->Wait(), 0);
    EXPECT_GT(std::stoi(last.substr(5)), 0);
    EXPECT_FALSE(fs::exists(first_ / "Resources" / "local-storage"));
    EXPECT_EQ(StorageItem(first_, L"counter"), tessel::Utility::ConvertString(last.substr(5)));
}

}  // namespace
}  // namespace shell::test
