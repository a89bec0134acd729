/*
 * Checks the shell of the settings dialog by itself: its tabs, the confirmation before a save, the
 * restore button and the ways to close it. Clicks go into the shell, calls that reach a page are
 * read from the journal through Calls, and events and broadcasts that leave the shell through
 * Heard. Reading empties either record, so a check sees what happened since the last reading.
 */
#include "dataservice/service/DataService.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/testsupport/Journal.h"
#include "varselex/bars/FormControls.h"
#include "varselex/settings/tests/SettingsPage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The trailing space is part of the recorded text and is needed for the comparison to match.
constexpr const char* kCloseEvent = "event /close-dialogExtend-general-setting ";

// The shell over stand-ins of its three pages, which write their calls to pages.
class GeneralSettingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page.UseStandInPages(pages);
        ASSERT_TRUE(page.LoadAndOpen());
        pages->Take();
    }

    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        for (const std::string& line : pages->Take()) {
            // Lines of other kinds are lost here too, since Take has already emptied the journal.
            if (line.find(" call ") != std::string::npos) {
                calls.push_back(line);
            }
        }
        return calls;
    }
    std::string CurrentPage() { return Narrow(page.AttrInShell(L".general-setting-content", L"current-page")); }
    // Which of the three pages shows, as their hidden flags.
    std::vector<bool> PagesHidden()
    {
        // The order is fixed and the flags are inverted: {true, false, true} means that the
        // subscription page shows.
        return {page.HiddenInShell(L"show-setting"), page.HiddenInShell(L"subscribe-setting"),
                page.HiddenInShell(L"change-password")};
    }
    // The markers of pair 0 and pair 1: whether the selected one shows and the normal one hides.
    std::vector<bool> PairSelected()
    {
        // Both markers of a pair must agree; if the selected and the normal one showed together,
        // the pair would count as not selected.
        return {!page.HiddenInShell(L".log-select", 0) && page.HiddenInShell(L".log", 0),
                !page.HiddenInShell(L".log-select", 1) && page.HiddenInShell(L".log", 1)};
    }

    // Declared before page and therefore destroyed after it, so the journal is there for as long
    // as the dialog.
    const std::shared_ptr<Journal> pages = std::make_shared<Journal>();
    SettingsPage page;
};

TEST_F(GeneralSettingTest, OpensAFreshModalCloneAt750By570AndTheCloseEventClosesIt)
{
    // A missing box becomes a default Rect and fails the size checks, where value() would throw.
    const Rect box = page.harness.BoxOf(L".tessel-ui-message-box").value_or(Rect());
    EXPECT_EQ(box.right - box.left, 750);
    EXPECT_EQ(box.bottom - box.top, 570);
    int modal = 0;
    page.harness.OnShown(L".tessel-ui-message-box-frame-modal", [&](Query frames) { modal = frames.GetLength(); });
    EXPECT_EQ(modal, 1);
    const std::wstring first = page.AttrInShell(L".general-setting-content", L"current-page");
    EXPECT_EQ(first, L"show-setting");

    // The cancel button and the head's close glyph both ask the host, which closes the box.
    for (const wchar_t* closer : {L".general-setting-bottom-cancel", L".general-setting-head-right"}) {
        SCOPED_TRACE(Narrow(closer));
        std::wstring opened;
        // The identity has to be read before the click, as the closed shell can no longer be asked
        // for it.
        page.harness.OnShown(L"general-setting", [&](Query shell) { opened = shell.Uuid(); });
        page.ClickInShell(closer);
        EXPECT_THAT(page.Heard(), ElementsAre(kCloseEvent));
        EXPECT_FALSE(page.IsOpen());
        EXPECT_EQ(page.harness.BoxOf(L".tessel-ui-message-box"), std::nullopt);

        page.Open();
        ASSERT_TRUE(page.IsOpen());
        std::wstring reopened;
        page.harness.OnShown(L"general-setting", [&](Query shell) { reopened = shell.Uuid(); });
        EXPECT_NE(reopened, opened) << "each opening connects a clone of its own";
    }
}

TEST_F(GeneralSettingTest, ATabShowsItsPageWithItsMarkersRestoreButtonAndSaveText)
{
    EXPECT_EQ(PagesHidden(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(PairSelected(), (std::vector<bool>{true, false}));

    // The password page hides the restore button, changes the save text and selects the second
    // marker pair. It is visited twice, with other tabs after each visit, so all three have to
    // come back every time.
    struct Case {
        const wchar_t* tab;
        std::vector<bool> hidden;
        std::vector<bool> pair;
        bool restoreHidden;
        const char* saveText;
    } const cases[] = {
        {L"subscribe-setting", {true, false, true}, {true, false}, false, "保存"},
        {L"change-password", {true, true, false}, {false, true}, true, "确认修改"},
        {L"show-setting", {false, true, true}, {true, false}, false, "保存"},
        {L"change-password", {true, true, false}, {false, true}, true, "确认修改"},
        {L"subscribe-setting", {true, false, true}, {true, false}, false, "保存"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(Narrow(test.tab));
        page.ShowTab(test.tab);
        EXPECT_EQ(CurrentPage(), Narrow(test.tab));
        EXPECT_TRUE(page.HasClassInShell(std::wstring(L"#") + test.tab, L"general-setting-top-item-selected"));
        EXPECT_EQ(PagesHidden(), test.hidden);
        EXPECT_EQ(PairSelected(), test.pair);
        EXPECT_EQ(page.HiddenInShell(L".general-setting-bottom-restore-default"), test.restoreHidden);
        EXPECT_EQ(Narrow(page.TextInShell(L".general-setting-bottom-save")), test.saveText);
    }
    // The class checks above look only at the clicked tab; the count shows that no earlier tab
    // kept its selection.
    int selected = 0;
    page.InShell(L".general-setting-top-item-selected", [&](Query tabs) { selected = tabs.GetLength(); });
    EXPECT_EQ(selected, 1);
    EXPECT_THAT(Calls(), IsEmpty());
}

// A click on the selected tab does not show its page again: what the page's code hid stays hidden.
TEST_F(GeneralSettingTest, ClickingTheSelectedTabChangesNothing)
{
    page.ShowTab(L"change-password");
    // The page is hidden and the save text replaced by hand, because a tab switch that ran again
    // would undo both.
    page.InShell(L"change-password", [](Query shown) { shown.Hide(); });
    page.InShell(L".general-setting-bottom-save", [](Query save) { save.Text(L"kept"); });
    page.ShowTab(L"change-password");
    EXPECT_TRUE(page.HiddenInShell(L"change-password"));
    EXPECT_EQ(Narrow(page.TextInShell(L".general-setting-bottom-save")), "kept");
    EXPECT_EQ(CurrentPage(), "change-password");
}

TEST_F(GeneralSettingTest, TwoSaveClicksOpenOneConfirmationAndADismissalCallsNothing)
{
    for (const wchar_t* dismiss : {L"#cancel-button", L".setting-confirm-dialog-title-close"}) {
        SCOPED_TRACE(Narrow(dismiss));
        page.ClickInShell(L".general-setting-bottom-save");
        // The second click comes while the confirmation is open and must not stack another box on
        // it.
        page.ClickInShell(L".general-setting-bottom-save");
        EXPECT_EQ(page.ConfirmBoxes(), 1);
        const Rect box = page.ConfirmBox();
        EXPECT_EQ(box.right - box.left, 360);
        EXPECT_EQ(box.bottom - box.top, 142);
        // Centred over the shell, which the host centred in the window.
        EXPECT_EQ(box.left, (1280 - 360) / 2);
        // A box 142 high in a shell 570 high starts (570 - 142) / 2 = 214 below the shell's top,
        // which 289 therefore places at 75.
        EXPECT_EQ(box.top, 289);
        page.ClickInShell(dismiss);
        EXPECT_EQ(page.ConfirmBoxes(), 0);
        EXPECT_THAT(Calls(), IsEmpty());
        EXPECT_TRUE(page.IsOpen());
    }
}

// Escape closes the topmost box: the save's confirmation, which calls nothing, then the dialog.
TEST_F(GeneralSettingTest, EscapeClosesTheConfirmationAndThenTheDialog)
{
    page.ClickInShell(L".general-setting-bottom-save");
    ASSERT_EQ(page.ConfirmBoxes(), 1);
    page.harness.KeyDown(FormControls::kEscape);
    // One key press closes one box, so the dialog has to survive the first Escape.
    EXPECT_EQ(page.ConfirmBoxes(), 0);
    EXPECT_TRUE(page.IsOpen());
    page.harness.KeyDown(FormControls::kEscape);
    EXPECT_FALSE(page.IsOpen());
    EXPECT_THAT(Calls(), IsEmpty());
}

TEST_F(GeneralSettingTest, AConfirmedSaveCallsTheShownPageAndClosesTheConfirmationOnly)
{
    for (const wchar_t* shown : {L"show-setting", L"subscribe-setting", L"change-password"}) {
        SCOPED_TRACE(Narrow(shown));
        page.ShowTab(shown);
        page.Save();
        EXPECT_THAT(Calls(), ElementsAre(Narrow(shown) + " call /save/" + Narrow(shown) + "()"));
        EXPECT_EQ(page.ConfirmBoxes(), 0);
        EXPECT_TRUE(page.IsOpen()) << "the page closes the dialog when it saved";
        EXPECT_THAT(page.Heard(), IsEmpty());
    }
}

TEST_F(GeneralSettingTest, RestoreCallsTheShownPageAtOnce)
{
    // The password page is left out because its tab hides the restore button.
    for (const wchar_t* shown : {L"show-setting", L"subscribe-setting"}) {
        SCOPED_TRACE(Narrow(shown));
        page.ShowTab(shown);
        page.ClickInShell(L".general-setting-bottom-restore-default");
        EXPECT_THAT(Calls(), ElementsAre(Narrow(shown) + " call /restore-default/" + Narrow(shown) + "()"));
        EXPECT_EQ(page.ConfirmBoxes(), 0);
    }
}

TEST_F(GeneralSettingTest, EveryOpeningStartsOnTheMarkupsPage)
{
    // The password page is the one to leave from, since it changes the tab, the markers, the save
    // text and the restore button at once, and each of them has to be reset.
    page.ShowTab(L"change-password");
    page.ClickInShell(L".general-setting-bottom-cancel");
    page.Open();
    EXPECT_EQ(CurrentPage(), "show-setting");
    EXPECT_EQ(PagesHidden(), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(PairSelected(), (std::vector<bool>{true, false}));
    EXPECT_EQ(Narrow(page.TextInShell(L".general-setting-bottom-save")), "保存");
    EXPECT_FALSE(page.HiddenInShell(L".general-setting-bottom-restore-default"));
}

// Closing while the quick code entry is open hands the focus back to the boards.
TEST_F(GeneralSettingTest, ClosingBroadcastsTheFocusOnlyWhileTheCodeEntryIsOpen)
{
    // Only the exact text "true" counts as open; an empty value, "false" and "True" bring no
    // broadcast.
    for (const wchar_t* open : {L"true", L"", L"false", L"True"}) {
        SCOPED_TRACE(Narrow(open));
        // The flag is set while the dialog is open, so the shell has to read it when it closes and
        // not when it opens.
        dataservice::GetDataService()->SetSessionStorageItem(L"macro-is-open", open);
        page.ClickInShell(L".general-setting-bottom-cancel");
        std::vector<std::string> expected = {kCloseEvent};
        if (std::wstring(open) == L"true") {
            expected.push_back("broadcast /market-quota-board/focus-in ");
        }
        // The vectors are compared in order, so the close event has to come before the broadcast.
        EXPECT_EQ(page.Heard(), expected);
        page.Open();
    }
}

}  // namespace
}  // namespace norvane::tessel::test
