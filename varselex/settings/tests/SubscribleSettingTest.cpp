/*
 * Runs the subscribe tab of the settings dialog through a SettingsPage and compares what its
 * controls show, what is stored and what is sent. A test usually stores keys, opens the dialog,
 * shows the tab, clicks, saves, and then reads the stored values and the journal. The order
 * matters: keys have to be stored before the opening, because the page takes its states from them
 * then, and clicks reach storage only at a save. Tests that run through several cases call for a
 * new page before storing a case's keys, so that no click of one case carries into the next.
 */
#include "tesselcore/dom/Query.h"
#include "tesselcore/testsupport/Journal.h"
#include "tesselcore/testsupport/WindowTestSupport.h"
#include "varselex/settings/tests/SettingsPage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const wchar_t* kPage = L"subscribe-setting";
constexpr const wchar_t* kSH = L"#subscribe-setting-refresh-drop-down-sh";
constexpr const wchar_t* kSZ = L"#subscribe-setting-refresh-drop-down-sz";
constexpr const wchar_t* kRecordCount = L"#record-drop-down";
constexpr const wchar_t* kLayout = L"#layout-drop-down";

// The checkboxes in the order the tests list their states.
const wchar_t* const kCheckboxes[] = {
    L".subscribe-type-checkbox-thousand", L".subscribe-type-checkbox-ten",    L".subscribe-type-checkbox-linked",
    L".subscribe-type-checkbox-step-trade", L".subscribe-type-checkbox-order-list", L".record-checkbox",
    L".subscribe-tips-checkbox",          L".subscribe-bid-checkbox",          L".subscribe-limit-checkbox",
    L".subscribe-limit-reject-checkbox",
};

// The page exists before the test body runs, so a test can store keys or replace the element
// factory first and call Open() afterwards.
class SubscribleSettingTest : public ::testing::Test {
protected:
    // Returns false without showing the tab when the dialog does not open. Callers assert on it,
    // since the lookups that follow need the tab on screen.
    bool Open()
    {
        if (!page->LoadAndOpen()) {
            return false;
        }
        page->ShowTab(kPage);
        return true;
    }
    // Each checkbox as "1" (class and value "true"), "0" (neither) or "?" (one without the other).
    std::string Checkboxes()
    {
        // Position i in the string belongs to kCheckboxes[i], so the tests cut pairs out by index:
        // substr(0, 2) is the thousand and ten gears, substr(8) is limit and limit-reject. Adding
        // or moving a selector shifts these indices and the expected strings.
        std::string states;
        for (const wchar_t* checkbox : kCheckboxes) {
            const bool marked = page->HasClassInPage(kPage, checkbox, L"checkbox-select");
            const bool value = page->AttrInPage(kPage, checkbox, L"value") == L"true";
            // The class and the value are compared with each other first: both true gives "1",
            // both false gives "0". A checkbox that has the class while its value is "false" gives
            // "?", which matches no expected string, so a half-updated control fails the test.
            states += marked == value ? (value ? "1" : "0") : "?";
        }
        return states;
    }
    // A drop-down as "<shown text>/<select-id>", with " disabled" when it is.
    std::string DropDown(const wchar_t* selector)
    {
        // A select-id of 3 with the text "300毫秒" reads "300毫秒/3". The disabled attribute counts
        // only as exactly "true", so "false" and an absent attribute both read as enabled.
        return Narrow(page->DropDownText(kPage, selector) + L"/" + page->AttrInPage(kPage, selector, L"select-id")) +
               (page->AttrInPage(kPage, selector, L"disabled") == L"true" ? " disabled" : "");
    }
    void Click(const wchar_t* selector) { page->ClickInPage(kPage, selector); }
    // Chooses the entry of the drop-down's list with the mouse.
    void Choose(const wchar_t* selector, int entry)
    {
        // The first click opens the list. The entry's rectangle has to be read after it, because a
        // closed list gives the entry no width to aim at.
        Click(selector);
        Rect item;
        page->InPage(kPage, selector, [&](Query dropDown) {
            // The entries belong to the inside of the drop-down element, so the query is switched
            // to shadow root mode before Find looks for them. The entry number counts from 0:
            // Choose(kLayout, 1) takes the second entry.
            dropDown.SetShadowRootMode(true);
            item = dropDown.Find(L".drop-down-pop-item").Eq(entry).OffsetRect();
        });
        // A fatal assertion needs a function returning void and leaves only that function. After a
        // failure here the calling test goes on, and its next check of the drop-down's text fails
        // too.
        ASSERT_GT(item.right - item.left, 0) << "the list is open";
        // The middle of the entry is clicked through the harness as a point rather than on the
        // element, so the click has to find its target by position. An entry spanning 10 to 50 is
        // hit at 30.
        page->harness.Click((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    }
    std::vector<std::string> Sent()
    {
        std::vector<std::string> sent;
        for (const std::string& line : page->Heard()) {
            if (line.find("checkbox") != std::string::npos) {
                sent.push_back(line);
            }
        }
        return sent;
    }

    // The old page is destroyed before the new one is built. Assigning the new page directly would
    // construct it while the old one was still alive, and the two would overlap.
    void Fresh()
    {
        page.reset();
        page = std::make_unique<SettingsPage>();
    }

    std::unique_ptr<SettingsPage> page = std::make_unique<SettingsPage>();
};

TEST_F(SubscribleSettingTest, TheFirstOpeningShowsTheDefaultsAndStoresTheDropDownKeys)
{
    ASSERT_TRUE(Open());
    // Nothing was stored, so these are the defaults in kCheckboxes order: thousand, linked,
    // step-trade, record, tips and limit-reject are on; ten, order-list, bid and limit are off.
    EXPECT_EQ(Checkboxes(), "1011011001");
    EXPECT_EQ(DropDown(kSH), "实时/0");
    EXPECT_EQ(DropDown(kSZ), "实时/0");
    EXPECT_EQ(DropDown(kLayout), "左股右债/0");
    EXPECT_EQ(DropDown(kRecordCount), "5/0");
    // Opening alone writes these four drop-down keys, as the index "0" and not as the shown text.
    // The gear key below stays empty until a save.
    for (const wchar_t* key : {L"RefreshSnapshotFrequencySH", L"RefreshSnapshotFrequencySZ", L"ShowHistory_Subscribe_Num",
                               L"Show_Stock_Bond_Num"}) {
        EXPECT_EQ(SettingsPage::Stored(key), L"0") << Narrow(key);
    }
    EXPECT_EQ(SettingsPage::Stored(L"ShowSettingInitial"), L"true");
    EXPECT_EQ(SettingsPage::Stored(L"DisplaySnapshotGear"), L"");
    // The order list's row is hidden, by display and by the sheet's visibility.
    EXPECT_TRUE(page->HiddenInPage(kPage, L".subscribe-setting-frame-content-order-list"));
    page->InPage(kPage, L".subscribe-setting-frame-content-order-list", [](Query frame) { EXPECT_TRUE(frame.IsVisibilityHidden()); });
}

TEST_F(SubscribleSettingTest, StoredStatesShowAsTheirControls)
{
    // The first row stores no gear, so thousand stays on. Queue "true", bid "true" and limit "1"
    // switch their boxes on, and the others are off: "1000100110". The second row holds odd
    // values: "True", "yes" and a bid of "1" read as off, trades "x" reads as on, a record value
    // of "2" reads as off, and a limit of "2" selects limit-reject.
    struct Case {
        std::map<std::wstring, std::wstring> stored;
        const char* checkboxes;
    } const cases[] = {
        {{{L"RelationConvertibleBondsAndPositiveShares", L"false"}, {L"DisplayDelegateQueue", L"true"},
          {L"DisplayTransactionByTransaction", L"0"}, {L"DisplaySet_History_Subscrible_Records", L"0"},
          {L"DisplaySet_Is_Show_Tips", L"false"}, {L"DisplaySet_Is_Show_Avgbid", L"true"}, {L"DisplaySet_SubscribleLimit", L"1"}},
         "1000100110"},
        {{{L"RelationConvertibleBondsAndPositiveShares", L"True"}, {L"DisplayDelegateQueue", L"0"},
          {L"DisplayTransactionByTransaction", L"x"}, {L"DisplaySet_History_Subscrible_Records", L"2"},
          {L"DisplaySet_Is_Show_Tips", L"yes"}, {L"DisplaySet_Is_Show_Avgbid", L"1"}, {L"DisplaySet_SubscribleLimit", L"2"}},
         "1001000001"},
    };
    for (const Case& test : cases) {
        // A new page for each row, because the stored values are read at the opening and the page
        // of the previous row has already taken its own.
        Fresh();
        for (const auto& [key, value] : test.stored) {
            SettingsPage::Store(key, value);
        }
        ASSERT_TRUE(page->LoadAndOpen());
        page->ShowTab(kPage);
        std::string states;
        for (const wchar_t* checkbox : kCheckboxes) {
            const bool marked = page->HasClassInPage(kPage, checkbox, L"checkbox-select");
            const bool value = page->AttrInPage(kPage, checkbox, L"value") == L"true";
            states += marked == value ? (value ? "1" : "0") : "?";
        }
        EXPECT_EQ(states, test.checkboxes);
    }
}

TEST_F(SubscribleSettingTest, AStoredTenthGearLocksTheFrequenciesAndStoresThemAsRealTime)
{
    // Gear "1" selects the tenth gear, which allows only the real-time frequency. The 3 and 5
    // stored beside it conflict with that on purpose.
    SettingsPage::Store(L"DisplaySnapshotGear", L"1");
    SettingsPage::Store(L"RefreshSnapshotFrequencySH", L"3");
    SettingsPage::Store(L"RefreshSnapshotFrequencySZ", L"5");
    ASSERT_TRUE(Open());
    EXPECT_EQ(Checkboxes().substr(0, 2), "01");
    EXPECT_EQ(DropDown(kSH), "实时/0 disabled");
    EXPECT_EQ(DropDown(kSZ), "实时/0 disabled");
    // The opening itself overwrites the stored 3 and 5 with "0", without a save. The page must
    // therefore have taken the old values into its memory first, or the click on the thousand gear
    // below could not bring them back.
    EXPECT_EQ(SettingsPage::Stored(L"RefreshSnapshotFrequencySH"), L"0");
    EXPECT_EQ(SettingsPage::Stored(L"RefreshSnapshotFrequencySZ"), L"0");
    // The stored frequencies were the thousand gear's.
    Click(L".subscribe-type-checkbox-thousand");
    EXPECT_EQ(DropDown(kSH), "300毫秒/3");
    EXPECT_EQ(DropDown(kSZ), "1000毫秒/5");
}

// Follows the remembered choice through the gears: 3 and 5 are chosen under thousand, ten replaces
// them by 0 and disables both lists, and thousand brings 3 and 5 back and enables the lists again.
TEST_F(SubscribleSettingTest, TheGearsPutBackTheFrequenciesLastChosenUnderEach)
{
    ASSERT_TRUE(Open());
    Choose(kSH, 3);
    Choose(kSZ, 5);
    EXPECT_EQ(DropDown(kSH), "300毫秒/3");
    EXPECT_EQ(DropDown(kSZ), "1000毫秒/5");

    std::vector<std::wstring> calls;
    Click(L".subscribe-type-checkbox-ten");
    EXPECT_EQ(Checkboxes().substr(0, 2), "01");
    EXPECT_EQ(DropDown(kSH), "实时/0 disabled");
    EXPECT_EQ(DropDown(kSZ), "实时/0 disabled");
    // A click on the chosen gear sends nothing to the drop-downs: their texts stay what the test set.
    page->InPage(kPage, kSH, [](Query dropDown) {
        dropDown.SetShadowRootMode(true);
        dropDown.Find(L".drop-down-input-text").Text(L"marked");
    });
    // Had the click sent the frequency again, the text would be back to "实时". The surviving
    // "marked" shows that choosing the gear already chosen is ignored.
    Click(L".subscribe-type-checkbox-ten");
    EXPECT_EQ(DropDown(kSH), "marked/0 disabled");

    Click(L".subscribe-type-checkbox-thousand");
    EXPECT_EQ(Checkboxes().substr(0, 2), "10");
    EXPECT_EQ(DropDown(kSH), "300毫秒/3");
    EXPECT_EQ(DropDown(kSZ), "1000毫秒/5");
    // A second round trip shows that the 0 forced by the tenth gear was not remembered as the
    // thousand gear's choice. If it had been, the lists would now read "实时/0".
    Click(L".subscribe-type-checkbox-ten");
    Click(L".subscribe-type-checkbox-thousand");
    EXPECT_EQ(DropDown(kSH), "300毫秒/3");
    EXPECT_EQ(DropDown(kSZ), "1000毫秒/5");
    // The "0" was written by the opening. The chosen 3 is held by the page alone until a save.
    EXPECT_EQ(SettingsPage::Stored(L"RefreshSnapshotFrequencySH"), L"0") << "nothing is stored before a save";
}

// The gears' calls carry their parameters exactly; stand-ins of the drop-downs write them down.
TEST_F(SubscribleSettingTest, TheGearsSendTheirFrequenciesToBothDropDownsExactly)
{
    // The journal is shared: the factory's lambda holds its own reference, so elements can be made
    // and written down for as long as the factory keeps the lambda.
    const auto dropDowns = std::make_shared<Journal>();
    // The replacement has to be registered before Open(), because the page's drop-down elements
    // are created during the load and would otherwise be the real ones.
    page->factory->AddElement(L"drop-down", [dropDowns](const std::wstring& tag) -> ObjectLocalPtr<dom::HtmlCustomElement> {
        return Make<JournalCustomElement>(tag, dropDowns);
    });
    SettingsPage::Store(L"RefreshSnapshotFrequencySH", L"3");
    SettingsPage::Store(L"RefreshSnapshotFrequencySZ", L"5");
    ASSERT_TRUE(Open());
    // Takes what has gathered since the last look and keeps the calls alone, so other lines the
    // elements write do not disturb the exact lists below.
    const auto calls = [&] {
        std::vector<std::string> made;
        for (const std::string& line : dropDowns->Take()) {
            if (line.find(" call ") != std::string::npos) {
                made.push_back(line);
            }
        }
        return made;
    };
    // Throws away the calls made by the opening, so that the next look holds nothing but the
    // result of the click.
    calls();
    Click(L".subscribe-type-checkbox-ten");
    // Two equal lines are expected, one for each drop-down. The order shows only in the next list,
    // where 3 belongs to SH and 5 to SZ, so SH is called first.
    EXPECT_THAT(calls(), ElementsAre("drop-down call /drop-down/SetText({\"set-text\":\"实时\",\"set-key\":\"0\"})",
                                     "drop-down call /drop-down/SetText({\"set-text\":\"实时\",\"set-key\":\"0\"})"));
    EXPECT_EQ(page->AttrInPage(kPage, kSH, L"disabled"), L"true");
    EXPECT_EQ(page->AttrInPage(kPage, kSZ, L"disabled"), L"true");
    Click(L".subscribe-type-checkbox-thousand");
    EXPECT_THAT(calls(), ElementsAre("drop-down call /drop-down/SetText({\"set-text\":\"300毫秒\",\"set-key\":\"3\"})",
                                     "drop-down call /drop-down/SetText({\"set-text\":\"1000毫秒\",\"set-key\":\"5\"})"));
    EXPECT_EQ(page->AttrInPage(kPage, kSH, L"disabled"), L"false");
    // Thousand is chosen already, so the click must make no call at all. Even a repeat with the
    // same parameters would fail here.
    Click(L".subscribe-type-checkbox-thousand");
    EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(SubscribleSettingTest, AStoredFrequencyOfNoOptionLeavesTheThousandGearsMemoryEmpty)
{
    // None of these names an option: 9 is beyond the list, -1 is below it, "x3" has a letter in
    // front and "03a" has one behind. The last two would pass as 3 if a number were picked out of
    // the text.
    for (const wchar_t* stored : {L"9", L"x3", L"-1", L"03a"}) {
        SCOPED_TRACE(Narrow(stored));
        Fresh();
        SettingsPage::Store(L"RefreshSnapshotFrequencySH", stored);
        ASSERT_TRUE(page->LoadAndOpen());
        page->ShowTab(kPage);
        // Going to ten and back makes the thousand gear put back what it remembers. As the stored
        // value was refused, it puts back an empty text and an empty id instead of a made-up
        // default.
        page->ClickInPage(kPage, L".subscribe-type-checkbox-ten");
        page->ClickInPage(kPage, L".subscribe-type-checkbox-thousand");
        EXPECT_EQ(page->DropDownText(kPage, kSH), L"");
        EXPECT_EQ(page->AttrInPage(kPage, kSH, L"select-id"), L"");
    }
}

TEST_F(SubscribleSettingTest, TogglesAndTheLimitPairNeverLeaveThePairEmpty)
{
    ASSERT_TRUE(Open());
    const std::string first = Checkboxes();
    for (const wchar_t* toggle : {L".subscribe-type-checkbox-linked", L".subscribe-type-checkbox-step-trade",
                                  L".record-checkbox", L".subscribe-tips-checkbox", L".subscribe-bid-checkbox"}) {
        Click(toggle);
    }
    // From "1011011001" the five clicks flip positions 2, 3, 5, 6 and 7, counted from 0, which
    // gives "1000000101". The gears, the order list and the limit pair keep their states.
    EXPECT_EQ(Checkboxes(), "1000000101");
    // The same clicks again have to undo the first round exactly, so a toggle that works in one
    // direction only is found here.
    for (const wchar_t* toggle : {L".subscribe-type-checkbox-linked", L".subscribe-type-checkbox-step-trade",
                                  L".record-checkbox", L".subscribe-tips-checkbox", L".subscribe-bid-checkbox"}) {
        Click(toggle);
    }
    EXPECT_EQ(Checkboxes(), first);

    // The rows build on each other, as no new page is made between them. The pair starts as "01";
    // the first and third rows click the box already selected, which must stay selected, while the
    // second and fourth move the selection across.
    struct Case {
        const wchar_t* clicked;
        const char* pair;
    } const cases[] = {
        {L".subscribe-limit-reject-checkbox", "01"}, {L".subscribe-limit-checkbox", "10"},
        {L".subscribe-limit-checkbox", "10"},        {L".subscribe-limit-reject-checkbox", "01"},
    };
    for (const Case& test : cases) {
        Click(test.clicked);
        EXPECT_EQ(Checkboxes().substr(8), test.pair) << Narrow(test.clicked);
    }
    // The clicks changed the page alone. The key was never stored, so it still reads as empty.
    EXPECT_EQ(SettingsPage::Stored(L"DisplaySet_SubscribleLimit"), L"");
}

TEST_F(SubscribleSettingTest, TheLayoutAndCountDropDownsHoldTheirChoice)
{
    ASSERT_TRUE(Open());
    Choose(kLayout, 1);
    EXPECT_EQ(DropDown(kLayout), "左债右股/1");
    Choose(kRecordCount, 2);
    // The number after the slash is the entry's index and not the count: entry 2 shows 20, and the
    // save below stores "2".
    EXPECT_EQ(DropDown(kRecordCount), "20/2");
    page->Save();
    EXPECT_EQ(SettingsPage::Stored(L"Show_Stock_Bond_Num"), L"1");
    EXPECT_EQ(SettingsPage::Stored(L"ShowHistory_Subscribe_Num"), L"2");
}

// The gear broadcast goes before anything is stored, only when the stored gear is empty or changes.
TEST_F(SubscribleSettingTest, TheGearBroadcastGoesOnlyWhenTheStoredGearIsEmptyOrChanges)
{
    // The sent value says whether thousand is the gear being saved: "true" goes with a saved "0",
    // "false" with a saved "1". With "0" stored and ten clicked, "change false" is sent and "1" is
    // stored. In the last row the page goes from ten to thousand and saves "0", yet no broadcast
    // is expected.
    struct Case {
        const wchar_t* stored;
        bool clickTenth;
        std::vector<std::string> sent;
        const wchar_t* saved;
    } const cases[] = {
        {L"", false, {"broadcast /subscribe-type-checkbox-thousand/change true"}, L"0"},
        {L"", true, {"broadcast /subscribe-type-checkbox-thousand/change false"}, L"1"},
        {L"0", false, {}, L"0"},
        {L"0", true, {"broadcast /subscribe-type-checkbox-thousand/change false"}, L"1"},
        {L"1", false, {}, L"1"},
        {L"1", true, {"broadcast /subscribe-type-checkbox-thousand/change true"}, L"0"},
        {L"2", true, {}, L"0"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(Narrow(test.stored) + (test.clickTenth ? " clicked" : ""));
        Fresh();
        SettingsPage::Store(L"DisplaySnapshotGear", test.stored);
        SettingsPage::Store(L"DisplayDelegateQueue", L"0");
        SettingsPage::Store(L"DisplayTransactionByTransaction", L"1");
        std::vector<std::wstring> storedAtBroadcast;
        // Set on the page just made, since the callback belongs to one page and is gone after the
        // next Fresh(). It reads the storage at the very moment of the broadcast, which cannot be
        // seen any more once Save() has returned.
        page->onBroadcast = [&](const std::wstring& name, const std::wstring&) {
            if (name == L"/subscribe-type-checkbox-thousand/change") {
                storedAtBroadcast = {SettingsPage::Stored(L"DisplaySnapshotGear"),
                                     SettingsPage::Stored(L"RelationConvertibleBondsAndPositiveShares")};
            }
        };
        ASSERT_TRUE(page->LoadAndOpen());
        page->ShowTab(kPage);
        // "2" shows the tenth gear: the click then goes to the thousand gear.
        if (test.clickTenth) {
            page->ClickInPage(kPage, std::wstring(test.stored) == L"2" || std::wstring(test.stored) == L"1"
                                        ? L".subscribe-type-checkbox-thousand"
                                        : L".subscribe-type-checkbox-ten");
        }
        // Drops what the opening and the click have sent, so that the list below comes from the
        // save alone.
        page->Heard();
        page->Save();
        std::vector<std::string> sent;
        for (const std::string& line : page->Heard()) {
            if (line.find("thousand") != std::string::npos) {
                sent.push_back(line);
            }
        }
        EXPECT_EQ(sent, test.sent);
        if (!test.sent.empty()) {
            // At the broadcast the gear key still holds its old value and the linked key, which
            // this test never stores, is still empty. A save that wrote either of them first would
            // show its new value here.
            EXPECT_EQ(storedAtBroadcast, (std::vector<std::wstring>{test.stored, L""}));
        }
        EXPECT_EQ(SettingsPage::Stored(L"DisplaySnapshotGear"), test.saved);
        // Saving the tenth gear also writes "0" to this key, the one without a market suffix. With
        // the thousand gear it stays untouched.
        EXPECT_EQ(SettingsPage::Stored(L"RefreshSnapshotFrequency"), std::wstring(test.saved) == L"1" ? L"0" : L"");
    }
}

TEST_F(SubscribleSettingTest, TheOrderListAndStepTradeEventsGoOnlyWhenTheStoredValueIsEmptyOrDiffers)
{
    // Two clicks on step-trade bring it back to the stored "1", so nothing is sent; one click
    // leaves it off and sends "false". The queue value "true" shows as on but differs from the "1"
    // a save writes, so its event goes out although nobody clicked.
    struct Case {
        const wchar_t* storedQueue;
        const wchar_t* storedTrades;
        int tradeClicks;
        std::vector<std::string> sent;
    } const cases[] = {
        {L"", L"", 0,
         {"event /subscribe-type-checkbox-order-list/change false", "event /subscribe-type-checkbox-step-trade/change true"}},
        {L"0", L"1", 0, {}},
        {L"0", L"1", 2, {}},
        {L"0", L"1", 1, {"event /subscribe-type-checkbox-step-trade/change false"}},
        {L"1", L"0", 0, {}},
        {L"true", L"1", 0, {"event /subscribe-type-checkbox-order-list/change true"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(Narrow(test.storedQueue) + "/" + Narrow(test.storedTrades) + " " + std::to_string(test.tradeClicks));
        Fresh();
        SettingsPage::Store(L"DisplayDelegateQueue", test.storedQueue);
        SettingsPage::Store(L"DisplayTransactionByTransaction", test.storedTrades);
        ASSERT_TRUE(page->LoadAndOpen());
        page->ShowTab(kPage);
        for (int click = 0; click < test.tradeClicks; ++click) {
            page->ClickInPage(kPage, L".subscribe-type-checkbox-step-trade");
        }
        page->Heard();
        page->Save();
        std::vector<std::string> sent;
        for (const std::string& line : page->Heard()) {
            if (line.find("order-list") != std::string::npos || line.find("step-trade") != std::string::npos) {
                sent.push_back(line);
            }
        }
        EXPECT_EQ(sent, test.sent);
        const std::wstring queue = test.storedQueue;
        // A save brings the queue key to two spellings: empty and "0" become "0", while "1" and
        // "true" become "1".
        EXPECT_EQ(SettingsPage::Stored(L"DisplayDelegateQueue"), queue.empty() || queue == L"0" ? L"0" : L"1");
    }
}

TEST_F(SubscribleSettingTest, ASaveStoresEveryKeyThenBroadcastsClosesAndHints)
{
    // With "0" stored and thousand left chosen, the gear does not change. Its broadcast is
    // therefore missing from the exact list further down.
    SettingsPage::Store(L"DisplaySnapshotGear", L"0");
    ASSERT_TRUE(Open());
    Click(L".subscribe-bid-checkbox");
    Click(L".subscribe-limit-checkbox");
    page->Heard();
    page->Save();
    const std::map<std::wstring, std::wstring> expected = {
        {L"DisplaySnapshotGear", L"0"},
        {L"RelationConvertibleBondsAndPositiveShares", L"true"},
        {L"DisplayDelegateQueue", L"0"},
        {L"DisplayTransactionByTransaction", L"1"},
        {L"DisplaySet_History_Subscrible_Records", L"1"},
        {L"DisplaySet_Is_Show_Tips", L"true"},
        {L"DisplaySet_Is_Show_Avgbid", L"true"},
        {L"DisplaySet_SubscribleLimit", L"1"},
        {L"RefreshSnapshotFrequencySH", L"0"},
        {L"RefreshSnapshotFrequencySZ", L"0"},
        {L"ShowHistory_Subscribe_Num", L"0"},
        {L"Show_Stock_Bond_Num", L"0"},
        {L"ShowSettingInitial", L"true"},
    };
    // Read back from the disk and compared beside the values in memory, so a key that was set but
    // not written out is noticed.
    const std::map<std::wstring, std::wstring> disk = page->StoredOnDisk();
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(SettingsPage::Stored(key), value) << Narrow(key);
        EXPECT_EQ(disk.count(key) == 1 ? disk.at(key) : L"<none>", value) << Narrow(key);
    }
    // One flush covers the whole save; writing out after each key would give a higher number.
    EXPECT_EQ(page->flushes.Take(), 1);
    // The order is part of the check: the two change events come first, then the two board
    // broadcasts, and the closing event last. The blank at the end of a line is what separates the
    // name from its empty value.
    EXPECT_THAT(page->Heard(), ElementsAre("event /subscribe-type-checkbox-order-list/change false",
                                            "event /subscribe-type-checkbox-step-trade/change true",
                                            "broadcast /quotation-board/seetting-change ",
                                            "broadcast /quotation-board/avgbidtable-change ",
                                            "event /close-dialogExtend-general-setting "));
    EXPECT_FALSE(page->IsOpen());
    EXPECT_THAT(page->Hints(), ElementsAre("提示|订阅设置保存成功！"));
}

// The hint follows the state being saved, not the one stored earlier: the box is cleared in the
// same session, and the save is already silent.
TEST_F(SubscribleSettingTest, ASaveWithTheTipsUnselectedStoresFalseAndShowsNoHint)
{
    ASSERT_TRUE(Open());
    Click(L".subscribe-tips-checkbox");
    page->Save();
    EXPECT_EQ(SettingsPage::Stored(L"DisplaySet_Is_Show_Tips"), L"false");
    EXPECT_THAT(page->Hints(), IsEmpty());
}

TEST_F(SubscribleSettingTest, RestoreThenSaveStoresTheDefaults)
{
    // Each value here differs from its default, so a control that the restore forgets keeps
    // showing the stored state and fails the checks below.
    for (const auto& [key, value] :
         {std::pair{L"DisplaySnapshotGear", L"1"}, std::pair{L"DisplaySet_SubscribleLimit", L"1"},
          std::pair{L"DisplaySet_Is_Show_Avgbid", L"true"}, std::pair{L"Show_Stock_Bond_Num", L"1"},
          std::pair{L"ShowHistory_Subscribe_Num", L"2"}, std::pair{L"RelationConvertibleBondsAndPositiveShares", L"false"},
          std::pair{L"DisplaySet_Is_Show_Tips", L"false"}, std::pair{L"DisplayTransactionByTransaction", L"0"}}) {
        SettingsPage::Store(key, value);
    }
    ASSERT_TRUE(Open());
    // The restore button belongs to the dialog around the tabs, so it is clicked in the shell and
    // not in the page.
    page->ClickInShell(L".general-setting-bottom-restore-default");
    EXPECT_EQ(Checkboxes(), "1011011001");
    EXPECT_EQ(DropDown(kSH), "实时/0");
    EXPECT_EQ(DropDown(kLayout), "左股右债/0");
    EXPECT_EQ(DropDown(kRecordCount), "5/0");
    EXPECT_EQ(SettingsPage::Stored(L"DisplaySnapshotGear"), L"1") << "a restore stores nothing";
    page->Save();
    // Now the defaults must replace what was stored at the start, for example gear "1" by "0" and
    // count "2" by "0". The two frequency keys are checked as well, although this test stored
    // nothing for them.
    for (const auto& [key, value] :
         {std::pair{L"DisplaySnapshotGear", L"0"}, std::pair{L"DisplaySet_SubscribleLimit", L"0"},
          std::pair{L"DisplaySet_Is_Show_Avgbid", L"false"}, std::pair{L"Show_Stock_Bond_Num", L"0"},
          std::pair{L"ShowHistory_Subscribe_Num", L"0"}, std::pair{L"RefreshSnapshotFrequencySH", L"0"},
          std::pair{L"RefreshSnapshotFrequencySZ", L"0"}, std::pair{L"RelationConvertibleBondsAndPositiveShares", L"true"},
          std::pair{L"DisplaySet_Is_Show_Tips", L"true"}, std::pair{L"DisplayTransactionByTransaction", L"1"}}) {
        EXPECT_EQ(SettingsPage::Stored(key), value) << Narrow(key);
    }
}

}  // namespace
}  // namespace norvane::tessel::test
