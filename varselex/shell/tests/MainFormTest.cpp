/*
 * Runs the main form's script in a page harness with fake market and login backends and checks the
 * boards, dialogs, window commands and log lines that come out. The fixture puts the code table,
 * the bond relation and the saved list in place before the page loads, because the load itself
 * restores the boards. Tests then send input as host calls, backend events, messages raised from a
 * board, or mouse and key input, and read attributes, boxes, storage and the recorded traffic.
 * Reading the journal, the broadcasts or the host calls also empties them, so a call whose result
 * is dropped marks the point from which the next reading counts. The bond tables, the retry period
 * and the stored settings are shared by the whole process, so tests that change the bond source
 * clear it again at their end.
 */
#include "varselex/shell/tests/MainFormPage.h"

#include "BondListPeer.h"
#include "backendthird/FileEncrypter.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Length.h"
#include "tesselcore/runtime/Exception.h"
#include "varselex/bonds/BondInformation.h"
#include "varselex/bonds/BondListRetry.h"
#include "varselex/bonds/BondTable.h"
#include "varselex/shell/MainFormScript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace norvane::tessel::test {

// Reads what the script keeps to itself: the dialogs it cached out of the page.
struct MainFormProbe {
    // The index goes straight into the array, so it must be 0, 1 or 2. The text is searched for
    // inside the script's own handle, which works although the dialog is no longer in the page.
    static std::wstring Hint(MainFormScript& script, int dialog)
    {
        // The order is what callers count on: 0 is the forced installation, 1 the optional one, 2
        // the change of trade date.
        const Query* dialogs[] = {&script.m_forcedInstallDialog, &script.m_optionalInstallDialog, &script.m_tradeDateDialog};
        return dialogs[dialog]->Find(L".setting-confirm-dialog-hint").Text();
    }
};

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::StartsWith;

// The code table of the tests: 600000 (registered) and 600001 to 600009 in SH, 600000 and 000001 in
// SZ, and the bond 110059 of 600000.
std::vector<dataservice::CodeTableItem> CodeTable()
{
    // This entry has to stay first: the trade-date test replaces table.front() with a renamed
    // 600000 and expects that board to change its name.
    std::vector<dataservice::CodeTableItem> table{MakeCodeTableItem("600000", L"浦发银行", "SH", true)};
    for (int n = 1; n <= 9; ++n) {
        table.push_back(MakeCodeTableItem("60000" + std::to_string(n), L"沪股" + std::to_wstring(n), "SH"));
    }
    table.push_back(MakeCodeTableItem("110059", L"浦发转债", "SH"));
    table.push_back(MakeCodeTableItem("000001", L"平安银行", "SZ"));
    // The same code as the first entry in the other market, so that code and market together are
    // needed to tell the two apart.
    table.push_back(MakeCodeTableItem("600000", L"深测", "SZ"));
    return table;
}

// Fills the process-wide bond relation by hand, with no bond list fetched. It clears first, since
// the singleton still holds whatever an earlier test left in it.
void RelateBond()
{
    BondInformation* bonds = BondInformation::GetInstance();
    bonds->Clear();
    // The two maps are the two directions of one relation and have to agree. Because of them a
    // board of 600000 gets /is-show-converted(true), while one of 000001 gets false.
    bonds->m_BondToStock = {{L"110059", L"600000"}};
    bonds->m_StockToBonds = {{L"600000", {L"110059"}}};
}

std::string Utf8(const std::wstring& text)
{
    return Utility::ConvertString(text);
}

// Keeps the order and the count of the input, so a result over the boards can be compared position
// by position.
std::vector<std::string> Utf8(const std::vector<std::wstring>& texts)
{
    std::vector<std::string> out;
    for (const std::wstring& text : texts) {
        out.push_back(Utf8(text));
    }
    return out;
}

// Keeps order and duplicates, so both can be asserted on the result. The match is a plain
// substring search: "0000" picks the lines of 600000SH and of 000001SZ alike, and an empty part
// would pick every line.
std::vector<std::string> Containing(const std::vector<std::string>& lines, const std::string& part)
{
    std::vector<std::string> found;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(found), [&](const std::string& line) { return line.find(part) != std::string::npos; });
    return found;
}

// A page over the test code table whose saved list is list, loaded, with recording boards or real ones.
class MainForm {
public:
    // The code table, the relation and the stored list have to be in place before Load, which
    // restores the boards from them. The load is checked with EXPECT because a fatal gtest
    // assertion returns from its function and can't be used in a constructor.
    explicit MainForm(const std::wstring& list = L"", bool pixels = false, bool realBoards = false) : page(pixels, realBoards)
    {
        page.backends.market->SetCodeTable(CodeTable());
        RelateBond();
        MainFormPage::Store(L"SUBSCRIBE_QUOTE_LIST", list);
        // The account that the remote-login dialog names in its text, asserted below as "账号
        // 10086".
        dataservice::GetDataService()->SetSessionStorageItem(L"login-account", L"10086");
        EXPECT_TRUE(page.Load());
    }
    MainFormScript* Script() { return dynamic_cast<MainFormScript*>(page.factory->made); }
    // The lambda writes to a local through a reference, so this counts on OnShown running it
    // before it returns. If it were not run, the result would be the empty string.
    std::wstring Hint(int dialog)
    {
        std::wstring text;
        MainFormScript* script = Script();
        page.harness.OnShown(L"body", [&](Query) { text = MainFormProbe::Hint(*script, dialog); });
        return text;
    }
    std::string Text(const std::wstring& selector) { return page.harness.TextOf(selector); }
    // A selector without a box yields a default Rect and no failure here, so tests that depend on
    // a real box assert its size first.
    Rect Box(const std::wstring& selector) { return page.harness.BoxOf(selector).value_or(Rect()); }
    // A code change from inside board 0, as the code entry and the quick macro send it.
    void CodeChange(const std::wstring& code, const std::wstring& name, const std::wstring& market, const std::wstring& button,
                    const std::wstring& registration = L"false", int board = 0)
    {
        // The message is JSON pasted together without escaping, so no argument may contain a quote
        // or a backslash. The button decides the outcome: "head-serach-btn" adds a board,
        // "head-change-btn" gives the focused board the new code. Flags travel as the strings
        // "true" and "false".
        page.Raise(board, L"/quick-macro/code-change",
                   L"{\"code\":\"" + code + L"\",\"name\":\"" + name + L"\",\"market\":\"" + market + L"\",\"registration\":\"" +
                       registration + L"\",\"search-btn\":\"" + button +
                       L"\",\"is-show-converted\":\"false\",\"isclearboard\":\"true\"}");
    }

    // The code typed into the head menu's search and entered, as a user does, and the frame after it.
    void HeadSearch(const std::wstring& code)
    {
        // A failed click leaves only this helper, not the calling test, which then goes on and
        // fails at its own board count.
        ASSERT_TRUE(page.harness.Click(L".quick-macro-content-center-input"));
        page.harness.Type(code);
        page.harness.KeyDown(L"13");
        page.harness.harness().DrawFrame();
    }

    MainFormPage page;
};

// ---- restore and save

TEST(MainFormRestore, SavedListsRestoreTheirBoardsInOrderAndTheUnloadWritesThemBack)
{
    // The list puts the market before the code, the board's key puts it after: SH600000 becomes
    // 600000SH. An unknown code ends the restore, so SH999999 also costs the valid SZ000001 behind
    // it, and the save then drops both. An empty entry or one too short, such as "S", is merely
    // skipped. The last entry needs no comma when read but gets one when saved.
    const struct {
        const wchar_t* list;
        std::vector<std::string> keys;
        const char* saved;
    } cases[] = {
        {L"SH600000,SZ000001,", {"600000SH", "000001SZ"}, "SH600000,SZ000001,"},
        {L"", {}, ""},
        {L"SH600000,SH999999,SZ000001,", {"600000SH"}, "SH600000,"},
        {L"SH600000,,SZ000001,", {"600000SH", "000001SZ"}, "SH600000,SZ000001,"},
        {L"S,SZ000001", {"000001SZ"}, "SZ000001,"},
    };
    // A fresh form for each row, because the list is read only while the page loads.
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.list));
        MainForm form(c.list);
        EXPECT_EQ(Utf8(form.page.Attrs(L"param-key")), c.keys);
        form.page.Unload();
        EXPECT_EQ(Utf8(MainFormPage::Stored(L"SUBSCRIBE_QUOTE_LIST")), c.saved);
        // The restore logs the stored text as it was, even the entries it passes over, while the
        // save logs the text rebuilt from the boards. For SH600000,SH999999,SZ000001, the two
        // lines therefore differ.
        EXPECT_THAT(Containing(form.page.log.Find("MainFormScript::RestoreBoards"), "自动订阅行情数据:" + Utf8(c.list)), SizeIs(1));
        EXPECT_THAT(Containing(form.page.log.Find("MainFormScript::SaveBoards"), std::string("保存订阅行情标的代码:") + c.saved),
                    SizeIs(1));
    }
}

TEST(MainFormRestore, ARestoredBoardTakesTheCodeTablesEntryAndStaysUnfocused)
{
    MainForm form(L"SH600000,SZ000001,");
    // Only the first code was put into the table as registered, and that flag comes back as
    // param-remarks.
    EXPECT_THAT(Utf8(form.page.Attrs(L"param-remarks")), ElementsAre("true", "false"));
    EXPECT_THAT(Utf8(form.page.Attrs(L"param-name")), ElementsAre("浦发银行", "平安银行"));
    EXPECT_THAT(Utf8(form.page.Attrs(L"focus-symbol")), ElementsAre("false", "false"));
    const std::vector<std::string> journal = form.page.Journaled();
    // The boards come after the template's focus step: each board's own step, which ends with its
    // relation, leaves it unfocused.
    EXPECT_THAT(Containing(journal, "focus-symbol="), ElementsAre(" focus-symbol=false", " focus-symbol=false"));
    // 600000 has a bond in the relation and 000001 has none, hence true and then false.
    EXPECT_THAT(Containing(journal, " call "),
                ElementsAre("600000SH call /is-show-converted(true)", "000001SZ call /is-show-converted(false)"));
    EXPECT_THAT(form.page.backends.market->Log().TextsOf("AddSearchHistory"),
                ElementsAre("AddSearchHistory(600000, 浦发银行, SH, true, false)", "AddSearchHistory(000001, 平安银行, SZ, false, false)"));
}

TEST(MainFormRestore, TheUnloadWritesShortKeysWholeAndFlushesInsideTheGuard)
{
    MainForm form(L"SH600000,");
    // Only the key is cut to four characters, without any market in it. The saved entry still
    // starts with SH, so the market is not taken from this key, and all four characters are kept.
    form.page.SetAttr(0, L"param-key", L"6000");
    form.page.Unload();
    EXPECT_EQ(Utf8(MainFormPage::Stored(L"SUBSCRIBE_QUOTE_LIST")), "SH6000,");
    // The file at rest is the encrypted one, and it holds the list.
    const std::filesystem::path plain = form.page.program.Resources() / "local-storage";
    // This has to be looked at before the guard below exists: while the guard lives, the readable
    // file stands at this very path.
    EXPECT_FALSE(std::filesystem::exists(plain));
    // Declared before the stream on purpose of order: locals are destroyed in reverse, so the
    // stream closes the file before the guard ends.
    const FileEncrypter guard("local-storage");
    std::ifstream file(plain, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The literal is split because "\0" directly followed by a digit would be read as one longer
    // octal escape. The length is given because the text holds zero bytes and would otherwise end
    // at the first. It is 14: the seven characters of SH6000, at two bytes each.
    const std::string wanted("S\0H\0" "6\0" "0\0" "0\0" "0\0" ",\0", 14);
    EXPECT_NE(bytes.find(wanted), std::string::npos);
}

// Whether the local storage's file at rest holds the list of boards, in its UTF-16LE bytes.
bool AtRest(const MainFormPage& page, const std::string& list)
{
    // The guard makes the readable file available for this scope only, and must come before the
    // stream that opens it. Once it is gone the plain file is gone too, which the caller asserts
    // after its last step.
    const FileEncrypter guard("local-storage");
    std::ifstream file(page.program.Resources() / "local-storage", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string wide;
    // Appending a zero byte gives UTF-16LE for ASCII characters only, which is enough for market
    // letters, digits and commas: "S" becomes the bytes 0x53 0x00.
    for (const char unit : list) {
        wide += std::string{unit, '\0'};
    }
    // Finds the list anywhere in the file, so a longer list that merely begins with it would match
    // as well. The exact comparison is the one with Stored that stands beside the call.
    return bytes.find(wide) != std::string::npos;
}

// Every board that comes, goes or takes another code writes the list to the file at rest at once, as
// the unload does, so that a killed program keeps it.
TEST(MainFormRestore, EveryBoardAddedClosedOrChangedWritesTheListToTheFileAtOnce)
{
    // One form serves all the steps, so each expected list builds on the one before, and
    // reordering the steps would break them.
    MainForm form(L"SH600000,SZ000001,");
    const struct {
        const char* step;
        std::function<void()> change;
        const char* saved;
    } steps[] = {
        {"a head search adds a board", [&] { form.CodeChange(L"600001", L"沪股1", L"SH", L"head-serach-btn"); },
         "SH600000,SZ000001,SH600001,"},
        {"the focused board takes another code",
         [&] {
             // The change button acts on the focused board, so board 1 gets the focus first.
             // SZ000001 is then replaced where it stands, and the list keeps its order instead of
             // growing at the end.
             form.page.SetAttr(1, L"focus-symbol", L"true");
             form.CodeChange(L"600002", L"沪股2", L"SH", L"head-change-btn");
         },
         "SH600000,SH600002,SH600001,"},
        {"a board closes", [&] { form.page.ClickAt(form.page.BoardPart(1, L".close")); }, "SH600000,SH600001,"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        // No unload happens between the change and the two reads, so the list can only have come
        // from the change itself.
        step.change();
        EXPECT_EQ(Utf8(MainFormPage::Stored(L"SUBSCRIBE_QUOTE_LIST")), step.saved);
        EXPECT_TRUE(AtRest(form.page, step.saved));
    }
    EXPECT_FALSE(std::filesystem::exists(form.page.program.Resources() / "local-storage"));
}

// ---- the host's calls

TEST(MainFormHost, TheMaximiseGlyphFollowsTheWindowState)
{
    MainForm form;
    EXPECT_EQ(form.Text(L".max"), "\ue626");
    // The rows run in order on one form. A "move" is expected to bring back the normal glyph,
    // which shows something only because the row before it maximised. The rows also cover both
    // call names, the empty one and /mfc-call/window-show.
    const struct {
        const wchar_t* name;
        const wchar_t* param;
        const char* glyph;
    } cases[] = {{L"", L"show-max", "\ue676"}, {L"", L"show-normal", "\ue626"}, {L"", L"show-max", "\ue676"},
                 {L"/mfc-call/window-show", L"move", "\ue626"}, {L"", L"show-max", "\ue676"}, {L"", L"move", "\ue626"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.param));
        form.page.CallScript(c.name, c.param);
        EXPECT_EQ(form.Text(L".max"), c.glyph);
    }
    // The host already knows its own state, so none of these calls may send a command back to it.
    EXPECT_THAT(form.page.HostCalls(), IsEmpty());
}

TEST(MainFormHost, EachWindowChangeLaysTheBoardsRoomOutFromTheHeightsOfThatMoment)
{
    MainForm form;
    for (const int height : {720, 600}) {
        SCOPED_TRACE(height);
        // The new size is drawn before the host's call, because the script measures the heights at
        // the moment of that call.
        form.page.harness.window().Resize(1280, static_cast<float>(height));
        form.page.harness.harness().DrawFrame();
        // The expected room is taken from the page itself: the frame's height less the title bar
        // and the bottom bar, both of which keep their places around the boards.
        const float room = form.Box(L".main-frame").GetHeight() - form.Box(L".menu-top").GetHeight() - form.Box(L".bottom").GetHeight();
        form.page.CallScript(L"", L"window-change");
        // Both the style value and the laid-out height are checked, since a flex basis can be set
        // and still be shrunk or stretched by the layout.
        Variant basis;
        form.page.harness.OnShown(L".main-content-container", [&](Query container) {
            basis = container.Css(cssom::CssPropertyName::FlexBasis);
        });
        EXPECT_EQ(basis, Variant(cssom::Length(room, cssom::Unit::Pixels)));
        EXPECT_FLOAT_EQ(form.Box(L".main-content-container").GetHeight(), room);
        // The bottom bar ends exactly at the window's lower edge, so the boards neither push it
        // out nor leave a gap under it.
        EXPECT_FLOAT_EQ(form.Box(L".bottom").bottom, static_cast<float>(height));
    }
}

TEST(MainFormHost, ASizeReportReopensTheOpenRemoteLoginDialogAtTheNewCentre)
{
    MainForm form;
    form.page.backends.login->FireLoginMsg(19, L"");
    // The login message takes effect on the page while the harness runs its pending work; without
    // this no dialog would be open for the size report to move.
    form.page.harness.RunUntilIdle();
    form.page.CallScript(L"/mfc-call/window-show", L"{\"cx\":1280,\"cy\":720}");
    // The position centres the dialog of 460 by 142 in the reported window: (1280 - 460) / 2 = 410
    // and (720 - 142) / 2 = 289. With both sizes 0 the same sum gives -230 and -71 below.
    EXPECT_THAT(form.page.log.Find("cx = 1280 cy = 720 pos_x = 410 pos_y = 289"), SizeIs(1));
    EXPECT_THAT(form.page.log.Find("[RemoteLogin-msgBox](Offset) m_fLeft = "), SizeIs(1));
    // Text that is no JSON reads both sizes as 0.
    form.page.CallScript(L"/mfc-call/window-show", L"oops");
    EXPECT_THAT(form.page.log.Find("cx = 0 cy = 0 pos_x = -230 pos_y = -71"), SizeIs(1));
    // The dialog stays open with its width even after the unreadable report, whose position lies
    // outside the window.
    EXPECT_EQ(form.page.harness.BoxOf(L".setting-confirm-dialog")->GetWidth(), 460);
}

// ---- set-up

TEST(MainFormSetUp, TheCachedDialogsGetTheirHintsAndTheTitleBarTheVersion)
{
    MainForm form;
    EXPECT_EQ(Utf8(form.Hint(0)), " 下载完成， 开始强制升级。");
    EXPECT_EQ(Utf8(form.Hint(1)), " 下载完成，是否开始升级？");
    EXPECT_EQ(Utf8(form.Hint(2)), " 交易已跨日，请重新登录。");
    EXPECT_EQ(form.Text(L".frame-version"), std::string("行情查看器V") + VARSELEX_VERSION);
    // The dialogs and the add-board frame are out of the page, the quick macro hidden in it.
    for (const wchar_t* cached : {L".setting-confirm-dialog", L".setting-confirm-dialog6", L".update-version-main-dialog1",
                                  L".update-version-main-dialog2", L".update-version-download-dialog",
                                  L".update-download-success-dialog", L".update-download-fail-dialog",
                                  L".setting-confirm-dialog3", L".setting-confirm-dialog4"}) {
        // A part taken out of the page has no box at all, yet the hints above could still be read
        // through the script's own handles.
        EXPECT_FALSE(form.page.harness.BoxOf(cached)) << Utf8(cached);
    }
    // These two are still in the page but not displayed, so they are looked up as elements and
    // asked for their display state.
    form.page.harness.OnShown(L"quick-macro", [](Query macro) { EXPECT_TRUE(macro.IsDisplayNone()); });
    form.page.harness.OnShown(L".market-quotation-board-add-frame", [](Query frame) { EXPECT_TRUE(frame.IsDisplayNone()); });
}

TEST(MainFormSetUp, AMissingConfigurationOrVersionLeavesTheVersionEmpty)
{
    // The empty string stands for no file at all; the other two are valid JSON without a version
    // and text that can't be parsed. All three have to end alike: the page loads, the version is
    // empty and one line is logged.
    for (const char* config : {"", "{\"Servers\":[]}", "{ not json"}) {
        SCOPED_TRACE(config);
        MainFormPage page;
        const std::filesystem::path folder = page.program.Resources() / "config";
        // The script's configuration is the encrypted file, so removing this one is what makes the
        // first case a missing file.
        std::filesystem::remove(folder / "configen.json");
        if (*config != '\0') {
            // The unnamed stream is closed at the end of this statement, so its text is on disk
            // before the encryption reads the file.
            std::ofstream(folder / "config.json") << config;
            FileEncryptHelper::GetInstance()->EncryptFile((folder / "config.json").string(), (folder / "configen.json").string());
        }
        ASSERT_TRUE(page.Load());
        EXPECT_EQ(page.harness.TextOf(L".frame-version"), "");
        EXPECT_THAT(page.log.Find("版本号配置文件不存在!"), SizeIs(1));
    }
}

// The program's data service always serves a login backend; one without it loses only the remote-login
// notice.
TEST(MainFormSetUp, WithoutALoginBackendTheLoginHandlerIsLeftOutAndLogged)
{
    // Hands out the market backend for that backend's own address and null for any other. Nothing
    // is overridden for a login backend, so that request gets the base class's answer.
    struct MarketOnly : dataservice::BackendFactory {
        explicit MarketOnly(std::shared_ptr<FakeMarketBackend> market) : market(std::move(market)) {}
        std::shared_ptr<dataservice::MarketBackend> CreateMarketBackend(const std::wstring& uri, const std::wstring&) override
        {
            return uri == market->GetUri() ? market : nullptr;
        }
        // The same object as the page's fake, so an event fired on page.backends.market below
        // arrives through this factory's service.
        std::shared_ptr<FakeMarketBackend> market;
    };
    // The MainForm helper can't be used here, because it loads the page in its constructor, before
    // the factory could be exchanged.
    MainFormPage page;
    // The shutdown has to come before the registration, which then goes to the service that the
    // page loads with.
    dataservice::ShutdownLibrary();
    dataservice::GetDataService()->RegisterBackendFactory(std::make_shared<MarketOnly>(page.backends.market));
    page.backends.market->SetCodeTable(CodeTable());
    MainFormPage::Store(L"SUBSCRIBE_QUOTE_LIST", L"SH600000,");
    ASSERT_TRUE(page.Load());
    EXPECT_THAT(Containing(page.log.Find("MainFormScript::RegisterBackendHandlers"), "ptrDornLoginBackEnd is empty!"), SizeIs(1));
    EXPECT_THAT(Utf8(page.Attrs(L"param-key")), ElementsAre("600000SH"));
    // A hint for this event shows that leaving out the login handler did not stop the market
    // handler from being registered.
    page.backends.market->FireConnect(101, 1, 1, "沪市切换");
    page.harness.RunUntilIdle();
    EXPECT_THAT(page.Hints(), ElementsAre("重要提示：|沪市切换|1"));
}

// ---- market and login events

TEST(MainFormEvents, TwoRemoteLoginsOpenOneDialogAndNotifyTheBackendTwice)
{
    MainForm form;
    // The page runs until idle after each message, so the second one arrives while the first
    // dialog is already open.
    for (int n = 0; n < 2; ++n) {
        form.page.backends.login->FireLoginMsg(19, L"");
        form.page.harness.RunUntilIdle();
    }
    // A message with another code follows, and the counts below stay at two: it is neither logged
    // as a remote login nor passed on to the market backend.
    form.page.backends.login->FireLoginMsg(18, L"");
    form.page.harness.RunUntilIdle();
    form.page.harness.harness().DrawFrame();
    int dialogs = 0;
    form.page.harness.OnShown(L".setting-confirm-dialog", [&](Query found) { dialogs = found.GetLength(); });
    EXPECT_EQ(dialogs, 1);
    const Rect box = form.Box(L".tessel-ui-message-box");
    EXPECT_FLOAT_EQ(box.GetWidth(), 460);
    EXPECT_FLOAT_EQ(box.GetHeight(), 142);
    EXPECT_EQ(form.Text(L".setting-confirm-dialog-hint"), "账号 10086 发生异地登录，本机切换为Level-1行情展示。");
    EXPECT_THAT(form.page.log.Find("Open RemoteLogin Tips!!"), SizeIs(2));
    EXPECT_THAT(form.page.backends.market->Log().CallsOf("NotifyRemoteLogin"), SizeIs(2));

    // Its confirm button closes it; the next remote login opens it again.
    ASSERT_TRUE(form.page.harness.Click(L".setting-confirm-dialog-confirm-button"));
    EXPECT_FALSE(form.page.harness.BoxOf(L".setting-confirm-dialog"));
    form.page.backends.login->FireLoginMsg(19, L"");
    form.page.harness.RunUntilIdle();
    form.page.harness.harness().DrawFrame();
    EXPECT_TRUE(form.page.harness.BoxOf(L".setting-confirm-dialog"));
}

TEST(MainFormEvents, LevelSwitchesHintAndClearTheirMarketUnlessHintsAreOff)
{
    // Status 101 and 102 are switches, and market 1 clears SH, market 2 clears SZ. An empty
    // setting counts as hints on. With "false" both the hint and the clearing are left out, but
    // the message is still logged. Market 0 and status 103 do nothing, not even a log line.
    const struct {
        int status;
        int market;
        const wchar_t* tips;
        std::vector<std::string> hints;
        std::vector<std::string> clears;
    } cases[] = {
        {101, 1, L"", {"重要提示：|沪市切换|1"}, {"/quotation-board/clear-quote SH"}},
        {102, 2, L"true", {"重要提示：|沪市切换|1"}, {"/quotation-board/clear-quote SZ"}},
        {102, 2, L"false", {}, {}},
        {101, 0, L"", {}, {}},
        {103, 1, L"", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status * 10 + c.market);
        MainForm form;
        // Stored after the page has loaded, so the rows hold only if the script reads the setting
        // when the event comes.
        MainFormPage::Store(L"DisplaySet_Is_Show_Tips", c.tips);
        // Drops what the load broadcast, so that only the event's own broadcasts are compared.
        form.page.Broadcasts();
        form.page.backends.market->FireConnect(c.status, c.market, 1, "沪市切换");
        form.page.harness.RunUntilIdle();
        EXPECT_EQ(form.page.Hints(), c.hints);
        EXPECT_EQ(Containing(form.page.Broadcasts(), "clear-quote"), c.clears);
        EXPECT_THAT(form.page.log.Find("沪市切换"), SizeIs(c.market == 0 || c.status == 103 ? 0 : 1));
    }
}

// The market-data client's reports of a site lost and back reach the log with their codes and nothing
// else: no hint, no broadcast.
TEST(MainFormEvents, TheFeedsLossAndReturnAreLoggedAndChangeNothingOnThePage)
{
    MainForm form;
    form.page.Broadcasts();
    const struct {
        int status;
        std::string message;
    } reports[] = {{3, "行情站点SH_L2与127.0.0.1:7001的连接已断开，正在重连"}, {4, "行情站点SH_L2已重新连接127.0.0.1:7001"}};
    for (const auto& report : reports) {
        SCOPED_TRACE(report.status);
        form.page.backends.market->FireConnect(report.status, 0, 0, report.message);
        form.page.harness.RunUntilIdle();
        const std::vector<std::string> lines =
            form.page.log.Find("> - " + report.message + "(nError = " + std::to_string(report.status) + ")");
        // Has to be fatal, since front() on an empty vector below would be undefined.
        ASSERT_THAT(lines, SizeIs(1));
        EXPECT_THAT(lines.front(), HasSubstr("<info>"));
        EXPECT_THAT(lines.front(), HasSubstr("MainFormScript::OnConnectEvent"));
    }
    EXPECT_THAT(form.page.Hints(), IsEmpty());
    EXPECT_THAT(form.page.Broadcasts(), IsEmpty());
}

// The bond list comes from the loopback bond peer; a board whose name the code table changed is renamed.
TEST(MainFormEvents, ATradeDateChangeReloadsTheBondsRefreshesTheBoardsAndThenBroadcasts)
{
    // Without boards there is nothing to refresh, yet the bonds are still loaded and the broadcast
    // still goes out.
    for (const bool boards : {true, false}) {
        SCOPED_TRACE(boards);
        MainForm form(boards ? L"SH600000,SZ000001," : L"");
        // The peer has to live through the event, because the bonds are fetched from its address
        // while the page runs.
        BondListPeer peer({});
        BondTable::SetServiceHost(peer.Address());
        std::vector<dataservice::CodeTableItem> table = CodeTable();
        table.front() = MakeCodeTableItem("600000", L"浦发新名", "SH", true);
        // The renamed table is set after the load, so the board still carries the old name when
        // the event arrives.
        form.page.backends.market->SetCodeTable(table);
        form.page.Journaled();
        form.page.Broadcasts();
        form.page.backends.market->FireConnect(200, 1, 20261218);
        form.page.harness.RunUntilIdle();
        EXPECT_FALSE(BondTable::Empty());
        EXPECT_TRUE(std::filesystem::exists(form.page.program.Resources() / "config" / "BondsInfo"));
        EXPECT_THAT(form.page.backends.market->Log().CallsOf("GetBondsInfo"), SizeIs(1));
        EXPECT_THAT(Containing(form.page.Broadcasts(), "trade-date-change"), ElementsAre("/BottomMenu/trade-date-change true"));
        if (boards) {
            // The part "0000" occurs in both keys and so keeps the lines of both boards. Only
            // 600000 changed its name and gets the two renaming lines; 000001 gets just its
            // relation. The first board's relation is left open, as its value depends on the list
            // that the peer serves.
            EXPECT_THAT(Containing(form.page.Journaled(), "0000"),
                        ElementsAre("600000SH param-name=浦发新名", "600000SH call /change-stock-name(浦发新名)",
                                    StartsWith("600000SH call /is-show-converted("),
                                    "000001SZ call /is-show-converted(false)"));
        }
        // The table is static: left filled, it would satisfy the Empty check of the next round
        // without any new load.
        BondTable::Clear();
    }
}

TEST(MainFormEvents, ATradeDateChangeStopsAtABoardTheCodeTableNoLongerKnows)
{
    MainForm form(L"SH600000,SZ000001,");
    BondListPeer peer({});
    BondTable::SetServiceHost(peer.Address());
    // The unknown key sits on the first board, so the refresh ends before the second board is
    // reached, and the closing broadcast is never sent.
    form.page.SetAttr(0, L"param-key", L"999999SH");
    form.page.Journaled();
    form.page.Broadcasts();
    form.page.backends.market->FireConnect(200, 2, 20261218);
    form.page.harness.RunUntilIdle();
    EXPECT_THAT(Containing(form.page.Journaled(), " call "), IsEmpty());
    EXPECT_THAT(Containing(form.page.Broadcasts(), "trade-date-change"), IsEmpty());
    BondTable::Clear();
}

// A session that began without a bond list fetches it again until it comes; then the boards relate to
// their bonds, and the market backend reads the list too.
TEST(MainFormEvents, ABondListThatCouldNotBeHadAtTheStartIsFetchedAgainAndLoadedWhenItComes)
{
    // The period is shared by the process. It is shortened so that several attempts fit into the
    // wait, and set back to a minute at the end.
    BondListRetry::SetPeriod(std::chrono::milliseconds(20));
    BondTable::Clear();
    // The peer is a temporary that is gone when this statement ends, which leaves an address where
    // nobody answers and makes the fetches fail.
    BondTable::SetServiceHost(BondListPeer({}).Address());
    ::testing::internal::CaptureStderr();
    MainForm form(L"SH600000,SZ000001,");
    // Drops the relation that the fixture filled in. Otherwise the boards could relate to the bond
    // without the fetched list, and the wait below would prove nothing.
    BondInformation::GetInstance()->Clear();
    form.page.Journaled();
    // Runs the page's pending work before each look at the condition, so that what the retry hands
    // to the page is handled during the wait.
    const auto waitFor = [&](const std::function<bool()>& condition) {
        return WaitFor([&] {
            form.page.harness.RunUntilIdle();
            return condition();
        });
    };
    EXPECT_TRUE(waitFor([&] { return !form.page.log.Find("curl_easy_perform() failed").empty(); }));
    // Failed attempts must not make the market backend read a list that isn't there.
    EXPECT_THAT(form.page.backends.market->Log().CallsOf("GetBondsInfo"), IsEmpty());

    BondListPeer::Options options;
    // One bond, related to 600000, which accounts for the counts of 1 below and for the board's
    // change to true.
    options.body = R"([{"bondCode":"110059","secCode":"600000","conversionPrice":"6","market":"上交所"}])";
    BondListPeer peer(options);
    BondTable::SetServiceHost(peer.Address());
    EXPECT_TRUE(waitFor([&] {
        // Each look empties the journal, so the expected line is seen by exactly the look that
        // takes it, and it can't be asserted again afterwards.
        return !Containing(form.page.Journaled(), "600000SH call /is-show-converted(true)").empty();
    }));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(BondInformation::GetInstance()->GetRelatedCode(L"600000"), L"110059");
    EXPECT_EQ(BondInformation::GetInstance()->m_Items.size(), 1u);
    EXPECT_THAT(form.page.backends.market->Log().CallsOf("GetBondsInfo"), SizeIs(1));
    EXPECT_THAT(form.page.log.Find("The bond list arrived: 1 bonds."), SizeIs(1));
    // The peer is new, so the one request is the successful one: with the list in hand, no further
    // fetch was made.
    EXPECT_EQ(peer.Requests(), 1);
    BondTable::Clear();
    BondListRetry::SetPeriod(std::chrono::minutes(1));
}

// ---- boards

TEST(MainFormBoards, AHeadSearchAddsBoardsUpToSixAndThenHints)
{
    // Starts one short of the limit, so the first search fills the sixth place and the second one
    // is refused.
    MainForm form(L"SH600001,SH600002,SH600003,SH600004,SH600005,");
    form.page.Broadcasts();
    form.CodeChange(L"600006", L"沪股6", L"SH", L"head-serach-btn", L"true");
    ASSERT_EQ(form.page.BoardCount(), 6);
    EXPECT_THAT(Utf8(form.page.Attrs(L"index")), ElementsAre("0", "1", "2", "3", "4", "5"));
    EXPECT_EQ(Utf8(form.page.Attr(5, L"param-key")), "600006SH");
    EXPECT_EQ(Utf8(form.page.Attr(5, L"focus-symbol")), "true");
    EXPECT_EQ(Utf8(form.page.Attr(5, L"param-remarks")), "true");
    // The broadcast joins market, code, a digit for the registration and the name. The digit is 1
    // here because the search was sent with "true"; the code-change test sends "false" and expects
    // 0.
    EXPECT_THAT(Containing(form.page.Broadcasts(), "/add-my-subscrible-item"), ElementsAre("/add-my-subscrible-item SH6000061沪股6"));
    EXPECT_THAT(form.page.Hints(), IsEmpty());

    // The refused code leaves only a hint: no seventh board, and no broadcast that would announce
    // it as subscribed.
    form.CodeChange(L"600007", L"沪股7", L"SH", L"head-serach-btn");
    EXPECT_EQ(form.page.BoardCount(), 6);
    EXPECT_THAT(form.page.Hints(), ElementsAre("提示：|当前已达到最大订阅数!|4"));
    EXPECT_THAT(Containing(form.page.Broadcasts(), "/add-my-subscrible-item"), IsEmpty());
}

TEST(MainFormBoards, ACodeChangeSwitchesTheFocusedBoardAndBroadcastsTheOldAndNewCodes)
{
    MainForm form(L"SH600000,SZ000001,");
    // The change goes to the focused board although CodeChange raises its message from board 0.
    form.page.SetAttr(1, L"focus-symbol", L"true");
    form.page.Journaled();
    form.page.Broadcasts();
    form.CodeChange(L"600001", L"沪股1", L"SH", L"head-change-btn");
    EXPECT_THAT(Utf8(form.page.Attrs(L"param-key")), ElementsAre("600000SH", "600001SH"));
    EXPECT_EQ(Utf8(form.page.Attr(1, L"param-name")), "沪股1");
    // The old code stands before the bar and the new one after it, followed by the 0 for not
    // registered and the name.
    EXPECT_THAT(Containing(form.page.Broadcasts(), "/send-change-stock-code"),
                ElementsAre("/send-change-stock-code SZ000001|SH6000010沪股1"));
    // The lines already carry the new key, so the board has its new code before it is told to
    // clear, and it clears before it takes its relation.
    EXPECT_THAT(Containing(form.page.Journaled(), " call "),
                ElementsAre("600001SH call /send-clear-board(true)", "600001SH call /is-show-converted(false)"));
    // Contains and not ElementsAre, because the restore has put its own two entries into the same
    // log.
    EXPECT_THAT(form.page.backends.market->Log().TextsOf("AddSearchHistory"), Contains("AddSearchHistory(600001, 沪股1, SH, false, false)"));
}

TEST(MainFormBoards, ClosingABoardRenumbersTheRestAndACloseOutsideOnlyUnfocuses)
{
    MainForm form(L"SH600000,SZ000001,SH600001,");
    // The focus is on a board other than the one closed, to show that closing any board takes the
    // focus from the rest and selects the add button.
    form.page.SetAttr(2, L"focus-symbol", L"true");
    form.page.Broadcasts();
    form.page.ClickAt(form.page.BoardPart(1, L".close"));
    EXPECT_THAT(Utf8(form.page.Attrs(L"param-key")), ElementsAre("600000SH", "600001SH"));
    EXPECT_THAT(Utf8(form.page.Attrs(L"index")), ElementsAre("0", "1"));
    EXPECT_THAT(Utf8(form.page.Attrs(L"focus-symbol")), ElementsAre("false", "false"));
    EXPECT_TRUE(form.page.AddButtonSelected());
    // The text is the market followed by the board's whole key, so the market appears twice around
    // the code.
    EXPECT_THAT(Containing(form.page.Broadcasts(), "/send-delete-stock-code"), ElementsAre("/send-delete-stock-code SZ000001SZ"));

    // The window's close button: nothing leaves, every board loses the focus.
    form.page.SetAttr(0, L"focus-symbol", L"true");
    form.page.HostCalls();
    ASSERT_TRUE(form.page.harness.Click(L".close"));
    EXPECT_EQ(form.page.BoardCount(), 2);
    EXPECT_THAT(Utf8(form.page.Attrs(L"focus-symbol")), ElementsAre("false", "false"));
    EXPECT_TRUE(form.page.AddButtonSelected());
    EXPECT_THAT(Containing(form.page.Broadcasts(), "/send-delete-stock-code"), IsEmpty());
    EXPECT_THAT(form.page.HostCalls(), Contains("|close"));
}

// The real board's head holds the close glyph: a click on it removes the board, whose code then leaves
// the saved list.
TEST(MainFormBoards, TheCloseGlyphInARealBoardsHeadClosesIt)
{
    MainForm form(L"SH600000,SZ000001,SH600001,", false, true);
    MainFormPage& page = form.page;
    ASSERT_EQ(page.BoardCount(), 3);
    const Rect close = page.BoardPart(1, L".close");
    const Rect head = page.BoardPart(1, L".market-quotation-panel-head");
    const Rect help = page.BoardPart(1, L"#help");
    // An empty box could lie inside the head and pass the comparisons below, so the glyph must
    // have a width first.
    ASSERT_GT(close.GetWidth(), 0);
    // The glyph lies to the right of the help mark and wholly within the head, where a user can
    // reach it.
    EXPECT_GE(close.left, help.right);
    EXPECT_LE(close.right, head.right);
    EXPECT_GE(close.top, head.top);
    EXPECT_LE(close.bottom, head.bottom);
    page.Broadcasts();
    page.ClickAt(close);
    EXPECT_THAT(Utf8(page.Attrs(L"param-key")), ElementsAre("600000SH", "600001SH"));
    EXPECT_THAT(Utf8(page.Attrs(L"index")), ElementsAre("0", "1"));
    EXPECT_THAT(Containing(page.Broadcasts(), "/send-delete-stock-code"), ElementsAre("/send-delete-stock-code SZ000001SZ"));
    page.Unload();
    EXPECT_EQ(Utf8(MainFormPage::Stored(L"SUBSCRIBE_QUOTE_LIST")), "SH600000,SH600001,");
}

// Real boards keep their 480 px side by side: a head search that adds the sixth scrolls the list so that
// the new board shows whole at its right end, the wheel moves it by 420 at a time, and a code entered
// that another board shows scrolls to that board.
TEST(MainFormBoards, RealBoardsScrollTheListToTheNewBoardAndByTheWheel)
{
    MainForm form(L"SH600001,SH600002,SH600003,SH600004,SH600005,", false, true);
    MainFormPage& page = form.page;
    ASSERT_EQ(page.BoardCount(), 5);
    form.HeadSearch(L"600006");
    ASSERT_EQ(page.BoardCount(), 6);
    const Rect list = page.harness.BoxOf(L".quotation-list").value_or(Rect());
    std::vector<Rect> boards;
    for (int board = 0; board < 6; ++board) {
        boards.push_back(page.BoardPart(board, L".market-quotation-panel-frame"));
        EXPECT_FLOAT_EQ(boards.back().GetWidth(), 480) << board;
    }
    // The end of the list: six boards of 480 make 2880, less the width that is visible. The sixth
    // board's right edge then meets the list's.
    EXPECT_FLOAT_EQ(page.ListScroll(), 6 * 480 - list.GetWidth());
    EXPECT_FLOAT_EQ(page.BoardPart(5, L".market-quotation-panel-frame").right, list.right);
    // The pointer has to be over the list for the wheel to reach it, hence the 100 pixels inward
    // from its corner.
    page.harness.Wheel(list.left + 100, list.top + 100, -120);
    EXPECT_FLOAT_EQ(page.ListScroll(), 6 * 480 - list.GetWidth() - 420);
    page.harness.Wheel(list.left + 100, list.top + 100, 120);
    EXPECT_FLOAT_EQ(page.ListScroll(), 6 * 480 - list.GetWidth());

    // A code that the first board shows, entered in the sixth board, scrolls back to the first.
    page.ClickAt(page.BoardPart(5, L".quick-macro-content-center-input1"));
    page.harness.Type(L"600001");
    page.harness.KeyDown(L"13");
    page.harness.harness().DrawFrame();
    // A code already shown adds no board; the list only scrolls to the one that has it.
    EXPECT_EQ(page.BoardCount(), 6);
    EXPECT_FLOAT_EQ(page.ListScroll(), 0);
    EXPECT_FLOAT_EQ(page.BoardPart(0, L".market-quotation-panel-frame").left, list.left);
}

// A stock with a bond, searched with four boards shown, brings both as the fifth and sixth boards: the
// list scrolls to its end, where the second of them shows whole.
TEST(MainFormBoards, AStockAndItsBondAddedLastScrollTheListToTheEnd)
{
    MainForm form(L"SH600001,SH600002,SH600003,SH600004,", false, true);
    MainFormPage& page = form.page;
    ASSERT_EQ(page.BoardCount(), 4);
    // 600000 is the one stock with a bond in the fixture's relation, so a single search takes the
    // count from four to six.
    form.HeadSearch(L"600000");
    ASSERT_EQ(page.BoardCount(), 6);
    EXPECT_THAT(Utf8(page.Attrs(L"param-key")), Contains("110059SH"));
    const Rect list = page.harness.BoxOf(L".quotation-list").value_or(Rect());
    EXPECT_FLOAT_EQ(page.ListScroll(), 6 * 480 - list.GetWidth());
    EXPECT_FLOAT_EQ(page.BoardPart(5, L".market-quotation-panel-frame").right, list.right);
}

TEST(MainFormBoards, ALastPriceReachesEveryBoardOfItsCode)
{
    MainForm form(L"SH600000,SZ600000,SZ000001,");
    // Raised from a board of another code. The price goes by the code alone, so both boards of
    // 600000 take it, in SH and in SZ.
    form.page.Raise(2, L"/main-form/last-price", L"{\"last-price\":\"10.52\",\"code\":\"600000\"}");
    EXPECT_THAT(Utf8(form.page.Attrs(L"last-price")), ElementsAre("10.52", "10.52", ""));
    // An empty price for 000001 leaves its board without one and does not disturb the price the
    // other two have.
    form.page.Raise(2, L"/main-form/last-price", L"{\"last-price\":\"\",\"code\":\"000001\"}");
    EXPECT_THAT(Utf8(form.page.Attrs(L"last-price")), ElementsAre("10.52", "10.52", ""));
}

// The board comes from the head menu's search, typed and entered as a user does: the list scrolls to
// its end, where the new board shows whole.
TEST(MainFormBoards, AddingScrollsTheListToItsEndAndTheWheelBy420)
{
    MainForm form(L"SH600000,");
    const float room = form.Box(L".main-content").GetWidth();
    const float widths = form.Box(L"market-quotation-board").GetWidth();
    // The scroll sums below are built on this width, so a different one ends the test here.
    ASSERT_FLOAT_EQ(widths, RecordingBoard::kWidth);
    ASSERT_TRUE(form.page.harness.Click(L".quick-macro-content-center-input"));
    form.page.harness.Type(L"600001");
    form.page.harness.KeyDown(L"13");
    ASSERT_EQ(form.page.BoardCount(), 2);
    EXPECT_EQ(Utf8(form.page.Attr(1, L"param-key")), "600001SH");
    // What two boards take beyond the visible room. It has to be at least 420 for the wheel step
    // below to show in full, as the scroll can't go under 0.
    const float added = 2 * widths - room;
    EXPECT_FLOAT_EQ(form.page.ListScroll(), added);
    const Rect list = form.Box(L".quotation-list");
    form.page.harness.Wheel(list.left + 100, list.top + 100, -120);
    EXPECT_FLOAT_EQ(form.page.ListScroll(), added - 420);
    form.page.harness.Wheel(list.left + 100, list.top + 100, 120);
    EXPECT_FLOAT_EQ(form.page.ListScroll(), added);
    // A close scrolls back by the closed board's width, as far as the list goes.
    const Rect close = form.page.BoardPart(1, L".close");
    // Five pixels inside the glyph, clicked by position, since the selector alone would also match
    // the window's own close button.
    form.page.harness.Click(close.left + 5, close.top + 5);
    EXPECT_EQ(form.page.BoardCount(), 1);
    EXPECT_FLOAT_EQ(form.page.ListScroll(), 0);
}

TEST(MainFormBoards, TheWindowsKeyWithAnArrowSnapsTheWindow)
{
    MainForm form(L"SH600000,");
    form.page.HostCalls();
    // Without the modifier the left and right arrows, codes 37 and 39, belong to the page and must
    // not move the window.
    form.page.harness.KeyUp(L"37");
    form.page.harness.KeyUp(L"39");
    EXPECT_THAT(form.page.HostCalls(), IsEmpty());
    KeyModifiers meta;
    meta.meta = true;
    form.page.harness.KeyUp(L"37", meta);
    form.page.harness.KeyUp(L"39", meta);
    // The down arrow with the same modifier has no command, so only the first two keys appear in
    // the result.
    form.page.harness.KeyUp(L"40", meta);
    EXPECT_THAT(form.page.HostCalls(), ElementsAre("|press-win-left-key", "|press-win-right-key"));
}

// ---- the title bar

TEST(MainFormTitleBar, ADragStartsBeyondThreePixelsFromAPressInADragArea)
{
    MainForm form;
    for (const wchar_t* area : {L".move-response-area", L".move-response-area-left", L".menu-top-icon"}) {
        SCOPED_TRACE(Utf8(area));
        const Rect box = form.Box(area);
        const float x = box.left + 4;
        const float y = box.top + 10;
        form.page.harness.MouseDown(x, y);
        // A press alone sends the invalidation, whether or not it arms a drag; the next test gets
        // the same from a press on the version text.
        EXPECT_THAT(form.page.HostCalls(), ElementsAre("|drag-invalidation"));
        // The limit holds for each axis by itself: 3 and 3 stay within it, although the straight
        // distance is about 4.2.
        form.page.harness.MouseMove(x + 3, y + 3);
        EXPECT_THAT(form.page.HostCalls(), IsEmpty());
        // Both moves are measured from the press and not from the last position. The second goes
        // back to the starting x and still counts, by its 3.5 pixels downwards.
        form.page.harness.MouseMove(x + 3.5F, y);
        form.page.harness.MouseMove(x, y + 3.5F);
        EXPECT_THAT(form.page.HostCalls(), ElementsAre("|drag-activity", "|drag-activity"));
        form.page.harness.MouseUp(x, y);
        EXPECT_THAT(form.page.HostCalls(), ElementsAre("|drag-invalidation"));
        // After the release even ten pixels start nothing, so the press has been forgotten.
        form.page.harness.MouseMove(x + 10, y);
        EXPECT_THAT(form.page.HostCalls(), IsEmpty());
    }
}

TEST(MainFormTitleBar, APressElsewhereOrTheHostsMoveUpDisarms)
{
    MainForm form;
    const Rect area = form.Box(L".move-response-area");
    const Rect version = form.Box(L".frame-version");
    form.page.harness.MouseDown(area.left + 4, area.top + 10);
    // The second press replaces the first: it lands outside the drag areas, so the 16 pixels moved
    // afterwards start no drag.
    form.page.harness.MouseDown(version.left + 4, version.top + 10);
    EXPECT_THAT(form.page.HostCalls(), ElementsAre("|drag-invalidation", "|drag-invalidation"));
    form.page.harness.MouseMove(area.left + 20, area.top + 10);
    EXPECT_THAT(form.page.HostCalls(), IsEmpty());

    form.page.harness.MouseDown(area.left + 4, area.top + 10);
    // The host reports the release itself, as when the button comes up where the page does not see
    // it. It has to disarm just like a release on the page.
    form.page.CallScript(L"", L"move-up");
    form.page.HostCalls();
    form.page.harness.MouseMove(area.left + 20, area.top + 10);
    EXPECT_THAT(form.page.HostCalls(), IsEmpty());
}

TEST(MainFormTitleBar, TheButtonsAndADoubleClickOnEitherAreaCommandTheWindow)
{
    MainForm form;
    const struct {
        const wchar_t* part;
        int clicks;
        const char* command;
    } cases[] = {{L".min", 1, "|min"}, {L".max", 1, "|max"}, {L".close", 1, "|close"},
                 {L".move-response-area", 2, "|max"}, {L".move-response-area-left", 2, "|max"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(c.part));
        form.page.HostCalls();
        for (int n = 0; n < c.clicks; ++n) {
            ASSERT_TRUE(form.page.harness.Click(c.part));
        }
        const std::vector<std::string> calls = form.page.HostCalls();
        // Counted and not compared whole, because the presses also send invalidations. Exactly one
        // "|max" for two clicks means that a single click on an area does not maximise.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string(c.command)), 1);
        EXPECT_THAT(Containing(calls, "drag-activity"), IsEmpty());
    }
}

// ---- the router and the focus

TEST(MainFormRouter, BoardSwitchesReachEveryBoardAndTheLoginStateIsBroadcastFirst)
{
    MainForm form(L"SH600000,SZ000001,");
    form.page.Journaled();
    for (const wchar_t* uri : {L"/subscribe-type-checkbox-order-list/change", L"/subscribe-type-checkbox-step-trade/change"}) {
        // Raised from the second board only, yet the first one is called too, and in board order.
        form.page.Raise(1, uri, L"1");
        EXPECT_THAT(Containing(form.page.Journaled(), " call "),
                    ElementsAre("600000SH call " + Utf8(uri) + "(1)", "000001SZ call " + Utf8(uri) + "(1)"));
    }
    form.page.Broadcasts();
    form.page.Raise(0, L"/bottom-menu/login-status-change", L"12");
    // Broadcasts and board calls share one journal, which is what makes their order visible here.
    EXPECT_THAT(Containing(form.page.Journaled(), "login-status-change"),
                ElementsAre("broadcast /bottom-menu/login-status-change 12", "600000SH call /bottom-menu/login-status-change(12)",
                            "000001SZ call /bottom-menu/login-status-change(12)"));
}

TEST(MainFormRouter, AClickMovesTheFocusToItsBoardOrToTheAddButton)
{
    MainForm form(L"SH600000,");
    for (const bool macroOpen : {false, true}) {
        SCOPED_TRACE(macroOpen);
        // With the macro shown, both clicks below also broadcast a focus-in; with it hidden the
        // focus moves just the same but nothing is sent.
        form.page.harness.OnShown(L"quick-macro", [&](Query macro) { macro.Attr(L"show", macroOpen ? L"true" : L"false"); });
        form.page.Broadcasts();
        form.page.ClickAt(form.page.BoardPart(0, L".inner"));
        EXPECT_THAT(Utf8(form.page.Attrs(L"focus-symbol")), ElementsAre("true"));
        EXPECT_FALSE(form.page.AddButtonSelected());
        const Rect list = form.Box(L".quotation-list");
        // A point near the list's right edge, beyond the only board, so the click counts as
        // outside the boards.
        form.page.harness.Click(list.right - 20, list.top + 50);
        EXPECT_THAT(Utf8(form.page.Attrs(L"focus-symbol")), ElementsAre("false"));
        EXPECT_TRUE(form.page.AddButtonSelected());
        EXPECT_THAT(Containing(form.page.Broadcasts(), "focus-in"), SizeIs(macroOpen ? 2 : 0));
    }
}

// ---- pixels

// The pixels of a box of the last frame, row by row.
std::vector<std::string> Crop(PageHarness& harness, const Rect& box)
{
    std::vector<std::string> pixels;
    // Edges are cut down to whole pixels. Two crops are equal only if they have the same number of
    // pixels in the same order, so the boxes compared must be of one size.
    for (int y = static_cast<int>(box.top); y < static_cast<int>(box.bottom); ++y) {
        for (int x = static_cast<int>(box.left); x < static_cast<int>(box.right); ++x) {
            pixels.push_back(harness.PixelAt(x, y));
        }
    }
    return pixels;
}

// After "show-max" the maximise button draws the restore glyph: the pixels that the minimise button,
// of the same style, draws for that glyph, and no longer those of the normal-size glyph.
TEST(MainFormPixels, ShowMaxDrawsTheRestoreGlyphInTheMaximiseButton)
{
    MainForm form(L"", true);
    const Rect max = form.Box(L".max");
    const Rect min = form.Box(L".min");
    ASSERT_FLOAT_EQ(max.GetWidth(), min.GetWidth());
    // Has to be taken before the state changes, as the harness gives the pixels of the last frame
    // only.
    const std::vector<std::string> normal = Crop(form.page.harness, max);
    form.page.CallScript(L"", L"show-max");
    // Puts the restore glyph into the minimise button as the reference to compare with, which
    // spares the test a stored picture.
    form.page.harness.OnShown(L".min", [](Query button) { button.Text(L"\ue676"); });
    form.page.harness.harness().DrawFrame();
    ASSERT_TRUE(form.page.harness.WritePng(std::filesystem::temp_directory_path() / "varselex-main-form-show-max.png"));
    const std::vector<std::string> maximised = Crop(form.page.harness, max);
    EXPECT_NE(maximised, normal);
    EXPECT_EQ(maximised, Crop(form.page.harness, min));
    // Takes the first pixel, the box's corner, as the background and counts what differs from it.
    // Without this count two blank crops would be equal and the comparison above would pass with
    // no glyph drawn.
    const auto ink = [](const std::vector<std::string>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), [&](const std::string& p) { return p != pixels.front(); });
    };
    EXPECT_GT(ink(maximised), 20);
    EXPECT_GT(ink(normal), 20);
}

// ---- the factory

TEST(MainFormFactory, TheMainFormsScriptIsMadeForItsExactNameOnly)
{
    ScriptObjectFactory factory;
    for (const auto& [src, made] : {std::pair{L"client/main-form", true}, std::pair{L"client/main-form.html", false},
                                    std::pair{L"Client/main-form", false}, std::pair{L"client/Main-Form", false},
                                    std::pair{L"/client/main-form", false}}) {
        const ObjectLocalPtr<tessel::Script> script = factory.CreateScript(src);
        EXPECT_EQ(dynamic_cast<MainFormScript*>(script.Get()) != nullptr, made) << Utf8(src);
        // The other names get no script at all, not one of another type: a suffix, a different
        // case or a leading slash is enough to miss.
        EXPECT_EQ(static_cast<bool>(script), made) << Utf8(src);
    }
}

TEST(MainFormFactory, AMissingResourceReachesTheCaller)
{
    const TempProgramFolder program;
    // Only the style sheet is removed. One missing resource is enough for the creation to throw,
    // and the factory does not swallow the exception.
    std::filesystem::remove(program.File("/client/custom-element/market-quotation-board.css"));
    ScriptObjectFactory factory;
    EXPECT_THROW(factory.CreateCustomElement(L"market-quotation-board"), Exception);
}

}  // namespace
}  // namespace norvane::tessel::test
