/*
 * Checks the route table of the login dialog from the market backend's server entries to the
 * switch of servers on saving. Entries are parsed and probed, each side's list is stored as JSON
 * in the data service's local storage, and the rows are painted from that stored list, so a test
 * can swap the list and then cause a repaint. Most tests use a RouteTablePage with two servers a
 * side: a listener that answers its probe with a time, and a closed port that yields a failure
 * code. The data service and its storage are shared by the process, so tests that bypass the page
 * set them up and take them down themselves. Effects are read from the painted rows, the stored
 * text and the fake market's call log.
 */
#include "varselex/login/tests/RoutePage.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/Utility.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Selectors of the two tables, Shanghai then Shenzhen. A class selector matches whole class names,
// so the first does not find the second through its shared beginning.
constexpr wchar_t kSh[] = L".route-table";
constexpr wchar_t kSz[] = L".route-table-sz";

// Gives byte strings for std::regex and for failure messages.
std::string Narrow(const std::wstring& text)
{
    return Utility::ConvertString(text);
}

std::wstring Stored(const std::wstring& key)
{
    return dataservice::GetDataService()->GetLocalStorageItem(key);
}

// Replaces what the table will paint next; the rows on screen stay as they are until something
// repaints them.
void Store(const std::wstring& key, const std::string& value)
{
    dataservice::GetDataService()->SetLocalStorageItem(key, Utility::ConvertString(value));
}

// One server of a stored list.
std::string StoredServer(const std::string& site, int port, const std::string& name, const std::string& speed)
{
    // Values go in without JSON escaping, so names must hold no quotes or backslashes. The port is
    // written as a string, like the other members.
    return R"({"market":")" + site + R"(","ip":"127.0.0.1","name":")" + name + R"(","port":")" + std::to_string(port) +
           R"(","speed":")" + speed + R"("})";
}

// The Shanghai list with the listener's speed given and the closed port's "1".
std::string ShanghaiList(const RouteServers& servers, const std::string& listenerSpeed, const std::string& name = "沪一")
{
    // With the speed "12.34ms" row 0 is the listener showing that time, and row 1 the closed port
    // with failure code 1.
    return R"({"serverlistSH":[)" + StoredServer("SH_L2", servers.listener.Port(), name, listenerSpeed) + "," +
           StoredServer("SH_L2", servers.closedPort, "沪二", "1") + "]}";
}

std::vector<std::string> ChangeServerCalls(const RouteTablePage& page)
{
    // The texts carry the arguments, as in "ChangeServer(address, SH_L2)", so a test checks the
    // server, the side and the order of the switches together.
    return page.backends.market->Log().TextsOf("ChangeServer");
}

// The result of GetTheNetSpeedsList as "site host port name speed" lines.
std::vector<std::string> ReadLists(const std::map<std::string, std::set<std::string>>& lists, bool noProbe)
{
    // The fake market has to be in place before the element asks for its lists. No page is loaded:
    // the element is made directly and its method called.
    FakeBackends backends;
    const TempProgramFolder program;
    backends.market->SetAvailableServerList(lists);
    const ObjectLocalPtr<dom::HtmlCustomElement> made = LoginRouteTable::CreateInstance(L"login-route-table");
    // A borrowed pointer; the element stays alive through made, which outlives the loop below.
    auto* element = dynamic_cast<LoginRouteTable*>(made.Get());
    EXPECT_NE(element, nullptr);
    std::vector<std::string> lines;
    for (const auto& [site, server] : element->GetTheNetSpeedsList(noProbe)) {
        // Without a probe the speed is empty, so such a line ends in a blank, as the expected
        // values do.
        lines.push_back(site + " " + server.host + " " + server.port + " " + server.name + " " + server.speed);
    }
    return lines;
}

// Entries of hosts other than 127.0.0.1 are only read, never probed.
TEST(RouteEntryTest, EntriesAreReadAsHostPortAndNameOrEmptyTheWholeList)
{
    // The port is the four characters after the colon and the name begins at the sixth, the fifth
    // being skipped. Without a colon the counting starts at the front of the entry: abcdefg_h
    // gives the port abcd and the name fg_h. An entry without an underscore is skipped alone,
    // while one too short after its colon empties the result for both sites, even for servers
    // already read. A port that is not a number does the same, but only when it is probed.
    struct Case {
        const char* what;
        std::map<std::string, std::set<std::string>> lists;
        bool noProbe;
        std::vector<std::string> expected;
    } const cases[] = {
        {"an entry", {{"SH_L2", {"10.0.0.1:8080_Shanghai A"}}}, true, {"SH_L2 10.0.0.1 8080 Shanghai A "}},
        {"no underscore: skipped",
         {{"SH_L2", {"10.0.0.1:8080Shanghai", "10.0.0.2:8081_B"}}},
         true,
         {"SH_L2 10.0.0.2 8081 B "}},
        {"no colon: the host is the whole entry", {{"SH_L2", {"abcdefg_h"}}}, true, {"SH_L2 abcdefg_h abcd fg_h "}},
        {"fewer than five characters after the colon, in the second site", {{"SH_L2", {"10.0.0.1:8080_A"}}, {"SZ_L2", {"10.0.0.9:808_"}}}, true, {}},
        {"four characters after the colon", {{"SH_L2", {"10.0.0.1:8080_A", "10.0.0.2:808_"}}}, true, {}},
        {"other sites are left out, Shanghai comes first",
         {{"SZ_L2", {"10.0.0.3:9001_Z"}}, {"SH_L1", {"10.0.0.4:9002_X"}}, {"SH_L2", {"10.0.0.5:9003_S", ""}}},
         true,
         {"SH_L2 10.0.0.5 9003 S ", "SZ_L2 10.0.0.3 9001 Z "}},
        {"a port that is no number, read", {{"SH_L2", {"127.0.0.1:x080_Bad"}}}, true, {"SH_L2 127.0.0.1 x080 Bad "}},
        {"a port that is no number, probed", {{"SZ_L2", {"127.0.0.1:x080_Bad"}}}, false, {}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(ReadLists(test.lists, test.noProbe), test.expected) << test.what;
    }
}

TEST(RouteEntryTest, WithoutAMarketBackendTheListIsEmptyAndSaid)
{
    LogCapture log;
    const TempProgramFolder program;
    // No fake backends are made in this test, so after the shutdown the service has no factory to
    // give a market backend.
    dataservice::ShutdownLibrary();
    const ObjectLocalPtr<dom::HtmlCustomElement> made = LoginRouteTable::CreateInstance(L"login-route-table");
    auto& element = dynamic_cast<LoginRouteTable&>(*made.Get());
    EXPECT_THAT(element.GetTheNetSpeedsList(true), IsEmpty());
    // With no match the row is the number of servers, which is 0 here.
    EXPECT_EQ(element.DefaultSelectRowNumSH(), 0);
    element.LoadQuoteSHTable();
    EXPECT_EQ(Stored(L"ServerListInfoSH"), L"");
    // One line for each of the three calls made on the element above.
    EXPECT_EQ(log.Find("ptrDornMarketbackEnd is empty!").size(), 3u);
    // The next test then starts from a fresh service.
    dataservice::ShutdownLibrary();
}

TEST(RouteTableTest, BothListsAreStoredCompactInMemberOrderWithTheirProbesAndFlushed)
{
    RouteTablePage page;
    ASSERT_TRUE(page.Load());
    const std::string listener = std::to_string(page.servers.listener.Port());
    const std::string closed = std::to_string(page.servers.closedPort);
    // A measured speed has at least one digit before the point and two after it, such as 0.42ms.
    const std::string measured = R"(\d+\.\d{2}ms)";
    for (const auto& [key, member, site, first, second] :
         {std::tuple{L"ServerListInfoSH", "serverlistSH", "SH_L2", "沪一", "沪二"},
          std::tuple{L"ServerListInfoSZ", "serverlistSZ", "SZ_L2", "深一", "深二"}}) {
        // regex_match covers the whole text, so a stray blank, an extra member or another order
        // fails. The closed port's code may be any digit from 0 to 5, as the way its probe fails
        // is not fixed here.
        const std::string pattern = std::string(R"(\{")") + member + R"(":\[\{"market":")" + site +
                                    R"(","ip":"127\.0\.0\.1","name":")" + first + R"(","port":")" + listener +
                                    R"(","speed":")" + measured + R"("\},\{"market":")" + site +
                                    R"(","ip":"127\.0\.0\.1","name":")" + second + R"(","port":")" + closed +
                                    R"(","speed":"[0-5]"\}\]\})";
        const std::string stored = Narrow(Stored(key));
        EXPECT_TRUE(std::regex_match(stored, std::regex(pattern))) << stored;
    }
    // Flushed, and at rest only in encrypted form.
    EXPECT_FALSE(std::filesystem::exists(page.program.File("/local-storage")));
    const std::map<std::wstring, std::wstring> disk = StorageOnDisk(page.program);
    for (const wchar_t* key : {L"ServerListInfoSH", L"ServerListInfoSZ"}) {
        // Asserted first, because at() throws for a missing key.
        ASSERT_EQ(disk.count(key), 1u) << Narrow(key);
        EXPECT_EQ(disk.at(key), Stored(key));
    }
}

TEST(RouteTableTest, FailureCodesShowAsTimeOutAndOtherSpeedsUnchanged)
{
    RouteTablePage page;
    ASSERT_TRUE(page.Load());
    const std::wstring listener = Utility::ConvertString(RouteServers::Address(page.servers.listener.Port()));
    const struct {
        // The codes 0 to 5 count only as the entire text: "10" begins with a failure code and is
        // still shown unchanged, and 6 is the first number past the range.
        const char* speed;
        const wchar_t* shown;
    } cases[] = {{"0", L"超时"}, {"1", L"超时"}, {"2", L"超时"}, {"3", L"超时"}, {"4", L"超时"},
                 {"5", L"超时"}, {"6", L"6"}, {"12.34ms", L"12.34ms"}, {"10", L"10"}};
    // Row 0 is chosen after loading, so the first click goes to row 1 and the clicks then
    // alternate, each one landing on a row that is not chosen.
    int other = 1;
    for (const auto& test : cases) {
        // Stored before the click, since the click is what makes the table read the list.
        Store(L"ServerListInfoSH", ShanghaiList(page.servers, test.speed));
        // Each choice of another row repaints the rows from the stored list.
        page.ClickRow(kSh, other);
        other = 1 - other;
        EXPECT_EQ(page.RowTexts(kSh, 0), L"沪一|" + listener + L"|" + test.shown) << test.speed;
    }
    // Every paint binds the row's hover listeners again, in place of the ones before.
    EXPECT_THAT(page.log.Find("too many listener"), IsEmpty());
}

TEST(RouteTableTest, TheChosenRowIsTheServerInUseByteForByte)
{
    const struct {
        const char* what;
        // A function and not a string, because the ports are known only once the page of that case
        // exists. The lambdas capture nothing, so they convert to plain function pointers.
        std::string (*inUse)(const RouteServers&);
        int row;
    } cases[] = {
        {"the listener", [](const RouteServers& s) { return RouteServers::Address(s.listener.Port()) + "_"; }, 0},
        {"the closed port", [](const RouteServers& s) { return RouteServers::Address(s.closedPort) + "_"; }, 1},
        {"without the underscore", [](const RouteServers& s) { return RouteServers::Address(s.listener.Port()); }, -1},
        {"with a blank", [](const RouteServers& s) { return RouteServers::Address(s.listener.Port()) + "_ "; }, -1},
        {"with the name", [](const RouteServers& s) { return s.Entry(s.listener.Port(), "沪一"); }, -1},
        {"by name", [](const RouteServers& s) { return "localhost:" + std::to_string(s.listener.Port()) + "_"; }, -1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        RouteTablePage page;
        // Set before loading, when the first choice is made. A row matches when its address plus
        // one underscore equals this text exactly, so a missing underscore, an added blank or
        // another name for the same host finds no row. Only the Shanghai side is given, which is
        // why the Shenzhen table has no chosen row.
        page.backends.market->SetConnectionStatus({{"0_SH_L2", test.inUse(page.servers)}});
        ASSERT_TRUE(page.Load());
        EXPECT_EQ(page.ChosenRow(kSh), test.row);
        EXPECT_EQ(page.ChosenRow(kSz), -1);
        // A value the element does not return in these cases, so a callback that did not run fails
        // the check.
        int row = -9;
        page.OnTable([&row](LoginRouteTable& element, Query) { row = element.DefaultSelectRowNumSH(); });
        // Without a match: the number of servers, a row without one.
        EXPECT_EQ(row, test.row < 0 ? 2 : test.row);
    }
}

TEST(RouteTableTest, TwoServersShowFourRowsAndAnEmptyRowChangesNoChoice)
{
    RouteTablePage page;
    ASSERT_TRUE(page.Load());
    // Two servers leave rows 2 and 3 empty, yet they keep their height; row 4 is there but takes
    // no space.
    for (int row = 0; row < 4; ++row) {
        EXPECT_GT(page.RowBox(kSh, row).GetHeight(), 0) << row;
        EXPECT_GT(page.RowBox(kSz, row).GetHeight(), 0) << row;
    }
    EXPECT_EQ(page.RowBox(kSh, 4).GetHeight(), 0);
    // Three empty cells joined by bars.
    EXPECT_EQ(page.RowTexts(kSh, 2), L"||");
    EXPECT_EQ(page.RowTexts(kSz, 3), L"||");
    EXPECT_EQ(page.ChosenRow(kSh), 0);
    page.ClickRow(kSh, 2);
    page.ClickRow(kSh, 3);
    EXPECT_EQ(page.ChosenRow(kSh), 0);
    // Saving shows that the clicks on empty rows left the choice itself alone and not just its
    // mark: both sides still switch to the listener.
    page.Call(L"/send-route-table-save", L"loginElement");
    const std::string listener = RouteServers::Address(page.servers.listener.Port());
    EXPECT_THAT(ChangeServerCalls(page),
                ElementsAre("ChangeServer(" + listener + ", SH_L2)", "ChangeServer(" + listener + ", SZ_L2)"));
    // A server chosen after an empty row was clicked.
    page.ClickRow(kSh, 1);
    EXPECT_EQ(page.ChosenRow(kSh), 1);
}

TEST(RouteTableTest, SavingSwitchesEverySideWhoseChosenServerAnswered)
{
    RouteTablePage page;
    ASSERT_TRUE(page.Load());
    const std::string listener = RouteServers::Address(page.servers.listener.Port());
    const std::string closed = RouteServers::Address(page.servers.closedPort);
    // Row 1 is the closed port, whose probe failed. It can be chosen, but saving then passes over
    // the Shanghai side.
    page.ClickRow(kSh, 1);
    EXPECT_EQ(page.ChosenRow(kSh), 1);
    EXPECT_EQ(page.RowTexts(kSh, 1), L"沪二|" + Utility::ConvertString(closed) + L"|超时");
    page.Call(L"/send-route-table-save", L"loginElement");
    EXPECT_THAT(ChangeServerCalls(page), ElementsAre("ChangeServer(" + listener + ", SZ_L2)"));
    // The chosen Shenzhen server fails its probe too: nothing switches.
    page.backends.market->Log().Clear();
    page.ClickRow(kSz, 1);
    page.Call(L"/send-route-table-save", L"loginElement");
    EXPECT_THAT(ChangeServerCalls(page), IsEmpty());
    // Shanghai returns to the listener while Shenzhen stays on its closed port, so now only
    // Shanghai switches.
    page.ClickRow(kSh, 0);
    page.Call(L"/send-route-table-save", L"loginElement");
    EXPECT_THAT(ChangeServerCalls(page), ElementsAre("ChangeServer(" + listener + ", SH_L2)"));
}

TEST(RouteTableTest, ASideWithoutAServerPaintedAsChosenIsNotSwitched)
{
    {
        // Shenzhen's server in use is not listed.
        RouteTablePage page;
        // The Shenzhen address is in no list, so no row there is painted as chosen, although the
        // listener in its row 0 would answer.
        page.backends.market->SetConnectionStatus(
            {{"0_SH_L2", RouteServers::Address(page.servers.listener.Port()) + "_"}, {"0_SZ_L2", "10.0.0.1:7777_"}});
        ASSERT_TRUE(page.Load());
        page.Call(L"/send-route-table-save", L"loginElement");
        EXPECT_THAT(ChangeServerCalls(page),
                    ElementsAre("ChangeServer(" + RouteServers::Address(page.servers.listener.Port()) + ", SH_L2)"));
    }
    {
        // Never connected, so never painted.
        FakeBackends backends;
        const TempProgramFolder program;
        const ObjectLocalPtr<dom::HtmlCustomElement> element = LoginRouteTable::CreateInstance(L"login-route-table");
        // The save message goes straight to the element. Its choice is made while painting, so
        // there is none to switch to.
        Query(element).Call(L"/send-route-table-save", L"loginElement");
        EXPECT_THAT(backends.market->Log().TextsOf("ChangeServer"), IsEmpty());
    }
}

TEST(RouteTableTest, OnlyTheMainFormsSaveIsBroadcastAndTheSiteIndexIsIgnored)
{
    RouteTablePage page;
    ASSERT_TRUE(page.Load());
    std::vector<std::wstring> heard;
    // The handler holds a reference to heard, so its group must be removed before the test
    // returns.
    dataservice::GetDataService()->SetBroadcastEventHandler(L"test", [&heard](const std::wstring& name, const std::wstring& message) {
        heard.push_back(name + L"=" + message);
    });
    const struct {
        // The caller is compared exactly: other letter case, a trailing blank or an empty name
        // does not broadcast. The servers switch for every caller in the list.
        const wchar_t* caller;
        bool broadcast;
    } cases[] = {{L"MainFormScript", true}, {L"loginElement", false}, {L"mainformscript", false},
                 {L"MainFormScript ", false}, {L"", false}};
    for (const auto& test : cases) {
        heard.clear();
        page.backends.market->Log().Clear();
        page.Call(L"/send-route-table-save", test.caller);
        EXPECT_EQ(ChangeServerCalls(page).size(), 2u) << Narrow(test.caller);
        // The broadcast has an empty message, so its recorded text ends at the equals sign.
        EXPECT_EQ(heard, test.broadcast ? std::vector<std::wstring>{L"/route-table/quote-save="} : std::vector<std::wstring>{})
            << Narrow(test.caller);
    }
    heard.clear();
    page.backends.market->Log().Clear();
    const std::wstring before = Stored(L"ServerListInfoSH");
    // This message must leave all that a save could touch as it was: backend, broadcasts, stored
    // list and choice.
    page.Call(L"/send-quote-site-index", L"1");
    EXPECT_THAT(page.backends.market->Log().Calls(), IsEmpty());
    EXPECT_THAT(heard, IsEmpty());
    EXPECT_EQ(Stored(L"ServerListInfoSH"), before);
    EXPECT_EQ(page.ChosenRow(kSh), 0);
    dataservice::GetDataService()->RemoveGroup(L"test");
}

TEST(RouteTableTest, ASpeedTestProbesAgainAndMovesTheChoiceBackToTheServerInUse)
{
    RouteTablePage page;
    ASSERT_TRUE(page.Load());
    // Both sides are moved off the server in use, so that each button can be seen to bring back
    // its own side alone.
    page.ClickRow(kSh, 1);
    page.ClickRow(kSz, 1);
    Store(L"ServerListInfoSH", ShanghaiList(page.servers, "12.34ms"));
    page.backends.market->Log().Clear();
    ASSERT_TRUE(page.harness.Click(L".test-speed-button"));
    EXPECT_EQ(page.ChosenRow(kSh), 0);
    // The Shanghai button leaves the Shenzhen choice where the click put it, until the Shenzhen
    // button is pressed below.
    EXPECT_EQ(page.ChosenRow(kSz), 1);
    const std::wstring speed = page.RowTexts(kSh, 0);
    EXPECT_TRUE(std::regex_search(Narrow(speed), std::regex(R"(\|\d+\.\d{2}ms$)"))) << Narrow(speed);
    // The row of the server in use, then the probed list.
    EXPECT_EQ(page.backends.market->Log().TextsOf("GetAvailableServerList").size(), 2u);
    ASSERT_TRUE(page.harness.Click(L".test-speed-sz-button"));
    EXPECT_EQ(page.ChosenRow(kSz), 0);
}

// An empty row shows no mark; once a server comes to it, its mark shows again.
TEST(RouteTableTest, ARowThatWasEmptyShowsTheMarkOnceItHoldsTheServerInUse)
{
    RouteTablePage page;
    ASSERT_TRUE(page.Load());
    // Row 2 is the first one past the two servers. Both of its marks are hidden, the one for
    // chosen and the one for not chosen.
    page.OnTable([](LoginRouteTable&, Query root) {
        const Query empty = RouteTablePage::Row(root, kSh, 2);
        EXPECT_TRUE(empty.Find(L".yes").IsDisplayNone());
        EXPECT_TRUE(empty.Find(L".no-select").IsDisplayNone());
    });
    // Four digits, because the parser takes exactly four characters as the port.
    const int third = ClosedFourDigitPort(page.servers.closedPort);
    // ReadLists hands over a site's entries as a std::set, which sorts them by text. The third
    // server must therefore sort after the other two to land in row 2.
    page.backends.market->SetAvailableServerList({{"SH_L2",
                                                   {page.servers.Entry(page.servers.listener.Port(), "沪一"),
                                                    page.servers.Entry(page.servers.closedPort, "沪二"),
                                                    page.servers.Entry(third, "沪三")}}});
    // List and status are both changed before the click, since the speed test reads them anew and
    // picks the row from them.
    page.backends.market->SetConnectionStatus({{"0_SH_L2", RouteServers::Address(third) + "_"}});
    ASSERT_TRUE(page.harness.Click(L".test-speed-button"));
    // The server is chosen although its probe fails: the choice follows the server in use and not
    // the speed.
    EXPECT_EQ(page.ChosenRow(kSh), 2);
    EXPECT_EQ(page.RowTexts(kSh, 2), L"沪三|" + Utility::ConvertString(RouteServers::Address(third)) + L"|超时");
}

TEST(RouteTableTest, TheSpeedButtonsLookPressedOnlyWhileTheMouseHoldsThem)
{
    RouteTablePage page;
    ASSERT_TRUE(page.Load());
    for (const wchar_t* button : {L".test-speed-button", L".test-speed-sz-button"}) {
        SCOPED_TRACE(Narrow(button));
        const std::optional<Rect> box = page.harness.BoxOf(button);
        ASSERT_TRUE(box);
        const float x = (box->left + box->right) / 2;
        const float y = (box->top + box->bottom) / 2;
        // Reads the class afresh at each call, so it can be asked after every step of the mouse.
        const auto pressed = [&] {
            bool has = false;
            page.OnTable([&](LoginRouteTable&, Query root) { has = root.Find(button).HasClass(L"test-speed-btn-clicked"); });
            return has;
        };
        page.harness.MouseDown(x, y);
        EXPECT_TRUE(pressed());
        page.harness.MouseUp(x, y);
        EXPECT_FALSE(pressed());
        page.harness.MouseDown(x, y);
        EXPECT_TRUE(pressed());
        // 30 px below the button, with the mouse still held: leaving it is enough to end the
        // pressed look.
        page.harness.MouseMove(x, box->bottom + 30);
        EXPECT_FALSE(pressed());
        // Let go out there, so the next button starts with the mouse up.
        page.harness.MouseUp(x, box->bottom + 30);
    }
}

TEST(RouteTableTest, APressInsideTheTablesKeepsTheHostFromDraggingTheWindow)
{
    RouteTablePage page;
    ASSERT_TRUE(page.Load());
    for (const wchar_t* frame : {kSh, kSz}) {
        // Empties the record, so that the press below is the only thing in it.
        page.harness.nativeCalls().Take();
        // Row 3 is empty with two servers, so the press is kept from the host even where there is
        // nothing to choose.
        const Rect row = page.RowBox(frame, 3);
        page.harness.MouseDown(row.left + 10, row.top + 10);
        EXPECT_THAT(page.harness.nativeCalls().Take(), ElementsAre(NativeCallRecorder::Call{L"", L"drag-invalidation"}))
            << Narrow(frame);
        page.harness.MouseUp(row.left + 10, row.top + 10);
    }
}

TEST(RouteTableTest, ASizeChangeRepaintsOnlyTheShanghaiTable)
{
    RouteTablePage page;
    ASSERT_TRUE(page.Load());
    // Both stored lists get a new name for the listener, so a repaint of either table would show
    // in its row 0.
    Store(L"ServerListInfoSH", ShanghaiList(page.servers, "12.34ms", "沪新"));
    Store(L"ServerListInfoSZ", R"({"serverlistSZ":[)" + StoredServer("SZ_L2", page.servers.listener.Port(), "深新", "12.34ms") + "]}");
    page.harness.OnShown(L"login-route-table", [](Query host) { host.Height(260); });
    // A step of the pointer outside the table lays the page out again.
    page.harness.MouseMove(660, 440);
    // Three characters are the two of the name and the bar after it. Shanghai shows the new name,
    // while Shenzhen still shows the one painted at loading.
    EXPECT_EQ(page.RowTexts(kSh, 0).substr(0, 3), L"沪新|");
    EXPECT_EQ(page.RowTexts(kSz, 0).substr(0, 3), L"深一|");
}

}  // namespace
}  // namespace norvane::tessel::test
