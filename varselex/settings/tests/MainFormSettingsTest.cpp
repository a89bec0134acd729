/*
 * Drives the main form's server settings dialog with synthetic mouse and key input and checks what
 * is shown, what is stored and which calls reach the route table. The fixture puts a journalling
 * element in place of login-route-table before the page loads; a test then opens the dialog, acts,
 * and reads the journal. Taking a journal empties it, so a check sees just what came after the
 * last take. Page content is read inside OnShown callbacks that copy plain values out to the test.
 * The last test stands apart from the fixture and checks that changes saved in the general
 * settings reach the quotation boards.
 */
#include "dataservice/service/DataService.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/testsupport/Journal.h"
#include "tesselcore/testsupport/WindowTestSupport.h"
#include "tesselcore/ui/MessageBox.h"
#include "varselex/bars/FormControls.h"
#include "varselex/settings/tests/SettingsPage.h"
#include "varselex/shell/MainFormScript.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// Opens the server confirmation as no button of the page does.
struct MainFormProbe {
    static void OpenServerConfirmation(MainFormScript& script)
    {
        // Uses the script's own dialog content at the size the save test expects of the real
        // confirmation, but without a click on the save button before it.
        ui::MessageBox(script.m_serverConfirmDialog).Build(script.GetDocument()).SetSize(360, 142).SetModal(true).Open();
    }
};

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const wchar_t* kHead = L".server-quote-site-content";

// The server settings dialog and its quote-site selector on the main form, with a stand-in route table
// that writes its calls to a journal.
class MainFormSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.factory->AddElement(L"login-route-table", [this](const std::wstring& tag) -> ObjectLocalPtr<dom::HtmlCustomElement> {
            return Make<JournalCustomElement>(tag, routeTable, CustomTag{L"<div class=\"stand-in-table\"></div>", L"", false});
        });
        // A fatal failure in SetUp keeps the test body from running, so no test works on a page
        // that did not load.
        ASSERT_TRUE(page.Load());
    }
    // The bottom bar's own ".setting-frame", in its closed content.
    void OpenServerDialog()
    {
        Rect opener;
        // The button sits in the shadow root of bottom-menu, so the query must enter that root
        // before Find. SettingsPage::Open clicks the same selector without entering the bar and
        // gets the general settings dialog instead.
        page.harness.OnShown(L"bottom-menu", [&](Query bar) {
            bar.SetShadowRootMode(true);
            opener = bar.Find(L".setting-frame").OffsetRect();
        });
        // A failed ASSERT leaves this helper only, not the calling test; the test goes on and its
        // own checks fail after it.
        ASSERT_GT(opener.right - opener.left, 0);
        page.harness.Click((opener.left + opener.right) / 2, (opener.top + opener.bottom) / 2);
        // Drops what opening the dialog wrote to both journals, so a test's later checks start
        // from an empty record.
        page.Heard();
        routeTable->Take();
    }
    // Gives an empty rectangle when the selector has no box, so a size check fails on its numbers
    // and nothing is dereferenced.
    Rect Box(const std::wstring& selector)
    {
        return page.harness.BoxOf(selector).value_or(Rect());
    }
    void ClickOn(const std::wstring& selector, int index = 0)
    {
        Rect box;
        // The box is measured in the callback and clicked after it returns, at its centre. With
        // several matches index picks one, counted from 0.
        page.harness.OnShown(selector, [&](Query found) { box = found.Eq(index).OffsetRect(); });
        ASSERT_GT(box.right - box.left, 0) << Narrow(selector);
        page.harness.Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    }
    std::wstring Attr(const std::wstring& selector, const std::wstring& name)
    {
        std::wstring value;
        page.harness.OnShown(selector, [&](Query found) { value = found.Eq(0).Attr(name); });
        return value;
    }
    std::string Text(const std::wstring& selector) { return page.harness.TextOf(selector); }
    // Zero stands for content that is not in the page, which is how the tests check that a dialog
    // or list has closed.
    int Count(const std::wstring& selector)
    {
        int count = 0;
        page.harness.OnShown(selector, [&](Query found) { count = found.GetLength(); });
        return count;
    }
    // The selector head as "<show>[ active] | [active ]<icon>", active for the classes of the open look.
    std::string Head()
    {
        std::string head;
        page.harness.OnShown(kHead, [&](Query found) {
            // The icon is taken by its place as the head's last child, so a new element put after
            // it would change what this reads.
            const Query icon = found.LastChild();
            head = Narrow(found.Attr(L"show") + (found.HasClass(L"quote-site-content-active") ? L" active" : L"") + L" | " +
                          (icon.HasClass(L"quote-site-icon-active") ? L"active " : L"") + icon.Text());
        });
        return head;
    }
    std::vector<std::string> TableCalls()
    {
        // Lines without " call " are dropped here, yet Take has removed them from the journal as
        // well, so they cannot be read afterwards.
        std::vector<std::string> calls;
        for (const std::string& line : routeTable->Take()) {
            if (line.find(" call ") != std::string::npos) {
                calls.push_back(line);
            }
        }
        return calls;
    }
    MainFormScript& Script()
    {
        MainFormScript* script = nullptr;
        page.harness.harness().OnWindow([&] {
            // The scripts are walked inside OnWindow, and the first one that is a MainFormScript
            // is kept; the cast gives null for other kinds, which leaves the search going.
            for (const ObjectLocalPtr<tessel::Script>& each : page.harness.harness().ShownDocument()->GetScripts()) {
                script = script != nullptr ? script : dynamic_cast<MainFormScript*>(each.Get());
            }
        });
        EXPECT_NE(script, nullptr);
        return *script;
    }

    // Declared before page and so destroyed after it: the page closes its elements while the
    // journal they write to still exists.
    const std::shared_ptr<Journal> routeTable = std::make_shared<Journal>();
    SettingsPage page;
};

// Both constants follow the format of Head(). They differ in the show attribute, both active
// classes and the icon, so a half-changed head matches neither.
constexpr const char* kOpenHead = "true active | active \xEE\x9A\x94";
constexpr const char* kClosedHead = "false | \xEE\x9A\x91";

TEST_F(MainFormSettingsTest, TheBottomBarOpensTheServerDialogAndItsSaveTheConfirmation)
{
    EXPECT_EQ(Count(L".setting-dialog"), 0) << "kept out of the page until asked for";
    OpenServerDialog();
    const Rect box = Box(L".tessel-ui-message-box");
    EXPECT_EQ(box.right - box.left, 660);
    EXPECT_EQ(box.bottom - box.top, 385);
    // 1280 is the window width set in SettingsPage's constructor, so a centred box of 660 starts
    // at 310 and ends at 970.
    EXPECT_EQ(box.left, (1280 - 660) / 2);
    EXPECT_EQ(Count(L".tessel-ui-message-box-frame-modal"), 1);
    EXPECT_EQ(Text(L".bolt-reconnection-time-show"), "15");

    ClickOn(L".server-setting-save-button");
    // Modal frames are counted to see the stacking: one for the server dialog, two once the
    // confirmation lies over it.
    EXPECT_EQ(Count(L".tessel-ui-message-box-frame-modal"), 2);
    page.harness.OnShown(L".server-confirm-dialog", [](Query dialog) {
        // Both open boxes match .tessel-ui-message-box, so the confirmation's box is found upwards
        // from its own content.
        const Rect confirm = dialog.Closest(L".tessel-ui-message-box").OffsetRect();
        EXPECT_EQ(confirm.right - confirm.left, 360);
        EXPECT_EQ(confirm.bottom - confirm.top, 142);
    });
    // Its cancel goes back to the open server dialog, which its cancel button closes.
    ClickOn(L"#cancel-button");
    EXPECT_EQ(Count(L".server-confirm-dialog"), 0);
    EXPECT_EQ(Count(L".setting-dialog"), 1);
    ClickOn(L".server-setting-cancel-button");
    EXPECT_EQ(Count(L".setting-dialog"), 0);
    // Opened again to try the second way out, the close icon. None of the ways out may have called
    // the route table, which the last check covers for the whole test.
    OpenServerDialog();
    ClickOn(L".setting-dialog-close-icon");
    EXPECT_EQ(Count(L".setting-dialog"), 0);
    EXPECT_THAT(TableCalls(), IsEmpty());
}

// Escape closes the topmost box: the confirmation, which saves nothing, then the server dialog.
TEST_F(MainFormSettingsTest, EscapeClosesTheConfirmationAndThenTheServerDialog)
{
    OpenServerDialog();
    ClickOn(L".server-setting-save-button");
    ASSERT_EQ(Count(L".server-confirm-dialog"), 1);
    page.harness.KeyDown(FormControls::kEscape);
    EXPECT_EQ(Count(L".server-confirm-dialog"), 0);
    EXPECT_EQ(Count(L".setting-dialog"), 1);
    page.harness.KeyDown(FormControls::kEscape);
    EXPECT_EQ(Count(L".setting-dialog"), 0);
    EXPECT_THAT(TableCalls(), IsEmpty());
}

TEST_F(MainFormSettingsTest, TheReconnectionIntervalStaysFromTenToSixty)
{
    OpenServerDialog();
    // The rows run on from each other in one dialog, so their order matters. From the initial 15,
    // 45 adds give 60 and one more stays at 60; one sub gives 59, 49 more give 10, another stays
    // at 10, and an add gives 11. The last row shows that presses at the limit are not saved up.
    struct Step {
        const wchar_t* button;
        int times;
        const char* shown;
    } const steps[] = {
        {L".bolt-reconnection-add-button", 45, "60"}, {L".bolt-reconnection-add-button", 1, "60"},
        {L".bolt-reconnection-sub-button", 1, "59"},  {L".bolt-reconnection-sub-button", 49, "10"},
        {L".bolt-reconnection-sub-button", 1, "10"},  {L".bolt-reconnection-add-button", 1, "11"},
    };
    for (const Step& step : steps) {
        for (int time = 0; time < step.times; ++time) {
            ClickOn(step.button);
        }
        EXPECT_EQ(Text(L".bolt-reconnection-time-show"), step.shown) << Narrow(step.button) << " " << step.times;
    }
    // The check toggles its look only.
    const auto active = [&] {
        bool has = false;
        page.harness.OnShown(L".server-bolt-reconnection-checkbox", [&](Query box) { has = box.HasClass(L"bolt-reconnection-active"); });
        return has;
    };
    EXPECT_FALSE(active());
    ClickOn(L".server-bolt-reconnection-checkbox");
    EXPECT_TRUE(active());
    EXPECT_EQ(Text(L".server-bolt-reconnection-checkbox"), "\xEE\x9A\xA4");
    ClickOn(L".server-bolt-reconnection-checkbox");
    EXPECT_FALSE(active());
    EXPECT_EQ(Text(L".server-bolt-reconnection-checkbox"), "");
    EXPECT_EQ(SettingsPage::Stored(L"DisplaySet_Is_Show_Tips"), L"");
}

TEST_F(MainFormSettingsTest, AConfirmedSaveCallsTheRouteTableClosesBothAndHints)
{
    // Of these two stored values only "false" suppresses the hint; the other round expects exactly
    // one more.
    for (const wchar_t* tips : {L"", L"false"}) {
        SCOPED_TRACE(Narrow(tips));
        SettingsPage::Store(L"DisplaySet_Is_Show_Tips", tips);
        OpenServerDialog();
        // Counted anew in each round, because a hint from the first round may still be on the page
        // in the second.
        const std::size_t hints = page.Hints().size();
        ClickOn(L".server-setting-save-button");
        ClickOn(L"#confirm-button");
        EXPECT_THAT(TableCalls(), ElementsAre("login-route-table call /send-route-table-save(MainFormScript)"));
        EXPECT_EQ(Count(L".setting-dialog"), 0);
        EXPECT_EQ(Count(L".server-confirm-dialog"), 0);
        if (std::wstring(tips) == L"false") {
            EXPECT_EQ(page.Hints().size(), hints);
        } else {
            ASSERT_EQ(page.Hints().size(), hints + 1);
            EXPECT_EQ(page.Hints().back(), "提示：|服务器设置保存成功!");
        }
    }
}

TEST_F(MainFormSettingsTest, AConfirmationWithoutAPendingSaveDoesNothing)
{
    OpenServerDialog();
    ClickOn(L".server-setting-save-button");
    // Closing the confirmation by its close icon gives up the save that the button had asked for.
    // The probe then shows the same confirmation with nothing pending, and its confirm button must
    // neither call the table nor close a box.
    ClickOn(L".main-form-dialog-close");
    EXPECT_EQ(Count(L".server-confirm-dialog"), 0);
    MainFormScript& script = Script();
    page.harness.OnShown(L"body", [&](Query) { MainFormProbe::OpenServerConfirmation(script); });
    // The box was opened from code and not by input through the harness, so a frame is drawn
    // before ClickOn measures its button.
    page.harness.harness().DrawFrame();
    ClickOn(L"#confirm-button");
    EXPECT_THAT(TableCalls(), IsEmpty());
    EXPECT_EQ(Count(L".server-confirm-dialog"), 1);
    EXPECT_EQ(Count(L".setting-dialog"), 1);
}

TEST_F(MainFormSettingsTest, TheHintChoiceIsStoredAndFlushedAtOnce)
{
    for (const wchar_t* choice : {L"false", L"true"}) {
        dataservice::GetDataService()->BroadcastMessage(L"/RealTimeHint/hint-checked", choice);
        // The broadcast has to be handled to the end before storage and flushes are looked at.
        page.harness.RunUntilIdle();
        EXPECT_EQ(SettingsPage::Stored(L"DisplaySet_Is_Show_Tips"), choice);
        // Take resets the count, so each round must show one flush of its own; the disk check
        // after it shows that the flush held the new value.
        EXPECT_EQ(page.flushes.Take(), 1);
        EXPECT_EQ(page.StoredOnDisk().at(L"DisplaySet_Is_Show_Tips"), choice);
    }
    // This name merely begins like the handled one. The stored value stays "true" from the loop's
    // last round and nothing is flushed, so a match by prefix would fail here.
    dataservice::GetDataService()->BroadcastMessage(L"/RealTimeHint/hint-checked-not", L"false");
    page.harness.RunUntilIdle();
    EXPECT_EQ(SettingsPage::Stored(L"DisplaySet_Is_Show_Tips"), L"true");
    EXPECT_EQ(page.flushes.Take(), 0);
}

TEST_F(MainFormSettingsTest, APressInTheRouteTableStartsNoWindowDrag)
{
    OpenServerDialog();
    // Drops the native calls made while the dialog opened.
    page.harness.nativeCalls().Take();
    const Rect table = Box(L".login-route-table");
    page.harness.MouseDown((table.left + table.right) / 2, (table.top + table.bottom) / 2);
    page.harness.MouseUp((table.left + table.right) / 2, (table.top + table.bottom) / 2);
    // The press and release on the table together give one native call, drag-invalidation. The
    // press on the title below gives none, so the call belongs to the table and not to every press
    // in the dialog.
    EXPECT_THAT(page.harness.nativeCalls().Take(), ElementsAre(NativeCallRecorder::Call{L"", L"drag-invalidation"}));
    const Rect title = Box(L".setting-dialog-title-text");
    page.harness.MouseDown(title.left + 2, title.top + 2);
    EXPECT_THAT(page.harness.nativeCalls().Take(), IsEmpty());
}

TEST_F(MainFormSettingsTest, TheSelectorOpensItsListAndAnyClickOnTheHeadThenClosesIt)
{
    OpenServerDialog();
    EXPECT_EQ(Head(), kClosedHead);
    ClickOn(kHead);
    EXPECT_EQ(Head(), kOpenHead);
    EXPECT_EQ(Count(L".quote-site-item"), 2);
    const Rect head = Box(kHead);
    const Rect list = Box(L".quote-site-dropdown");
    EXPECT_EQ(list.left, head.left);
    // The list hangs 4 pixels under the head and shares its left edge.
    EXPECT_EQ(list.top, head.bottom + 4);
    ClickOn(kHead);
    EXPECT_EQ(Head(), kClosedHead);
    EXPECT_EQ(Count(L".quote-site-item"), 0) << "the list does not open again";
}

// What closes the open list and how the head looks after it.
TEST_F(MainFormSettingsTest, WhatClosesTheListDecidesTheHeadsLook)
{
    OpenServerDialog();
    const Rect dialog = Box(L".setting-dialog");
    // The three points inside the dialog lie 20 pixels in from its lower left corner, away from
    // the head and its list. The last one, at x 40, is left of the dialog, whose box starts at
    // 310; there the list closes but the head keeps its open look.
    struct Case {
        const char* what;
        std::function<void()> close;
        const char* head;
    } const cases[] = {
        {"a press elsewhere in the dialog", [&] { page.harness.Click(dialog.left + 20, dialog.bottom - 20); }, kClosedHead},
        {"the wheel", [&] { page.harness.Wheel(dialog.left + 20, dialog.bottom - 20, 120); }, kClosedHead},
        {"the context menu", [&] { page.harness.ContextMenu(dialog.left + 20, dialog.bottom - 20); }, kClosedHead},
        {"a press beside the dialog", [&] { page.harness.Click(40, 700); }, kOpenHead},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ClickOn(kHead);
        ASSERT_EQ(Head(), kOpenHead);
        test.close();
        EXPECT_EQ(Count(L".quote-site-item"), 0);
        EXPECT_EQ(Head(), test.head);
        // A head left in its open look takes one click to collapse without opening the list. This
        // also gives the next case the closed head it starts from.
        if (Head() == kOpenHead) {
            ClickOn(kHead);
            EXPECT_EQ(Head(), kClosedHead) << "the next click only collapses it";
        }
    }
}

TEST_F(MainFormSettingsTest, AnItemShowsItsTextAndPassesItsIndexToTheRouteTable)
{
    OpenServerDialog();
    ClickOn(kHead);
    ClickOn(L".quote-site-item", 1);
    EXPECT_EQ(Text(L".server-quote-site-name"), "深圳站点");
    EXPECT_EQ(Head(), kClosedHead);
    EXPECT_EQ(Count(L".quote-site-item"), 0);
    EXPECT_THAT(TableCalls(), ElementsAre("login-route-table call /send-quote-site-index(1)"));

    ClickOn(kHead);
    // With the index attribute emptied, the message carries an empty parameter although the item
    // is still the first. The value sent is thus read from the attribute at the click, not worked
    // out from the item's position.
    page.harness.OnShown(L".quote-site-item", [](Query items) { items.Eq(0).Attr(L"index", L""); });
    ClickOn(L".quote-site-item", 0);
    EXPECT_EQ(Text(L".server-quote-site-name"), "上海站点");
    EXPECT_THAT(TableCalls(), ElementsAre("login-route-table call /send-quote-site-index()"));
}

// The dialog lies outside the main frame; the subscription page's changes reach every board all the same.
TEST(MainFormSettingsBoardsTest, TheSubscriptionPagesChangesReachEveryBoard)
{
    SettingsPage page;
    // One journal serves all boards, and a line names only the tag, so the boards show as repeated
    // equal lines. The maker captures the pointer by value, which keeps the journal alive for the
    // elements although this local is destroyed before page.
    const auto boards = std::make_shared<Journal>();
    page.factory->AddElement(L"market-quotation-board", [boards](const std::wstring& tag) -> ObjectLocalPtr<dom::HtmlCustomElement> {
        return Make<JournalCustomElement>(tag, boards);
    });
    page.backends.market->SetCodeTable({MakeCodeTableItem("600000", L"浦发银行", "SH"), MakeCodeTableItem("000001", L"平安银行", "SZ")});
    // Each entry is the market followed by the code, with a comma after it: SH600000 is item
    // 600000 of SH in the table above. Storage and code table are filled before the page loads.
    SettingsPage::Store(L"SUBSCRIBE_QUOTE_LIST", L"SH600000,SZ000001,");
    SettingsPage::Store(L"DisplayDelegateQueue", L"0");
    SettingsPage::Store(L"DisplayTransactionByTransaction", L"1");
    ASSERT_TRUE(page.LoadAndOpen());
    page.ShowTab(L"subscribe-setting");
    page.ClickInPage(L"subscribe-setting", L".subscribe-type-checkbox-step-trade");
    // Emptied between the click and the save, so the lines checked below come from saving and not
    // from ticking the box.
    boards->Take();
    page.Save();
    std::vector<std::string> calls;
    for (const std::string& line : boards->Take()) {
        // Other traffic to the boards is left out; only the checkbox changes are compared.
        if (line.find("checkbox") != std::string::npos) {
            calls.push_back(line);
        }
    }
    EXPECT_THAT(calls, ElementsAre("market-quotation-board call /subscribe-type-checkbox-step-trade/change(false)",
                                   "market-quotation-board call /subscribe-type-checkbox-step-trade/change(false)"));
}

}  // namespace
}  // namespace norvane::tessel::test
