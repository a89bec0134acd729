/*
 * These tests play the page's side of the native calls: they hand a name and a parameter to the
 * callback of a recorded window and compare what comes back and what happened. A created host
 * installs that callback, so each test creates its host and pumps before the first call. Effects
 * show up in the replies, the scripted dialogs, the recorded open targets, the clipboard, the
 * headless journal and the host's own flags. The journal and the clipboard carry over from call to
 * call, so tests drain or check them at chosen points.
 */
#include "ShellTestSupport.h"
#include "TestFiles.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "platform/mfc/DialogProvider.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Process.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/testing/TempProgramFolder.h"
#include "varselex/shell/MfcLoginWrapper.h"
#include "varselex/shell/MfcWindowWrapper.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace shell::test {
namespace {

using namespace win32;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A host of each kind inside an owner, the scripted dialogs and a recorder in place of the desktop's
// "open".
class NativeCallTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        mfc::SetDialogProvider(dialogs_);
        SetShellOpener([this](const std::string& target) {
            opened_.push_back(target);
            return true;
        });
        EmptyTheClipboard();
    }
    // The opener holds a pointer to this fixture, so it must be taken out before the fixture is
    // destroyed. Both hooks go before the base tears down, the reverse of SetUp.
    void TearDown() override
    {
        SetShellOpener(nullptr);
        mfc::SetDialogProvider(nullptr);
        ShellTest::TearDown();
    }

    // The clipboard outlives a single test, so text from an earlier one would otherwise be pasted
    // here. A failed ASSERT counts as fatal in SetUp, and GoogleTest then skips the test body.
    static void EmptyTheClipboard()
    {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
    }

    // The replies of one native call to the window the last host made, after the host ran what it queued.
    std::vector<std::wstring> Call(const std::wstring& name, const std::wstring& param)
    {
        // The reply function writes into this local by reference, so queued replies must arrive
        // within the Pump below, before the function returns. An empty vector means that nothing
        // was answered, which differs from one reply of L"".
        std::vector<std::wstring> replies;
        LastWindow().nativeCall(name, param, [&replies](const std::wstring& text) { replies.push_back(text); });
        Pump();
        return replies;
    }

    // The hosts are locals of the test bodies and take a pointer to this owner, so it has to
    // outlive them, which a member does.
    OwnerWindow owner_{100, 100, 640, 480};
    // The test keeps its own share of the provider, to script answers before a call and to read
    // the transcript after it.
    const std::shared_ptr<mfc::ScriptedDialogProvider> dialogs_ = std::make_shared<mfc::ScriptedDialogProvider>();
    std::vector<std::string> opened_;
};

// The dialogs of the main host's table: what each shows and what it replies, on OK and on cancel.
TEST_F(NativeCallTest, TheMainHostsDialogsReplyWhatWasChosen)
{
    MfcWindowWrapper host(true);
    ASSERT_TRUE(host.Create(RECT{0, 0, 640, 480}, &owner_, true));
    Pump();
    struct Case {
        std::wstring name;
        std::wstring param;
        // A COLORREF has red in its lowest byte, while the reply puts red first: RGB(255, 128, 0)
        // is 0x0080FF as a number but must come back as #FF8000. RGB(0, 10, 171) checks that each
        // part is padded to two digits, 00 0A AB.
        std::optional<COLORREF> colour;
        // With neither a colour nor a path the dialog is left without an answer and counts as
        // cancelled.
        std::optional<std::wstring> path;
        std::wstring dialog;
        // The csv command adds the extension the chosen path lacks, /out/行情 becoming /out/行情.csv,
        // while a txt path that already ends in .txt stays as it is. On cancel only the txt
        // command replies, with "cancel"; the others stay silent.
        std::vector<std::wstring> replies;
    } const cases[] = {
        {L"/open-color-dialog", L"", RGB(255, 128, 0), std::nullopt, L"colour #000000", {L"#FF8000"}},
        {L"/open-color-dialog", L"", RGB(0, 10, 171), std::nullopt, L"colour #000000", {L"#000AAB"}},
        {L"/open-color-dialog", L"", std::nullopt, std::nullopt, L"colour #000000", {}},
        {L"/open-file-dialog", L"/data/in", std::nullopt, L"/data/picked", L"folder /data/in", {L"/data/picked"}},
        {L"/open-file-dialog", L"/data/in", std::nullopt, std::nullopt, L"folder /data/in", {}},
        {L"/open-file-dialog-file", L"/data/in", std::nullopt, L"/data/in/a.ini", L"open /data/in |  | ", {L"/data/in/a.ini"}},
        {L"/export-template-dialog", L"boards.json", std::nullopt, L"/out/boards.json", L"save  | boards.json | ",
         {L"/out/boards.json"}},
        {L"/export-template-dialog-csv", L"行情", std::nullopt, L"/out/行情", L"save  | 行情 | csv | (*.csv)=*.csv",
         {L"/out/行情.csv"}},
        {L"/export-template-dialog-csv", L"t", std::nullopt, std::nullopt, L"save  | t | csv | (*.csv)=*.csv", {}},
        {L"/export-template-dialog-txt", L"t", std::nullopt, L"/out/t.txt", L"save  | t | txt | 文本文件(*.txt)=*.txt",
         {L"/out/t.txt"}},
        {L"/export-template-dialog-txt", L"t", std::nullopt, std::nullopt, L"save  | t | txt | 文本文件(*.txt)=*.txt",
         {L"cancel"}},
    };
    // Counts the dialogs so far, so that each call is held to exactly one new dialog and back()
    // below is the one this case opened.
    std::size_t shown = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(norvane::tessel::Utility::ConvertString(test.name + L" " + test.dialog));
        if (test.colour) {
            dialogs_->AnswerColor(test.colour);
        }
        if (test.path) {
            dialogs_->AnswerPath(test.path);
        }
        EXPECT_EQ(Call(test.name, test.param), test.replies);
        ASSERT_EQ(dialogs_->Dialogs().size(), ++shown);
        EXPECT_EQ(dialogs_->Dialogs().back(), test.dialog);
    }
    // Without a reply function a dialog still shows, and nothing answers.
    LastWindow().nativeCall(L"/open-color-dialog", L"", nullptr);
    EXPECT_EQ(dialogs_->Dialogs().size(), shown + 1);
}

// The table is tried in its order, parameters and names alike: the first row that matches wins.
TEST_F(NativeCallTest, TheMainHostsCommandsAreTriedInTheTablesOrder)
{
    // Each call below pairs a name from one row with a parameter from another, so only the order
    // of the rows decides which of the two takes effect.
    MfcWindowWrapper host(true);
    ASSERT_TRUE(host.Create(RECT{0, 0, 640, 480}, &owner_, true));
    Pump();
    // "max" (row 2) comes before the colour dialog (row 6).
    EXPECT_THAT(Call(L"/open-color-dialog", L"max"), IsEmpty());
    EXPECT_TRUE(host.IsMaximized());
    // "drag-activity" (row 5) before the save dialog (row 11).
    EXPECT_THAT(Call(L"/export-template-dialog-txt", L"drag-activity"), IsEmpty());
    EXPECT_TRUE(host.IsDragging());
    EXPECT_THAT(dialogs_->Dialogs(), IsEmpty());
    // "open-deposit-center" (row 13) before the clipboard (row 14): nothing is copied.
    Call(L"Input-CtrlC", L"open-deposit-center");
    // The clipboard was emptied in SetUp, so a copy made by the call above would be pasted here as
    // "open-deposit-center".
    EXPECT_EQ(Call(L"Input-CtrlV", L""), std::vector<std::wstring>{L""});
    // The clipboard (row 16) before "set-top" (row 17).
    TakeHeadlessJournal();
    EXPECT_EQ(Call(L"Input-CtrlV", L"set-top"), std::vector<std::wstring>{L""});
    EXPECT_THAT(TakeHeadlessJournal(), IsEmpty());
    // The logger folder (row 12) before "set-top" (row 17); "min" (row 3) before the logger folder.
    Call(L"/open-logger-folder", L"set-top");
    // Exactly one target also shows that the deposit center call above opened nothing.
    EXPECT_THAT(opened_, ElementsAre(norvane::tessel::Utility::ConvertString(norvane::tessel::Utility::GetBaseUrl()) +
                                     "Resources/log"));
    EXPECT_THAT(TakeHeadlessJournal(), IsEmpty());
    Call(L"/open-logger-folder", L"min");
    EXPECT_EQ(opened_.size(), 1u);
    // The entry names the owner: "min" minimizes the window around the host, not the host's own.
    EXPECT_THAT(TakeHeadlessJournal(), ElementsAre("ShowWindow shell-test-owner minimized"));
}

// The clipboard keeps Chinese text as it was copied, through either host; an empty one pastes "".
TEST_F(NativeCallTest, ClipboardTextMakesTheRoundTripThroughBothHosts)
{
    MfcWindowWrapper main(true);
    ASSERT_TRUE(main.Create(RECT{0, 0, 640, 480}, &owner_, true));
    MfcLoginWrapper login(1);
    ASSERT_TRUE(login.Create(RECT{0, 0, 640, 480}, &owner_, true));
    Pump();
    // The windows are recorded in the order the hosts were created. Call would reach only the last
    // one, the login host's, so this test addresses both directly.
    RecordingWindow& mainWindow = *windows_[0];
    RecordingWindow& loginWindow = *windows_[1];
    const auto paste = [this](RecordingWindow& window) {
        std::vector<std::wstring> replies;
        window.nativeCall(L"Input-CtrlV", L"", [&replies](const std::wstring& text) { replies.push_back(text); });
        Pump();
        return replies;
    };
    EXPECT_EQ(paste(mainWindow), std::vector<std::wstring>{L""});
    EXPECT_EQ(paste(loginWindow), std::vector<std::wstring>{L""});
    // Copying is given no reply function; its result is seen only through the paste that follows.
    mainWindow.nativeCall(L"Input-CtrlC", L"沪深行情 600000", nullptr);
    EXPECT_EQ(paste(loginWindow), std::vector<std::wstring>{L"沪深行情 600000"});
    loginWindow.nativeCall(L"Input-CtrlX", L"剪切 ✓", nullptr);
    EXPECT_EQ(paste(mainWindow), std::vector<std::wstring>{L"剪切 ✓"});
    // A second paste gives the same text, so pasting does not use up the clipboard.
    EXPECT_EQ(paste(loginWindow), std::vector<std::wstring>{L"剪切 ✓"});
}

// These calls have no name, so the parameter alone decides. It is parsed as JSON and its
// event-type compared exactly: an extra member changes nothing, while other letter case, a number,
// a missing closing brace, bare text or "" gets no reply and must not throw.
TEST_F(NativeCallTest, TheOverlappedSettingEventGetsItsFixedKeys)
{
    MfcWindowWrapper host(true);
    ASSERT_TRUE(host.Create(RECT{0, 0, 640, 480}, &owner_, true));
    Pump();
    struct Case {
        std::wstring param;
        std::vector<std::wstring> replies;
    } const cases[] = {
        {L"{\"event-type\":\"open-overlapped-setting\"}", {L"{\"keys\":[\"000001.SH.S\",\"399001.SZ.S\",\"399300.SZ.S\"]}"}},
        {L"{\"event-type\":\"open-overlapped-setting\", \"extra\": 1}",
         {L"{\"keys\":[\"000001.SH.S\",\"399001.SZ.S\",\"399300.SZ.S\"]}"}},
        {L"{\"event-type\":\"Open-Overlapped-Setting\"}", {}},
        {L"{\"event-type\":1}", {}},
        {L"{\"event-type\":\"open-overlapped-setting\"", {}},
        {L"open-overlapped-setting", {}},
        {L"", {}},
    };
    // Creating the host may have left entries; dropping them makes the empty journal after the
    // loop speak for these calls alone.
    TakeHeadlessJournal();
    for (const Case& test : cases) {
        EXPECT_EQ(Call(L"", test.param), test.replies) << norvane::tessel::Utility::ConvertString(test.param);
    }
    EXPECT_THAT(TakeHeadlessJournal(), IsEmpty());
    EXPECT_FALSE(host.IsDragging());
    EXPECT_FALSE(host.IsMaximized());
}

// "open-deposit-center" opens the configured address with the desktop's handler, read from the
// encrypted configuration under its guard; an empty address, or one that is no web address, opens
// nothing.
TEST_F(NativeCallTest, TheDepositCenterOpensTheConfiguredAddress)
{
    // Declared before the host, so the folder is removed only after the host is gone.
    norvane::tessel::test::TempProgramFolder folder;
    MfcWindowWrapper host(true);
    ASSERT_TRUE(host.Create(RECT{0, 0, 640, 480}, &owner_, true));
    Pump();
    Call(L"", L"open-deposit-center");
    EXPECT_THAT(opened_, IsEmpty());

    const std::filesystem::path encrypted = folder.File("/config/configen.json");
    const std::filesystem::path plain = folder.Path() / "config.json";
    // The plain text goes to a path of the test's own, outside the config folder, so it cannot be
    // mistaken for the file whose absence is checked after each call.
    FileEncryptHelper::GetInstance()->DecryptFile(encrypted.string(), plain.string());
    const std::string shipped = ReadAll(plain);
    // What the configuration names, and what opens.
    struct Case {
        std::wstring address;
        std::vector<std::string> opened;
    } const cases[] = {
        {L"https://invest.example.invalid/center?a=1&b=2", {"https://invest.example.invalid/center?a=1&b=2"}},
        {L"http://127.0.0.1:9/deposit", {"http://127.0.0.1:9/deposit"}},
        {L"file:///etc/passwd", {}},
        {L"/usr/bin/xterm", {}},
        {L"", {}},
    };
    // The same host serves every case while the file changes beneath it, so the address has to be
    // read anew at each call.
    for (const Case& test : cases) {
        SCOPED_TRACE(norvane::tessel::Utility::ConvertString(test.address));
        // Every case starts again from the shipped text, so that only the address differs between
        // them.
        const auto config = norvane::tessel::Json::Parse(norvane::tessel::Utility::ConvertString(shipped));
        config->Set(L"/investor-service-url", test.address);
        // The temporary stream is closed at the end of this statement, which puts the whole text
        // on disk before it is encrypted.
        std::ofstream(plain) << norvane::tessel::Utility::ConvertString(config->Stringify(false));
        FileEncryptHelper::GetInstance()->EncryptFile(plain.string(), encrypted.string());
        opened_.clear();
        EXPECT_THAT(Call(L"", L"open-deposit-center"), IsEmpty());
        EXPECT_EQ(opened_, test.opened);
        // Reading the configuration must not leave its decrypted form behind.
        EXPECT_FALSE(std::filesystem::exists(folder.File("/config/config.json")));
    }
}

// The login host knows its seven commands only: the main host's dialogs, the restart and the
// overlapped setting do nothing there.
TEST_F(NativeCallTest, TheLoginHostAnswersItsOwnTableOnly)
{
    MfcLoginWrapper host(1);
    ASSERT_TRUE(host.Create(RECT{0, 0, 640, 480}, &owner_, true));
    Pump();
    TakeHeadlessJournal();
    EXPECT_THAT(Call(L"", L"TradeDateChange"), IsEmpty());
    EXPECT_THAT(Call(L"/open-color-dialog", L""), IsEmpty());
    EXPECT_THAT(Call(L"", L"{\"event-type\":\"open-overlapped-setting\"}"), IsEmpty());
    EXPECT_THAT(Call(L"/open-logger-folder", L""), IsEmpty());
    EXPECT_THAT(Call(L"", L"max"), IsEmpty());
    EXPECT_THAT(dialogs_->Dialogs(), IsEmpty());
    EXPECT_THAT(opened_, IsEmpty());
    EXPECT_THAT(TakeHeadlessJournal(), IsEmpty());
    // The TradeDateChange call above must also leave no item under that key in the local storage.
    EXPECT_EQ(norvane::tessel::dataservice::GetDataService()->GetLocalStorageItem(L"TradeDateChange"), L"");
    Call(L"", L"drag-activity");
    EXPECT_TRUE(host.IsDragging());
    // The clipboard names come before "drag-invalidation" in this table: the parameter is copied
    // as text and the drag goes on. The paste likewise answers with that text, and only the call
    // without a name ends the drag.
    Call(L"Input-CtrlC", L"drag-invalidation");
    EXPECT_TRUE(host.IsDragging());
    EXPECT_EQ(Call(L"Input-CtrlV", L"drag-invalidation"), std::vector<std::wstring>{L"drag-invalidation"});
    Call(L"", L"drag-invalidation");
    EXPECT_FALSE(host.IsDragging());
}

}  // namespace
}  // namespace shell::test
