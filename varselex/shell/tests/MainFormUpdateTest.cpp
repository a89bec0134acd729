// The main form's automatic update against the fake update backend: the configuration it reads, the
// order of its calls, the offers, the download with its progress, failure and retry, the ready box and
// the start of the updater, the hints, and events that come after the form has gone.

#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/shell/tests/UpdateFormPage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

using dataservice::UpdateResponse;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Hint = UpdateFormPage::Hint;

// The selectors double as identities: the tables below store these same pointers and compare them
// directly, so a row has to use the constant and not a second literal with the same text.
constexpr const wchar_t* kForced = L".update-version-main-dialog2";
constexpr const wchar_t* kOptional = L".update-version-main-dialog1";
constexpr const wchar_t* kDownload = L".update-version-download-dialog";
constexpr const wchar_t* kSuccess = L".update-download-success-dialog";
constexpr const wchar_t* kFail = L".update-download-fail-dialog";
constexpr const wchar_t* kErrorGlyph = L"\ue6af";
// 5 x 1024 x 1024 bytes, which the dialogs print as 5.00MB. They divide by 1048576, not by a
// million.
constexpr int kMegabytes5 = 5242880;

// Code 0 is the service's answer to the version check. The status decides which offer opens, if
// one does, and the version goes into its headline.
UpdateResponse Answer(const wchar_t* status, const wchar_t* version = L"2.0")
{
    return MakeUpdateEvent(0, status, version);
}

// Code 4 carries the total number of bytes received so far, not the size of the latest piece: with
// a size of 1000, a count of 500 puts the bar at 50%.
UpdateResponse Progress(std::int64_t bytes)
{
    return MakeUpdateEvent(4, L"", L"", bytes);
}

// Code 2 ends a running download with the failure box and an error hint. It carries a version but
// no byte count, so the percentage in that box comes from earlier progress events.
UpdateResponse Failure()
{
    return MakeUpdateEvent(2, L"", L"2.0");
}

// Code 99 reports the package as complete. It carries no path or size, so the form has to work out
// the package's place itself when the user confirms.
UpdateResponse Ready()
{
    return MakeUpdateEvent(99);
}

// Code 3 leads to the connection hint when its status is 0000; with 0001 the form shows nothing.
UpdateResponse Unreachable(const wchar_t* status)
{
    return MakeUpdateEvent(3, status);
}

// A box by its corner and size.
Rect Box(float left, float top, float width, float height)
{
    // Rect takes edges, not a size, so the far corner is added up here: Box(400, 227, 480, 266)
    // runs to right 880 and bottom 493.
    return Rect(left, top, left + width, top + height);
}

// Builds the line the fake backend logs for a request. The account comes first, then the fields
// joined by a comma and a space; an empty field still leaves its separator in place.
std::string Request(const std::string& fields)
{
    return "SetUpdateRequest(" + std::string(UpdateFormPage::kAccount) + ", " + fields + ")";
}

std::string ShippedRequest()
{
    return Request("VarselEX, " + ShippedVersion() + ", 127.0.0.1, " + ShippedUpdatePort() + ", /update/, VarselEX-update.zip");
}

// Every test loads the main form; the backend's size is 5 MB unless a test sets another.
class MainFormUpdateTest : public ::testing::Test {
protected:
    // The form asks for the size when an answer arrives, not while loading. A test can therefore
    // still change the size after this set-up, as long as it does so before it pushes the answer.
    void SetUp() override
    {
        page.backends.update->SetFileSize(kMegabytes5);
        page.backends.update->SetVersionInfo("修复若干问题");
        ASSERT_TRUE(page.Load());
    }

    // An offer of the status, taken up: the download runs.
    void StartDownload(const wchar_t* status)
    {
        // Status 0001 is the one value that leads to the forced box here. Any other status clicks
        // in the optional box, so calling this with 0003, which also opens the forced offer, would
        // fail at the click.
        page.Push(Answer(status));
        ASSERT_TRUE(page.ClickIn(std::wstring(status) == L"0001" ? kForced : kOptional, L"#confirm-button"));
    }

    std::vector<std::string> Calls(const std::string& name) const { return page.backends.update->Log().TextsOf(name); }

    UpdateFormPage page;
};

// Runs the start-up twice, with the request accepted and refused. A refused request has to end the
// sequence: no version check may follow it.
TEST(MainFormUpdateConfigTest, TheBackendStartsTakesTheHandlerThenFromAPostedTaskTheRequestAndTheCheck)
{
    for (const bool accepted : {true, false}) {
        UpdateFormPage page;
        page.backends.update->SetRequestAccepted(accepted);
        // A task posted as the handler is set runs before the request only when the request comes from a
        // task the script posts after that.
        std::vector<std::string> order;
        // The observer sees calls as they happen, which the backend's log alone cannot relate to
        // window tasks. Both kinds of entry go into one list so that their order can be compared.
        page.backends.update->SetCallObserver([&](const Call& call) {
            order.push_back(call.name);
            if (call.name == "SetUpdateEventHandler") {
                page.harness.window().Post(L"", [&order] { order.push_back("a task posted before"); }, false);
            }
        });
        ASSERT_TRUE(page.Load());
        // The handler is registered under the script's own id. The id is checked for being
        // non-empty first, because an empty one would make the expected text below match a
        // registration without an id.
        const std::string uuid = Utility::ConvertString(page.ScriptUuid());
        ASSERT_FALSE(uuid.empty());
        std::vector<std::string> expected = {"Start()", "SetUpdateEventHandler(" + uuid + ")", ShippedRequest()};
        std::vector<std::string> expectedOrder = {"Start", "SetUpdateEventHandler", "a task posted before",
                                                  "SetUpdateRequest"};
        if (accepted) {
            expected.push_back("CheckVersion()");
            expectedOrder.push_back("CheckVersion");
        }
        EXPECT_EQ(page.backends.update->Log().Texts(), expected) << accepted;
        EXPECT_EQ(order, expectedOrder) << accepted;
        // The observer writes to a vector declared after the page and so destroyed before it.
        // Taking the observer off here keeps a call made while the page is torn down from touching
        // dead memory.
        page.backends.update->SetCallObserver(nullptr);
    }
}

// The configuration is read while its guard lives: a stale plain file beside the encrypted one is not
// what the request comes from.
TEST(MainFormUpdateConfigTest, TheRequestComesFromTheEncryptedConfigurationAndTheAccount)
{
    // In the first row the section exists but is empty, and the form still sends the request with
    // empty fields: only the account and 3.1 are filled in. The second row also carries non-ASCII
    // text through to the backend, and its plain file would show up as version 9.9 or client name
    // stale.
    struct Case {
        const char* config;
        const char* stalePlain;
        std::string request;
    } const cases[] = {
        {R"({"version": [{"version-number": "3.1"}], "auto-update": [{}]})", nullptr, Request(", 3.1, , , , ")},
        {R"({"version": [{"version-number": "3.1"}], "auto-update": [{"update_server_ip": "127.0.0.1",
           "update_port": "7777", "client_name": "客户端", "update_local_dir": "/包/", "update_local_file": "p.zip"}]})",
         R"({"version": [{"version-number": "9.9"}], "auto-update": [{"client_name": "stale"}]})",
         Request("客户端, 3.1, 127.0.0.1, 7777, /包/, p.zip")},
    };
    for (const Case& test : cases) {
        UpdateFormPage page;
        page.InstallConfig(test.config, test.stalePlain != nullptr ? std::optional<std::string>(test.stalePlain) : std::nullopt);
        ASSERT_TRUE(page.Load());
        EXPECT_THAT(page.backends.update->Log().TextsOf("SetUpdateRequest"), ElementsAre(test.request));
        EXPECT_THAT(page.backends.update->Log().TextsOf("CheckVersion"), ElementsAre("CheckVersion()"));
        EXPECT_FALSE(fs::exists(page.program.File("/config/config.json"))) << "the plain file outlived its guard";
    }
}

// The rows follow the order of the form's checks. A missing update section ends the work with one
// line, a missing version section logs two because the number then cannot be read either, and the
// account is looked at once both sections are good.
TEST(MainFormUpdateConfigTest, WhatTheRequestLacksIsLoggedAndTheBackendIsNotCalled)
{
    struct Case {
        const char* config;  // null: no configuration at all
        const char* account;
        std::vector<std::string> lines;
    } const cases[] = {
        {nullptr, "u-7", {"自动升级参数配置段不存在!"}},
        {R"({"version": [{"version-number": "3.1"}]})", "u-7", {"自动升级参数配置段不存在!"}},
        {R"({"auto-update": [{}]})", "u-7", {"版本号配置不存在!", "读取当前版本号失败!"}},
        {R"({"version": [{}], "auto-update": [{}]})", "u-7", {"读取当前版本号失败!"}},
        {R"({"version": [{"version-number": "3.1"}], "auto-update": [{}]})", "", {"获取当前用户ID失败!"}},
    };
    // The rows list their lines in this order, since the loop below gathers matches by message and
    // not by time. A message logged twice is gathered twice and fails the comparison.
    const std::vector<std::string> every = {"自动升级参数配置段不存在!", "版本号配置不存在!", "读取当前版本号失败!",
                                            "获取当前用户ID失败!"};
    for (const Case& test : cases) {
        UpdateFormPage page;
        if (test.config != nullptr) {
            page.InstallConfig(test.config);
        } else {
            // The page comes with a configuration of its own, so having none means removing the
            // encrypted file before the load.
            fs::remove(page.program.File("/config/configen.json"));
        }
        // Has to be set before the load, because the form reads the account while it starts. The
        // empty string stands for a user who is not known.
        dataservice::GetDataService()->SetSessionStorageItem(L"login-account", Utility::ConvertString(std::string(test.account)));
        ASSERT_TRUE(page.Load());
        std::vector<std::string> logged;
        for (const std::string& line : every) {
            for (const std::string& found : page.LinesOf(line)) {
                EXPECT_TRUE(found.starts_with("<error> <norvane::tessel::test::MainFormScript::")) << found;
                logged.push_back(line);
            }
        }
        EXPECT_EQ(logged, test.lines) << (test.config != nullptr ? test.config : "no config");
        // The whole log is empty, so not even Start() was called: the parameters are checked
        // before the backend is touched.
        EXPECT_THAT(page.backends.update->Log().Texts(), IsEmpty());
    }
}

TEST(MainFormUpdateAnswerTest, VersionAnswersOpenTheForcedOrTheOptionalOfferOrNothing)
{
    // Sizes are divided by 1048576 and rounded to two places: 1572864 gives 1.50, and the largest
    // int, 2147483647, gives 2048.00 without turning negative. A size of 0 still opens an offer.
    // Statuses 0001 and 0003 force the update, 0002 and 0004 leave the choice, and the others open
    // nothing.
    struct Case {
        const wchar_t* status;
        int size;
        const wchar_t* dialog;  // null: none opens
        std::wstring headline;
    } const cases[] = {
        {L"0001", kMegabytes5, kForced, L"新版本v2.0已发布，需强制更新！  5.00MB"},
        {L"0003", 1572864, kForced, L"新版本v2.0已发布，需强制更新！  1.50MB"},
        {L"0002", 2147483647, kOptional, L"新版本v2.0已发布，可选择更新。  2048.00MB"},
        {L"0004", 0, kOptional, L"新版本v2.0已发布，可选择更新。  0.00MB"},
        {L"0005", kMegabytes5, nullptr, L""},
        {L"0000", kMegabytes5, nullptr, L""},
        {L"", kMegabytes5, nullptr, L""},
    };
    for (const Case& test : cases) {
        const std::string row = Utility::ConvertString(test.status);
        UpdateFormPage page;
        page.backends.update->SetFileSize(test.size);
        page.backends.update->SetVersionInfo("修复若干问题");
        ASSERT_TRUE(page.Load());
        page.Push(Answer(test.status));
        for (const wchar_t* dialog : {kForced, kOptional}) {
            // Compares pointers, which works because the rows hold the same constants as this
            // loop. A null row expects both boxes to stay closed.
            EXPECT_EQ(page.IsOpen(dialog), test.dialog == dialog) << row;
        }
        // The size is asked for exactly once per answer, even when the status opens no offer.
        // Other tests rely on this call as the sign that an answer was handled.
        EXPECT_THAT(page.backends.update->Log().TextsOf("GetUpdateFileSize"), ElementsAre("GetUpdateFileSize()")) << row;
        if (test.dialog == nullptr) {
            continue;
        }
        // The box is centred in 1280 x 720: (1280 - 480) / 2 = 400 and (720 - 266) / 2 = 227.
        EXPECT_EQ(page.BoxAround(test.dialog), Box(400, 227, 480, 266)) << row;
        EXPECT_EQ(page.TextIn(test.dialog, L".tip-top-info-text2"), test.headline) << row;
        EXPECT_EQ(page.TextIn(test.dialog, L".tip-text-content"), L"修复若干问题") << row;
    }
}

TEST_F(MainFormUpdateTest, AnUnreachableServiceShowsOnlyTheHintAndOtherCodesNothing)
{
    page.Push(Unreachable(L"0001"));
    page.Push(MakeUpdateEvent(5));
    page.backends.update->PostEmpty();
    page.Push(MakeUpdateEvent(1));
    // Checked before the 0000 event is pushed, so that the single hint found afterwards can only
    // come from that event.
    EXPECT_THAT(page.Hints(), IsEmpty());
    page.Push(Unreachable(L"0000"));
    EXPECT_THAT(page.Hints(), ElementsAre(Hint{L"错误：", L"软件升级服务器连接失败", kErrorGlyph}));
    for (const wchar_t* dialog : {kForced, kOptional, kDownload, kFail, kSuccess}) {
        EXPECT_FALSE(page.IsOpen(dialog));
    }
    // None of these events may be taken for a version answer, which would have asked for the size.
    EXPECT_THAT(Calls("GetUpdateFileSize"), IsEmpty());
}

// The stored text is compared as it stands, with no trimming and no change of case, so a value
// such as False or one with a space still shows the hints. An empty item counts as shown.
TEST(MainFormUpdateHintTest, OnlyTheTipsItemExactlyFalseSuppressesTheHints)
{
    struct Case {
        const wchar_t* tips;
        bool shown;
    } const cases[] = {{L"false", false}, {L"False", true}, {L" false", true}, {L"false ", true}, {L"", true}, {L"true", true}};
    for (const Case& test : cases) {
        UpdateFormPage page;
        dataservice::GetDataService()->SetLocalStorageItem(L"DisplaySet_Is_Show_Tips", test.tips);
        ASSERT_TRUE(page.Load());
        page.Push(Unreachable(L"0000"));
        page.Push(Failure());
        // Two events that each give a hint are pushed, the unreachable service and the failed
        // download, so the count is 2 or 0 and never 1.
        const std::size_t expected = test.shown ? 2 : 0;
        EXPECT_EQ(page.Hints().size(), expected) << "'" << Utility::ConvertString(test.tips) << "'";
        EXPECT_TRUE(page.IsOpen(kFail)) << "the failure dialog opens whatever the item";
    }
}

// The offer shows what the latest answer brought, here v3.0 and 0.00MB. The download box uses the
// values stored with the last answer that had a size, so it still reads v2.0 and 5.00MB.
TEST_F(MainFormUpdateTest, AnAnswerWithoutASizeKeepsTheSizeAndVersionOfTheLastOneWithASize)
{
    page.Push(Answer(L"0002", L"2.0"));
    ASSERT_TRUE(page.ClickIn(kOptional, L"#cancel-button"));
    EXPECT_FALSE(page.IsOpen(kOptional));
    page.backends.update->SetFileSize(0);
    page.Push(Answer(L"0002", L"3.0"));
    EXPECT_EQ(page.TextIn(kOptional, L".tip-top-info-text2"), L"新版本v3.0已发布，可选择更新。  0.00MB");
    ASSERT_TRUE(page.ClickIn(kOptional, L"#confirm-button"));
    EXPECT_EQ(page.TextIn(kDownload, L".update-content-text2"), L"v2.0版本  5.00MB");
}

// The download starts before its dialog opens: the opening is posted, the call is not.
TEST(MainFormUpdateDownloadTest, ATakenOfferClosesOpensTheDownloadAndAForcedOneCannotBeClosed)
{
    for (const bool forced : {true, false}) {
        UpdateFormPage page;
        page.backends.update->SetFileSize(kMegabytes5);
        ASSERT_TRUE(page.Load());
        const wchar_t* offer = forced ? kForced : kOptional;
        page.Push(Answer(forced ? L"0001" : L"0002"));
        // Records whether the download box is in the document at the very moment StartDownload is
        // called. Looking after the click would be too late, as the posted opening has run by
        // then.
        std::vector<std::string> openAtStart;
        page.backends.update->SetCallObserver([&](const Call& call) {
            if (call.name == "StartDownload") {
                const Query dialog(page.harness.harness().ShownDocument(), kDownload);
                openAtStart.push_back(dialog ? "open" : "closed");
            }
        });
        ASSERT_TRUE(page.ClickIn(offer, L"#confirm-button"));
        // The observer refers to locals that are destroyed before the page, so it is removed as
        // soon as the click has been observed.
        page.backends.update->SetCallObserver(nullptr);
        EXPECT_THAT(openAtStart, ElementsAre("closed")) << forced;
        EXPECT_FALSE(page.IsOpen(offer)) << forced;
        ASSERT_TRUE(page.IsOpen(kDownload)) << forced;
        EXPECT_EQ(page.BoxAround(kDownload), Box(400, 221, 480, 278)) << forced;
        EXPECT_EQ(page.TextIn(kDownload, L".update-content-text2"), L"v2.0版本  5.00MB") << forced;
        // A forced update hides the button area and the header icon. The cancel button itself
        // carries no hidden state of its own in either case, which the last check pins down.
        EXPECT_EQ(page.IsHiddenIn(kDownload, L".update-content-update-btn"), forced);
        EXPECT_EQ(page.IsHiddenIn(kDownload, L".update-close1"), forced);
        EXPECT_FALSE(page.IsHiddenIn(kDownload, L"#cancel-button")) << forced;
    }
}

TEST_F(MainFormUpdateTest, ProgressMovesTheBarToThePercentageAndNoFurtherThanTheSize)
{
    page.backends.update->SetFileSize(1000);
    StartDownload(L"0002");
    // Percentages are cut, not rounded: 999 of 1000 is 99%. A count above the size, 1001, leaves
    // the bar where it was. Only the low 32 bits of the count are used, so 2^32 + 250 acts as 250
    // and moves the bar back to 25%.
    struct Step {
        std::int64_t bytes;
        const wchar_t* bar;
    } const steps[] = {
        {500, L"50%"}, {999, L"99%"}, {1001, L"99%"}, {(std::int64_t{1} << 32) + 250, L"25%"}, {1000, L"100%"},
    };
    for (const Step& step : steps) {
        page.Push(Progress(step.bytes));
        EXPECT_EQ(page.ProgressIn(kDownload), step.bar) << step.bytes;
    }
    // The first log line is written before the count is compared with the size, so the rejected
    // 1001 appears in it as 100%. The second is written for accepted counts, which is why 100%
    // occurs there just once, from the final 1000.
    EXPECT_EQ(page.LinesOf("have download percent1: 100%-------m_haveDownloaded = 1001 m_updateFileSize = 1000").size(), 1u);
    EXPECT_EQ(page.LinesOf("have download percent2: 50%").size(), 1u);
    EXPECT_THAT(page.LinesOf("have download percent2: 100%"), ElementsAre(::testing::StartsWith("<trace> <")));
}

// With a size of 0 there is no total to take a percentage of. The event has to be logged and
// dropped while the download box stays open.
TEST_F(MainFormUpdateTest, WithoutAPackageSizeAProgressEventIsLoggedAndTheBarStays)
{
    page.backends.update->SetFileSize(0);
    StartDownload(L"0002");
    // The bar's starting value is read and not assumed, since the point is that the event leaves
    // it unchanged.
    const std::wstring before = page.ProgressIn(kDownload);
    page.Push(Progress(500));
    EXPECT_TRUE(page.IsOpen(kDownload));
    EXPECT_EQ(page.ProgressIn(kDownload), before);
    EXPECT_EQ(page.LinesOf("have download progress without a package size: m_haveDownloaded = 500 m_updateFileSize = 0").size(), 1u);
}

TEST_F(MainFormUpdateTest, AFailureShowsTheLastProgressAndARetryRestartsAtOnePercent)
{
    page.backends.update->SetFileSize(1000);
    StartDownload(L"0001");
    page.Push(Progress(420));
    page.Push(Failure());
    EXPECT_FALSE(page.IsOpen(kDownload));
    ASSERT_TRUE(page.IsOpen(kFail));
    EXPECT_EQ(page.BoxAround(kFail), Box(400, 221, 480, 278));
    // 420 of 1000 bytes is 42%, carried over from the download box, which has already closed. The
    // size reads 0.00MB because 1000 bytes are about 0.001MB.
    EXPECT_EQ(page.ProgressIn(kFail), L"42%");
    EXPECT_EQ(page.TextIn(kFail, L".update-content-text2"), L"v2.0版本  0.00MB");
    EXPECT_THAT(page.Hints(), ElementsAre(Hint{L"错误：", L"软件包v2.0下载失败！", kErrorGlyph}));

    ASSERT_TRUE(page.ClickIn(kFail, L"#confirm-button"));
    EXPECT_FALSE(page.IsOpen(kFail));
    ASSERT_TRUE(page.IsOpen(kDownload));
    // The retry starts the bar again at 1% and does not go on from the 42% reached before. The
    // version and size are kept, although no new answer has come.
    EXPECT_EQ(page.ProgressIn(kDownload), L"1%");
    EXPECT_EQ(page.TextIn(kDownload, L".update-content-text2"), L"v2.0版本  0.00MB");
    EXPECT_EQ(Calls("StartDownload").size(), 2u);

    // A second failure, this time dismissed with the header icon. The count of StartDownload calls
    // stays at 2, the first start and the one retry, so closing the box does not retry. This holds
    // in a forced update too.
    page.Push(Failure());
    ASSERT_TRUE(page.ClickIn(kFail, L".update-close3"));
    EXPECT_FALSE(page.IsOpen(kFail));
    EXPECT_EQ(Calls("StartDownload").size(), 2u);
}

// Uses an optional update, since a forced one hides both ways out. Closing the box alone would
// leave the backend downloading, so each button also has to send exactly one cancel.
TEST(MainFormUpdateDownloadTest, TheDownloadsCloseButtonsCloseItAndCancelTheDownload)
{
    for (const wchar_t* button : {L"#cancel-button", L".update-close1"}) {
        UpdateFormPage page;
        ASSERT_TRUE(page.Load());
        page.Push(Answer(L"0002"));
        ASSERT_TRUE(page.ClickIn(kOptional, L"#confirm-button"));
        ASSERT_TRUE(page.ClickIn(kDownload, button));
        EXPECT_FALSE(page.IsOpen(kDownload));
        EXPECT_THAT(page.backends.update->Log().TextsOf("CancelDownload"), ElementsAre("CancelDownload()"));
    }
}

// A ready package only opens the box: the updater waits for the user's confirmation.
TEST(MainFormUpdateReadyTest, AReadyPackageOpensTheBoxOverAFreshCloneAndStartsNoUpdater)
{
    for (const bool forced : {true, false}) {
        UpdateFormPage page;
        page.backends.update->SetFileSize(kMegabytes5);
        page.InstallUpdater();
        ASSERT_TRUE(page.Load());
        // The package and the updater are both in place, so an empty updater record later means
        // that the form waited, not that something was missing.
        fs::create_directories(page.PackagePath().parent_path());
        WriteFile(page.PackagePath(), "package");
        page.Push(Answer(forced ? L"0001" : L"0002"));
        ASSERT_TRUE(page.ClickIn(forced ? kForced : kOptional, L"#confirm-button"));
        // Stands for a change of the window's size. The form logs a new position when the ready
        // box is open, so the absence of that line here shows that there was nothing to centre
        // yet.
        page.harness.window().CallScript(L"/mfc-call/window-show", LR"({"cx":1280,"cy":720})", nullptr);
        page.harness.RunUntilIdle();
        EXPECT_THAT(page.LinesOf("cx = 1280 cy = 720 pos_x = 400 pos_y = 221"), IsEmpty()) << "no box yet";

        page.Push(Ready());
        EXPECT_FALSE(page.IsOpen(kDownload));
        ASSERT_TRUE(page.IsOpen(kSuccess));
        EXPECT_EQ(page.BoxAround(kSuccess), Box(400, 221, 480, 278));
        EXPECT_EQ(page.TextIn(kSuccess, L".update-content-text2"), L"v2.0版本  5.00MB");
        EXPECT_EQ(page.IsHiddenIn(kSuccess, L".update-header-close"), forced);
        EXPECT_THAT(page.UpdaterRecord(), IsEmpty()) << "no updater without a click";

        page.harness.window().CallScript(L"/mfc-call/window-show", LR"({"cx":1280,"cy":720})", nullptr);
        page.harness.RunUntilIdle();
        // The logged position is that of a 480 x 278 box centred in 1280 x 720: (1280 - 480) / 2 =
        // 400 and (720 - 278) / 2 = 221.
        EXPECT_THAT(page.LinesOf("cx = 1280 cy = 720 pos_x = 400 pos_y = 221"), ElementsAre(::testing::StartsWith("<info> <")));
        EXPECT_EQ(page.BoxAround(kSuccess), Box(400, 221, 480, 278));

        // A second answer shows one box, over a clone of its own.
        page.Push(Ready());
        // Counts the matching elements in the document, because a leftover first box beneath the
        // second would not show in its text or position.
        int boxes = 0;
        page.Act([&](const ObjectLocalPtr<dom::Document>& document) { boxes = Query(document, kSuccess).GetLength(); });
        EXPECT_EQ(boxes, 1) << forced;
        EXPECT_THAT(page.UpdaterRecord(), IsEmpty());
    }
}

// A folder where the package should be is no package either.
TEST(MainFormUpdateReadyTest, ConfirmingAMissingPackageLogsItsPathAndHintsItsFile)
{
    for (const bool folderInstead : {false, true}) {
        UpdateFormPage page;
        // The updater is installed although it must not run; otherwise the empty record at the end
        // would prove nothing.
        page.InstallUpdater();
        ASSERT_TRUE(page.Load());
        if (folderInstead) {
            fs::create_directories(page.PackagePath());
        }
        page.Push(Answer(L"0001"));
        ASSERT_TRUE(page.ClickIn(kForced, L"#confirm-button"));
        page.Push(Ready());
        ASSERT_TRUE(page.ClickIn(kSuccess, L"#confirm-button"));
        EXPECT_FALSE(page.IsOpen(kSuccess));
        // The log gets the full path for whoever looks into it, while the hint below names just
        // the file.
        EXPECT_THAT(page.LinesOf("升级文件[" + page.PackagePath().string() + "]不存在！"),
                    ElementsAre(::testing::StartsWith("<info> <")))
            << folderInstead;
        EXPECT_THAT(page.Hints(), ElementsAre(Hint{L"错误：", L"升级文件VarselEX-update.zip不存在！", kErrorGlyph}));
        EXPECT_THAT(page.UpdaterRecord(), IsEmpty()) << folderInstead;

        // The box is closed: a window change no longer re-centres it.
        page.harness.window().CallScript(L"/mfc-call/window-show", LR"({"cx":1280,"cy":720})", nullptr);
        page.harness.RunUntilIdle();
        EXPECT_THAT(page.LinesOf("cx = 1280 cy = 720 pos_x = 400 pos_y = 221"), IsEmpty());
    }
}

TEST_F(MainFormUpdateTest, ConfirmingAPresentPackageRunsTheUpdaterFromTheWorkingFolderAndWaitsForIt)
{
    page.InstallUpdater();
    fs::create_directories(page.PackagePath().parent_path());
    WriteFile(page.PackagePath(), "package");
    // A marker in the test's own environment. Finding it in the updater's record shows that the
    // child process inherits the form's environment.
    setenv("UPDATE_STAND_IN_MARK", "inherited", 1);
    StartDownload(L"0002");
    page.Push(Ready());
    ASSERT_TRUE(page.ClickIn(kSuccess, L"#confirm-button"));
    // Can be taken away right after the click, since the updater has run to its end by then. Left
    // in place, it would reach updaters started by later tests.
    unsetenv("UPDATE_STAND_IN_MARK");
    // The record is read without waiting. That the line ended is already there shows that the
    // click did not return before the updater had finished.
    EXPECT_THAT(page.UpdaterRecord(),
                ElementsAre("arguments=0 folder=" + fs::current_path().string() + " mark=inherited", "ended"));
    EXPECT_EQ(fs::current_path(), page.program.Path());
    EXPECT_FALSE(page.IsOpen(kSuccess));
    EXPECT_EQ(page.harness.TextOf(L".frame-version"), "行情查看器V" + ShippedVersion()) << "the form stays";
}

TEST_F(MainFormUpdateTest, TheReadyBoxCloseIconClosesIt)
{
    StartDownload(L"0002");
    page.Push(Ready());
    ASSERT_TRUE(page.ClickIn(kSuccess, L".update-close2"));
    EXPECT_FALSE(page.IsOpen(kSuccess));
    // After the icon has closed the box, the form must also forget it: a size change that still
    // logged a position would mean that it goes on centring a closed box.
    page.harness.window().CallScript(L"/mfc-call/window-show", LR"({"cx":1280,"cy":720})", nullptr);
    page.harness.RunUntilIdle();
    EXPECT_THAT(page.LinesOf("cx = 1280 cy = 720 pos_x = 400 pos_y = 221"), IsEmpty());
}

// Events queued before the form unloads, or sent after, reach no script: no step of theirs runs (none
// asks the backend for the size) and nothing fails.
TEST(MainFormUpdateUnloadTest, EventsAfterTheFormUnloadedChangeNothing)
{
    // One event for each code the form acts on, so that every branch of its handler gets a chance
    // to run by mistake.
    const std::vector<UpdateResponse> events = {Answer(L"0001"), Progress(10), Failure(), Ready(),
                                                Unreachable(L"0000")};
    // Covers both orders: events already posted and flushed when the form unloads, and events
    // posted once it has gone.
    for (const bool queuedFirst : {true, false}) {
        UpdateFormPage page;
        ASSERT_TRUE(page.Load());
        page.harness.harness().Batch([&] {
            if (!queuedFirst) {
                page.harness.window().Unload();
            }
            for (const UpdateResponse& event : events) {
                page.backends.update->Post(event);
            }
            page.backends.update->Flush();
            if (queuedFirst) {
                page.harness.window().Unload();
            }
        });
        page.harness.RunUntilIdle();
        // A plain second page takes the form's place, and the events are then sent once more to
        // check that they do not disturb a document that never asked for them.
        WriteFile(page.program.File("/after.html"), "<html><body><div class=\"after\">after</div></body></html>");
        ASSERT_TRUE(page.harness.Load(L"/after.html"));
        for (const UpdateResponse& event : events) {
            page.Push(event);
        }
        // A live form would have asked for the size on the 0001 answer, so an empty list shows
        // that the handler did not run at all.
        EXPECT_THAT(page.backends.update->Log().TextsOf("GetUpdateFileSize"), IsEmpty()) << queuedFirst;
        EXPECT_THAT(page.Hints(), IsEmpty()) << queuedFirst;
        EXPECT_EQ(page.harness.TextOf(L".after"), "after");
    }
}

}  // namespace
}  // namespace norvane::tessel::test
