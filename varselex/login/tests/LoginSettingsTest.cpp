/*
 * Drives the login settings box with clicks, wheel turns and presses, and reads the outcome from
 * the shown form, the local storage, its copy on disk and the fake market backend's call log. The
 * tests that work inside the box construct a SettingsPage, Load it and then Open it. Values to be
 * restored go in with Store between construction and Load. Queries of the form run inside OnForm
 * callbacks, which copy what they find into locals that the test checks afterwards. Saving takes
 * two clicks, the save button and then the confirmation, so several tests check the state between
 * the two.
 */
#include "varselex/login/tests/SettingsPage.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/Utility.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr wchar_t kDialog[] = L".setting-dialog";
constexpr wchar_t kConfirm[] = L".server-confirm-dialog";
constexpr wchar_t kSave[] = L".server-setting-save-button";
constexpr wchar_t kSeconds[] = L".bolt-reconnection-time-show";
constexpr wchar_t kAdd[] = L".bolt-reconnection-add-button";
constexpr wchar_t kSub[] = L".bolt-reconnection-sub-button";
constexpr wchar_t kTick[] = L".server-bolt-reconnection-checkbox";
constexpr wchar_t kField[] = L".server-quote-site-content";
constexpr wchar_t kList[] = L".quote-site-dropdown";

// Reads the data service's current value, not the file on disk. The tests take an empty string
// both for a key that was not saved and for one saved empty.
std::wstring Stored(const std::wstring& key)
{
    return dataservice::GetDataService()->GetLocalStorageItem(key);
}

void Store(const std::wstring& key, const std::wstring& value)
{
    dataservice::GetDataService()->SetLocalStorageItem(key, value);
}

// Tells an open list by its place in the tree: it counts as open when it has an ancestor of the
// popup class. The answer is copied out because the Query is used only within the callback.
bool InPopup(SettingsPage& page, const std::wstring& selector)
{
    bool in = false;
    page.OnForm([&](Query form) { in = static_cast<bool>(form.Find(selector).ClosestEx(L".tessel-ui-popup")); });
    return in;
}

TEST(LoginSettingsTest, TheBoxOpensOnlyAfterConnectStatusTwoAsACentredModalBox)
{
    SettingsPage page;
    ASSERT_TRUE(page.Load());
    // None of these statuses may open the box. Each one is handled to idle before the click, so
    // the click meets the new state and not the one before it.
    for (const int status : {101, 102, 200}) {
        page.backends.market->FireConnect(status, 1);
        page.harness.RunUntilIdle();
        ASSERT_TRUE(page.harness.Click(L".login-setting-button"));
        EXPECT_FALSE(page.InMessageBox(kDialog)) << status;
        EXPECT_EQ(page.Text(L".login-tip-message"), L"服务器未就绪，请稍后重试！");
    }
    ASSERT_TRUE(page.Open());
    ASSERT_TRUE(page.InMessageBox(kDialog));
    // The last refused click left its message on the form, so an empty text here shows that
    // opening clears it.
    EXPECT_EQ(page.Text(L".login-tip-message"), L"");
    page.OnForm([](Query form) {
        EXPECT_TRUE(form.Find(L".tessel-ui-message-box-frame").HasClass(L"tessel-ui-message-box-frame-modal"));
    });
    // (682 - 660) / 2 and (452 - 385) / 2, rounded.
    const Rect box = page.MessageBoxOf(kDialog);
    // The top is 33.5, rounded to 34. The far edges follow from the size: 11 + 660 = 671 and 34 +
    // 385 = 419.
    EXPECT_EQ(box, Rect(11, 34, 671, 419));
    EXPECT_EQ(page.OffsetRect(kDialog), box);
}

TEST(LoginSettingsTest, ConfirmingASaveSwitchesTheServersAndStoresTheReconnectionSettings)
{
    SettingsPage page;
    ASSERT_TRUE(page.Load());
    std::vector<std::wstring> broadcasts;
    dataservice::GetDataService()->SetBroadcastEventHandler(L"test", [&broadcasts](const std::wstring& name, const std::wstring&) {
        broadcasts.push_back(name);
    });
    const std::string listener = RouteServers::Address(page.servers.listener.Port());
    // Both runs use one page, so the second starts from what the first saved. The first ticks the
    // box and adds two to the default 15, giving "Y" and 17. The second clicks the tick off and
    // adds nothing, giving an empty value while 17 stays.
    const struct {
        bool untick;
        int adds;
        const wchar_t* bolt;
        const wchar_t* seconds;
    } runs[] = {{false, 2, L"Y", L"17"}, {true, 0, L"", L"17"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.untick);
        // Emptied for each run, since the exact match on ChangeServer below would otherwise also
        // see the calls of the run before.
        page.backends.market->Log().Clear();
        ASSERT_TRUE(page.Open());
        ASSERT_TRUE(page.harness.Click(kTick));
        for (int i = 0; i < run.adds; ++i) {
            ASSERT_TRUE(page.harness.Click(kAdd));
        }
        ASSERT_TRUE(page.harness.Click(kSave));
        ASSERT_TRUE(page.InMessageBox(kConfirm));
        EXPECT_EQ(page.Text(L".setting-confirm-dialog-hint"), L"是否保存服务器设置？");
        // The save button only brings up the confirmation; no server may be switched until that is
        // confirmed.
        EXPECT_THAT(page.backends.market->Log().TextsOf("ChangeServer"), IsEmpty());
        ASSERT_TRUE(page.harness.Click(L"#confirm-button"));
        // Row 0 of both tables is the listener in use and no other row was clicked, so both sites
        // get its address. ElementsAre also fixes the order, SH_L2 before SZ_L2.
        EXPECT_THAT(page.backends.market->Log().TextsOf("ChangeServer"),
                    ElementsAre("ChangeServer(" + listener + ", SH_L2)", "ChangeServer(" + listener + ", SZ_L2)"));
        EXPECT_EQ(Stored(L"LOGIN_BOLT_RECONNECTION"), run.bolt);
        EXPECT_EQ(Stored(L"LOGIN_TIME_SHOW"), run.seconds);
        EXPECT_FALSE(page.InMessageBox(kDialog));
        EXPECT_FALSE(page.InMessageBox(kConfirm));
        // Read while the page is still open, so the save itself must have reached the disk. at()
        // throws on a missing key, so the second run's empty tick value must be there as a pair
        // too.
        const std::map<std::wstring, std::wstring> disk = StorageOnDisk(page.program);
        EXPECT_EQ(disk.at(L"LOGIN_BOLT_RECONNECTION"), run.bolt);
        EXPECT_EQ(disk.at(L"LOGIN_TIME_SHOW"), run.seconds);
    }
    EXPECT_THAT(broadcasts, IsEmpty());
    // The handler holds a reference to the local vector, so it is removed while the vector still
    // exists.
    dataservice::GetDataService()->RemoveGroup(L"test");
}

// Each way out leaves before a confirmed save; a press where the confirm button stood saves nothing
// once the confirmation is gone.
TEST(LoginSettingsTest, EveryOtherWayOutOfTheBoxesSavesNothing)
{
    struct Case {
        const char* what;
        std::vector<const wchar_t*> clicks;
        bool settingsOpen;
    } const cases[] = {
        {"the cancel button", {L".server-setting-cancel-button"}, false},
        {"the close icon", {L".setting-dialog-close-icon"}, false},
        {"save, then cancel", {kSave, L"#cancel-button"}, true},
        {"save, then the title close", {kSave, L".message-box-title-close"}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        SettingsPage page;
        ASSERT_TRUE(page.Load());
        ASSERT_TRUE(page.Open());
        // Both settings are changed first, so a save that slipped through would show as a value
        // other than the empty ones expected below.
        ASSERT_TRUE(page.harness.Click(kTick));
        ASSERT_TRUE(page.harness.Click(kAdd));
        Rect confirmButton;
        // The confirm button can be measured only while its box is shown, so its place is noted
        // before the click that closes the confirmation. In the first two cases the confirmation
        // never appears, the rectangle keeps no width and the later press is left out.
        for (const wchar_t* click : test.clicks) {
            if (page.InMessageBox(kConfirm)) {
                confirmButton = page.OffsetRect(L"#confirm-button");
            }
            ASSERT_TRUE(page.harness.Click(click)) << Utility::ConvertString(click);
        }
        EXPECT_FALSE(page.InMessageBox(kConfirm));
        // Leaving the confirmation returns to the settings box; the cancel button and the close
        // icon of the settings box close it.
        EXPECT_EQ(page.InMessageBox(kDialog), test.settingsOpen);
        if (confirmButton.GetWidth() > 0) {
            page.ClickAt(confirmButton);
        }
        EXPECT_THAT(page.backends.market->Log().TextsOf("ChangeServer"), IsEmpty());
        EXPECT_EQ(Stored(L"LOGIN_BOLT_RECONNECTION"), L"");
        EXPECT_EQ(Stored(L"LOGIN_TIME_SHOW"), L"");
    }
}

// Add acts from 10 to 59 and sub from 11 to 60, so a value that starts within 10 to 60 stays
// there. The stored 9 and 61 lie outside and neither button moves them, not even towards the
// range.
TEST(LoginSettingsTest, TheSecondsButtonsActOnlyInsideTheirRanges)
{
    const struct {
        const wchar_t* start;
        const wchar_t* afterAdd;
        const wchar_t* afterSub;
    } cases[] = {{L"9", L"9", L"9"},    {L"10", L"11", L"10"}, {L"11", L"12", L"10"},
                 {L"59", L"60", L"58"}, {L"60", L"60", L"59"}, {L"61", L"61", L"61"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(Utility::ConvertString(test.start));
        // A new page for each button, because the start value is restored on loading and the first
        // click would already have changed it.
        for (const wchar_t* button : {kAdd, kSub}) {
            SettingsPage page;
            Store(L"LOGIN_TIME_SHOW", test.start);
            ASSERT_TRUE(page.Load());
            ASSERT_TRUE(page.Open());
            ASSERT_TRUE(page.harness.Click(button));
            // This compares addresses, not texts; it works because the loop takes its pointers
            // from these same arrays.
            EXPECT_EQ(page.Text(kSeconds), button == kAdd ? test.afterAdd : test.afterSub);
        }
    }
}

TEST(LoginSettingsTest, StoredSettingsAreRestoredAndANumberThatIsNotWholeIsIgnored)
{
    // "abc" and "20s" are not whole numbers and fall back to 15, while "-12" is one and is shown
    // as stored. It lies below the range of the add button, so the click leaves it at -12. The
    // tick follows whether the stored value is empty: "x" ticks the box just as "Y" does.
    const struct {
        const wchar_t* site;
        const wchar_t* bolt;
        const wchar_t* seconds;
        const wchar_t* siteShown;
        bool ticked;
        const wchar_t* secondsShown;
        const wchar_t* afterAdd;
    } cases[] = {
        {L"深圳站点", L"Y", L"42", L"深圳站点", true, L"42", L"43"},
        {L"", L"", L"", L"", false, L"15", L"16"},
        {L"上海站点", L"", L"abc", L"上海站点", false, L"15", L"16"},
        {L"", L"x", L"20s", L"", true, L"15", L"16"},
        {L"", L"", L"-12", L"", false, L"-12", L"-12"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(Utility::ConvertString(test.seconds));
        SettingsPage page;
        Store(L"LOGIN_QUOTE_SITE_SHOW", test.site);
        Store(L"LOGIN_BOLT_RECONNECTION", test.bolt);
        Store(L"LOGIN_TIME_SHOW", test.seconds);
        ASSERT_TRUE(page.Load());
        ASSERT_TRUE(page.Open());
        EXPECT_EQ(page.Text(L".server-quote-site-name"), test.siteShown);
        EXPECT_EQ(page.HasClass(kTick, L"bolt-reconnection-active"), test.ticked);
        // The tick is a character of the icon font set as the element's text, so an unticked box
        // has an empty text.
        EXPECT_EQ(page.Text(kTick), test.ticked ? L"\xe6a4" : L"");
        EXPECT_EQ(page.Text(kSeconds), test.secondsShown);
        ASSERT_TRUE(page.harness.Click(kAdd));
        EXPECT_EQ(page.Text(kSeconds), test.afterAdd);
        // The reconnection box toggles.
        ASSERT_TRUE(page.harness.Click(kTick));
        EXPECT_EQ(page.HasClass(kTick, L"bolt-reconnection-active"), !test.ticked);
        EXPECT_EQ(page.Text(kTick), test.ticked ? L"" : L"\xe6a4");
    }
}

TEST(LoginSettingsTest, TheQuoteSiteListOpensBelowTheFieldAndClosesOnWheelContextMenuAndPress)
{
    SettingsPage page;
    ASSERT_TRUE(page.Load());
    ASSERT_TRUE(page.Open());
    // Attribute, both classes and icon must all have gone back; a list closed by a path that
    // forgets one of them fails here.
    const auto closedLook = [&page] {
        return page.Attr(kField, L"show") == L"false" && !page.HasClass(kField, L"quote-site-content-active") &&
               !page.HasClass(L".server-quote-site-icon", L"quote-site-icon-active") &&
               page.Text(L".server-quote-site-icon") == L"\xe691";
    };
    // A failed ASSERT leaves only this lambda, not the test that called it.
    const auto open = [&] {
        ASSERT_TRUE(page.harness.Click(kField));
        ASSERT_TRUE(InPopup(page, kList));
        EXPECT_EQ(page.Attr(kField, L"show"), L"true");
        EXPECT_TRUE(page.HasClass(kField, L"quote-site-content-active"));
        EXPECT_TRUE(page.HasClass(L".server-quote-site-icon", L"quote-site-icon-active"));
        EXPECT_EQ(page.Text(L".server-quote-site-icon"), L"\xe694");
    };
    EXPECT_TRUE(closedLook());
    open();
    // Both boxes are measured while the list is open, as its place is set against the field: same
    // left edge, four pixels below.
    const Rect field = page.OffsetRect(kField);
    const Rect list = page.OffsetRect(kList);
    EXPECT_EQ(list.left, field.left);
    EXPECT_EQ(list.top, field.bottom + 4);
    // The field again.
    ASSERT_TRUE(page.harness.Click(kField));
    EXPECT_TRUE(closedLook());

    // The point lies near the route table's lower right corner, inside the settings box and away
    // from the field, so a press there is not the field's own toggle.
    const Rect table = page.OffsetRect(L".login-route-table");
    const float x = table.right - 20;
    const float y = table.bottom - 10;
    const struct {
        const char* what;
        std::function<void()> act;
    } closers[] = {
        {"wheel", [&] { page.harness.Wheel(x, y, -120); }},
        {"context menu", [&] { page.harness.ContextMenu(x, y); }},
        {"press elsewhere in the box", [&] { page.harness.Click(x, y); }},
    };
    for (const auto& closer : closers) {
        SCOPED_TRACE(closer.what);
        open();
        closer.act();
        EXPECT_FALSE(InPopup(page, kList));
        EXPECT_TRUE(closedLook());
    }
}

TEST(LoginSettingsTest, ChoosingAQuoteSiteShowsItAndStoresNothing)
{
    SettingsPage page;
    ASSERT_TRUE(page.Load());
    ASSERT_TRUE(page.Open());
    page.backends.market->Log().Clear();
    // Index 1 comes first so that both picks change the shown name; the run ends on index 0, the
    // Shanghai site.
    for (const wchar_t* index : {L"1", L"0"}) {
        ASSERT_TRUE(page.harness.Click(kField));
        Rect item;
        std::wstring text;
        page.OnForm([&](Query form) {
            const Query items = form.Find(L".quote-site-item");
            for (int i = 0; i < items.GetLength(); ++i) {
                // Items are matched by their index attribute, not by their position in the list.
                if (items.Eq(i).Attr(L"index") == index) {
                    item = items.Eq(i).OffsetRect();
                    text = items.Eq(i).Text();
                }
            }
        });
        // Without a matching item the rectangle stays empty, and the test stops here instead of
        // pressing at a meaningless point.
        ASSERT_GT(item.GetWidth(), 0);
        page.ClickAt(item);
        EXPECT_EQ(page.Text(L".server-quote-site-name"), text);
        EXPECT_FALSE(InPopup(page, kList));
        EXPECT_EQ(page.Attr(kField, L"show"), L"false");
        EXPECT_EQ(page.Text(L".server-quote-site-icon"), L"\xe691");
    }
    EXPECT_EQ(page.Text(L".server-quote-site-name"), L"上海站点");
    EXPECT_EQ(Stored(L"LOGIN_QUOTE_SITE_SHOW"), L"");
    // The route table takes no action on the site index.
    EXPECT_THAT(page.backends.market->Log().Calls(), IsEmpty());
    // Closed without saving, the field keeps the name.
    ASSERT_TRUE(page.harness.Click(L".setting-dialog-close-icon"));
    // The button alone is enough this time, as the connect status from the first opening still
    // holds.
    ASSERT_TRUE(page.harness.Click(L".login-setting-button"));
    EXPECT_EQ(page.Text(L".server-quote-site-name"), L"上海站点");
}

TEST(LoginSettingsTest, PressesInsideTheBoxesKeepTheHostFromDraggingTheWindow)
{
    SettingsPage page;
    ASSERT_TRUE(page.Load());
    ASSERT_TRUE(page.Open());
    ASSERT_TRUE(page.harness.Click(kSave));
    // The form's own handler speaks first; the boxes' handlers have the last word on each press and release.
    const NativeCallRecorder::Call noDrag{L"", L"drag-invalidation"};
    // The order matters: the two places in the confirmation come first, while it covers the
    // settings box. The boxes are functions so that each is measured only when its turn comes.
    const struct {
        const char* what;
        std::function<Rect()> box;
    } places[] = {
        {"the confirmation's title", [&] { return page.OffsetRect(L".message-box-title-text"); }},
        {"the confirmation's hint", [&] { return page.OffsetRect(L".setting-confirm-dialog-hint"); }},
        {"a row of the route table", [&] { return page.RouteRowBox(L".route-table", 0); }},
        {"the settings box's title", [&] { return page.OffsetRect(L".setting-dialog-title-text"); }},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        const Rect at = place.box();
        ASSERT_GT(at.GetWidth(), 0);
        // Taking the calls empties the recorder, so the next Take holds only what this press
        // caused.
        page.harness.nativeCalls().Take();
        page.harness.MouseDown(at.left + 4, at.top + 4);
        const std::vector<NativeCallRecorder::Call> down = page.harness.nativeCalls().Take();
        ASSERT_FALSE(down.empty());
        // Other calls may come before it on a press, so only the last is checked; a release must
        // make this one call and no other.
        EXPECT_EQ(down.back(), noDrag);
        page.harness.MouseUp(at.left + 4, at.top + 4);
        EXPECT_THAT(page.harness.nativeCalls().Take(), ElementsAre(noDrag));
        // The confirmation is cancelled after its last place, so that the row and the title of the
        // settings box can be reached.
        if (page.InMessageBox(kConfirm) && std::string(place.what) == "the confirmation's hint") {
            ASSERT_TRUE(page.harness.Click(L"#cancel-button"));
        }
    }
}

}  // namespace
}  // namespace norvane::tessel::test
