/*
 * Drives a drop-down element in a test page the way a user and a script would, by setting
 * attributes, clicking, pressing keys and calling it, and checks what comes back. Results are read
 * in three ways: the change events the element sends, the text and classes of its inner parts, and
 * the laid-out boxes. Reading the events also empties them, so a test that cares only about later
 * events reads once beforehand and drops the result. An open list is recognised by the popup part
 * inside the host. The heights expected all follow from rows of 24, or of the item height set,
 * plus 2 for the frame.
 */
#include "FormControlPage.h"

#include "tesselcore/runtime/Json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const wchar_t* kHost = L"drop-down";
// The trailing blank separates the event name from its JSON. Tests cut the name off by the length
// of this string, so the blank has to stay part of it.
constexpr const char* kChange = "/drop-down/event-select-change ";

// The "drop-list" text of count items "item 1" ... with ids "1" ... and types "t1" ..., and a row limit
// when one is given.
std::wstring ListOf(int count, const std::wstring& rowLimit = std::wstring())
{
    // Items count from 1, so a number passed to ChoiceOf is the item's id and not its index.
    std::vector<std::wstring> texts;
    for (int n = 1; n <= count; ++n) {
        texts.push_back(L"item " + std::to_wstring(n));
    }
    return DropList(Numbered(texts, true), rowLimit);
}

// The event of the choice of item n of ListOf.
std::string ChoiceOf(int n)
{
    const std::string k = std::to_string(n);
    // The parentheses matter: kChange is a plain pointer and can only be joined to a std::string,
    // which the inner sum is. For n = 2 the JSON is {"select-text":"item
    // 2","select-id":"2","select-type":"t2" }, with one blank before the brace.
    return kChange + ("{\"select-text\":\"item " + k + "\",\"select-id\":\"" + k + "\",\"select-type\":\"t" + k + "\" }");
}

// GoogleTest builds a new fixture for each test, so page starts empty and no choice, open list or
// log line passes from one test to the next.
class DropDownTest : public ::testing::Test {
protected:
    // Puts the attributes unchanged into the tag, so they must be written as markup. ASSERT_TRUE
    // needs a void function and on failure leaves only this one, not the test that called it.
    void Load(const std::string& attributes = std::string())
    {
        ASSERT_TRUE(page.LoadBody("<drop-down hint=\"pick one\" param-width=\"120\" popup-width=\"120\" " + attributes +
                                  "></drop-down>"));
        // Drops whatever loading sent, so that a test's first reading holds only what it caused
        // itself.
        page.Events();
    }
    void Fill(int count, const std::wstring& rowLimit = std::wstring())
    {
        page.Set(kHost, L"drop-list", ListOf(count, rowLimit));
    }
    void ClickFrame() { page.ClickBox(L".drop-down-input-frame"); }
    // Counts the popup among the host's parts, so closing has to remove it; a popup merely hidden
    // would still count as shown.
    bool IsListShown() { return page.PartCount(kHost, L".tessel-ui-popup") == 1; }
    std::string Shown() { return page.PartText(kHost, L".drop-down-input-text"); }

    FormControlPage page;
};

TEST_F(DropDownTest, TheListFrameIsCutToTheRowLimit)
{
    // The height is the visible rows times 24 plus 2: a limit of 5 gives 5 * 24 + 2 = 122. A limit
    // of 10 is above the 8 items, and an empty or zero limit cuts nothing, so these give 8 * 24 +
    // 2 = 194.
    struct Case {
        const wchar_t* rowLimit;
        float height;
    };
    for (const Case& each : {Case{L"5", 122}, Case{L"10", 194}, Case{L"", 194}, Case{L"0", 194}}) {
        SCOPED_TRACE(Utility::ConvertString(each.rowLimit));
        // A page of its own for each case, because the element keeps a row limit for later lists
        // that bring none; on a shared page an earlier case could decide the height of the one
        // with the empty limit.
        FormControlPage fresh;
        ASSERT_TRUE(fresh.LoadBody("<drop-down param-width=\"120\" popup-width=\"150\"></drop-down>"));
        fresh.Set(kHost, L"drop-list", ListOf(8, each.rowLimit));
        fresh.ClickBox(L".drop-down-input-frame");
        const Rect frame = fresh.Box(L".drop-down-input-frame");
        const Rect list = fresh.Box(L".drop-down-pop-frame");
        EXPECT_EQ(list.bottom - list.top, each.height);
        EXPECT_EQ(list.right - list.left, 150);
        // Right below the frame, aligned with its left edge.
        EXPECT_EQ(list.left, frame.left);
        EXPECT_EQ(list.top, frame.bottom);
        // All 8 items exist even under the limit of 5: the limit shortens the frame and leaves no
        // item out.
        EXPECT_EQ(fresh.PartCount(kHost, L".drop-down-pop-item"), 8);
        EXPECT_EQ(fresh.Box(L".drop-down-pop-item").bottom - fresh.Box(L".drop-down-pop-item").top, 24);
    }
}

TEST_F(DropDownTest, EveryChoiceSendsItsTextIdAndTypeWithOneBlankBeforeTheBrace)
{
    Load();
    // The second item has a number as its id and no type, which the choice by id further down
    // relies on.
    page.Set(kHost, L"drop-list", L"{\"list\":[{\"id\":\"7\",\"text\":\"ab\",\"type\":\"x\"},{\"id\":8,\"text\":\"cd\"}]}");
    page.Set(kHost, L"select-text", L"ab");
    const std::vector<std::string> events = page.Events();
    // Asserted rather than expected because the next line indexes events[0], which must exist.
    ASSERT_THAT(events, ElementsAre(std::string(kChange) + "{\"select-text\":\"ab\",\"select-id\":\"7\",\"select-type\":\"x\" }"));
    EXPECT_EQ(events[0].size() - std::string(kChange).size(), 55u);
    EXPECT_EQ(Shown(), "ab");

    // A number as id is its decimal text; a missing type is empty.
    page.Set(kHost, L"select-id", L"8");
    EXPECT_THAT(page.Events(), ElementsAre(std::string(kChange) + "{\"select-text\":\"cd\",\"select-id\":\"8\",\"select-type\":\"\" }"));

    // The call shows what it is given, whether an item has it or not, with an empty type.
    page.OnShown(kHost, [](Query host) { host.Call(L"/drop-down/SetText", L"{\"set-text\":\"zz\",\"set-key\":\"99\"}"); });
    page.RunUntilIdle();
    EXPECT_THAT(page.Events(), ElementsAre(std::string(kChange) + "{\"select-text\":\"zz\",\"select-id\":\"99\",\"select-type\":\"\" }"));
    EXPECT_EQ(Shown(), "zz");

    // A parameter that is not JSON reports an empty choice; other calls are ignored.
    page.OnShown(kHost, [](Query host) {
        host.Call(L"/drop-down/SetText", L"zz");
        host.Call(L"/drop-down/Other", L"{\"set-text\":\"yy\"}");
    });
    page.RunUntilIdle();
    EXPECT_THAT(page.Events(), ElementsAre(std::string(kChange) + "{\"select-text\":\"\",\"select-id\":\"\",\"select-type\":\"\" }"));
    EXPECT_EQ(Shown(), "");
}

TEST_F(DropDownTest, TextsWithQuotesAndBackslashesArriveWholeThroughAJsonReader)
{
    Load();
    // Two layers of escaping: the C++ literal yields JSON text that is itself escaped. The id thus
    // reads i"1 once parsed, and the type is t followed by a single backslash.
    page.Set(kHost, L"drop-list", L"{\"list\":[{\"id\":\"i\\\"1\",\"text\":\"say \\\"hi\\\" \\\\ 行情\",\"type\":\"t\\\\\"}]}");
    // An attribute value is plain text and not JSON, so the quote is escaped here for C++ alone.
    page.Set(kHost, L"select-id", L"i\"1");
    const std::vector<std::string> events = page.Events();
    ASSERT_EQ(events.size(), 1u);
    const std::shared_ptr<Json> json = Json::Parse(Utility::ConvertString(events[0].substr(std::string(kChange).size())));
    EXPECT_EQ(json->GetString(L"/select-text", L"?"), L"say \"hi\" \\ 行情");
    EXPECT_EQ(json->GetString(L"/select-id", L"?"), L"i\"1");
    EXPECT_EQ(json->GetString(L"/select-type", L"?"), L"t\\");
    // Other characters stay as they are, the blank before the brace too.
    EXPECT_EQ(events[0], std::string(kChange) + "{\"select-text\":\"say \\\"hi\\\" \\\\ 行情\",\"select-id\":\"i\\\"1\",\"select-type\":\"t\\\\\" }");
}

// Key 40 moves forward and 38 backward, both wrapping at the ends. From item 1 the five presses
// give 2, 3, 1, 3, 2, and each sends its own event while the list stays open.
TEST_F(DropDownTest, ArrowsChooseAroundTheListOnlyWhileItIsOpen)
{
    Load();
    Fill(3);
    ClickFrame();
    ASSERT_TRUE(IsListShown());
    // Nothing chosen yet: the first item counts as the current one.
    page.Press(L"40");
    page.Press(L"40");
    page.Press(L"40");
    page.Press(L"38");
    page.Press(L"38");
    EXPECT_THAT(page.Events(), ElementsAre(ChoiceOf(2), ChoiceOf(3), ChoiceOf(1), ChoiceOf(3), ChoiceOf(2)));
    EXPECT_TRUE(IsListShown());
    EXPECT_EQ(Shown(), "item 2");

    // Enter closes the list; the arrows then choose nothing.
    page.Press(L"13");
    EXPECT_FALSE(IsListShown());
    page.Press(L"40");
    page.Press(L"38");
    // The reading above has already emptied the events, so this proves that neither arrow sent
    // anything with the list closed.
    EXPECT_THAT(page.Events(), IsEmpty());

    // Space opens it again and closes it; Tab closes it.
    page.Press(L"32");
    EXPECT_TRUE(IsListShown());
    page.Press(L"32");
    EXPECT_FALSE(IsListShown());
    page.Press(L"32");
    page.Press(L"9");
    EXPECT_FALSE(IsListShown());
}

TEST_F(DropDownTest, AChoiceThatMatchesNoItemCountsAsTheFirst)
{
    Load();
    Fill(3);
    // No item is called "elsewhere", so there is no position to move on from. The arrow below
    // starts from the first item and lands on item 2.
    page.OnShown(kHost, [](Query host) { host.Call(L"/drop-down/SetText", L"{\"set-text\":\"elsewhere\"}"); });
    // Drops the event of the call, so that only the arrow's choice is compared.
    page.Events();
    ClickFrame();
    page.Press(L"40");
    EXPECT_THAT(page.Events(), ElementsAre(ChoiceOf(2)));
}

// Being disabled holds back only the click on the frame. The keyboard path stays open, and the
// list it opens takes choices as usual.
TEST_F(DropDownTest, DisabledAClickOpensNothingButSpaceDoesAndTheArrowsStillChoose)
{
    Load("disabled=\"true\"");
    Fill(3);
    EXPECT_TRUE(page.PartHasClass(kHost, L".drop-down-input-frame", L"drop-down-input-disable"));
    EXPECT_TRUE(page.PartHasClass(kHost, L".drop-down-input-text", L"drop-down-input-text-disable"));
    EXPECT_TRUE(page.PartHasClass(kHost, L".drop-down-input-icon", L"drop-down-input-icon-disable"));
    ClickFrame();
    EXPECT_FALSE(IsListShown());
    page.Press(L"32");
    ASSERT_TRUE(IsListShown());
    page.Press(L"40");
    EXPECT_THAT(page.Events(), ElementsAre(ChoiceOf(2)));

    page.Set(kHost, L"disabled", L"false");
    EXPECT_FALSE(page.PartHasClass(kHost, L".drop-down-input-frame", L"drop-down-input-disable"));
    EXPECT_FALSE(page.PartHasClass(kHost, L".drop-down-input-text", L"drop-down-input-text-disable"));
}

TEST_F(DropDownTest, AClickOnAnItemChoosesItAndClosesTheList)
{
    Load();
    Fill(4);
    ClickFrame();
    EXPECT_EQ(page.PartText(kHost, L".drop-down-input-icon"), Utility::ConvertString(L"\xE694"));
    const Rect frame = page.Box(L".drop-down-input-frame");
    // Aims at the middle of the third row: 1 for the list's top border, two rows of 24, then half
    // a row, which is 61 below the frame.
    page.Click(frame.left + 10, frame.bottom + 1 + 24 * 2 + 12);
    EXPECT_THAT(page.Events(), ElementsAre(ChoiceOf(3)));
    EXPECT_FALSE(IsListShown());
    EXPECT_EQ(Shown(), "item 3");
    // The icon's character differs between open and closed, so this also checks that closing by a
    // choice puts the closed one back.
    EXPECT_EQ(page.PartText(kHost, L".drop-down-input-icon"), Utility::ConvertString(L"\xE691"));
    // The next click opens it again.
    ClickFrame();
    EXPECT_TRUE(IsListShown());
}

TEST_F(DropDownTest, ADropListWithoutAListIsLoggedAndChangesNothing)
{
    Load();
    Fill(2);
    page.Set(kHost, L"select-text", L"item 2");
    page.Events();
    // Loading without a "drop-list" logs a failed parse of its own, which would otherwise be
    // counted with the three below.
    page.log.Clear();
    // Valid JSON but without "list", which is treated like a parse failure. The failure also ends
    // the handling of this change, so the "select-text" beside it is not applied and item 1 is not
    // chosen.
    page.Set(kHost, {dom::Attr(L"drop-list", L"{\"pop-max-number\":1}"), dom::Attr(L"select-text", L"item 1")});
    page.Set(kHost, L"drop-list", L"");
    page.Set(kHost, L"drop-list", L"not json");
    const std::vector<std::string> failed = page.log.Find("failed.");
    ASSERT_EQ(failed.size(), 3u);
    EXPECT_THAT(failed[0], ::testing::HasSubstr("DropDown::OnAttributeChanged"));
    EXPECT_THAT(failed[0], ::testing::HasSubstr("Json parse[{\"pop-max-number\":1}] failed."));
    EXPECT_THAT(failed[1], ::testing::HasSubstr("Json parse[] failed."));
    EXPECT_THAT(failed[2], ::testing::HasSubstr("Json parse[not json] failed."));
    // Neither the choice nor the items changed.
    EXPECT_THAT(page.Events(), IsEmpty());
    EXPECT_EQ(Shown(), "item 2");
    ClickFrame();
    EXPECT_EQ(page.PartCount(kHost, L".drop-down-pop-item"), 2);
    // Two full rows, 2 * 24 + 2 = 50: the limit of 1 from the rejected text does not touch the
    // list already there.
    EXPECT_EQ(page.Box(L".drop-down-pop-frame").bottom - page.Box(L".drop-down-pop-frame").top, 50);
    // The row limit of that text was kept all the same, for the next list.
    page.Press(L"32");
    // This list brings no limit of its own, so the kept limit of 1 applies: 1 * 24 + 2 = 26 in
    // spite of three items.
    Fill(3);
    ClickFrame();
    EXPECT_EQ(page.Box(L".drop-down-pop-frame").bottom - page.Box(L".drop-down-pop-frame").top, 26);
}

TEST_F(DropDownTest, AnEmptyListShowsTheHintAndOpensNothing)
{
    Load();
    Fill(2);
    page.Set(kHost, L"select-text", L"item 1");
    // Replacing the items with none also drops the choice made before, and the frame falls back to
    // the hint.
    page.Set(kHost, L"drop-list", L"{\"list\":[]}");
    EXPECT_EQ(Shown(), "pick one");
    EXPECT_TRUE(page.PartHasClass(kHost, L".drop-down-input-text", L"drop-down-input-text-hint"));
    ClickFrame();
    EXPECT_FALSE(IsListShown());
    // Space opens even the empty list.
    page.Press(L"32");
    EXPECT_TRUE(IsListShown());
    page.Press(L"32");
    // Every choice takes the hint's look away.
    page.OnShown(kHost, [](Query host) { host.Call(L"/drop-down/SetText", L"{\"set-text\":\"x\"}"); });
    EXPECT_FALSE(page.PartHasClass(kHost, L".drop-down-input-text", L"drop-down-input-text-hint"));
}

// "show-hint" works as a command, not a state. Going back to "null" makes a later "true" a new
// value again, which the second half of the test uses.
TEST_F(DropDownTest, ShowHintShowsTheHintAndIsSetBackToNull)
{
    Load();
    Fill(2);
    page.Set(kHost, L"select-text", L"item 1");
    page.Set(kHost, L"show-hint", L"true");
    EXPECT_EQ(Shown(), "pick one");
    EXPECT_TRUE(page.PartHasClass(kHost, L".drop-down-input-text", L"drop-down-input-text-hint"));
    EXPECT_EQ(page.Attr(kHost, L"show-hint"), L"null");
    // A new hint shows at the next command.
    page.Set(kHost, {dom::Attr(L"hint", L"another"), dom::Attr(L"show-hint", L"true")});
    EXPECT_EQ(Shown(), "another");
}

TEST_F(DropDownTest, TheListIsAppliedBeforeTheChoiceOfOneChange)
{
    Load();
    // "select-id" is deliberately given first. Id 2 exists only once the list of the same change
    // is in place, so the single event shows that the element follows its own order and not the
    // caller's.
    page.Set(kHost, {dom::Attr(L"select-id", L"2"), dom::Attr(L"drop-list", ListOf(3))});
    EXPECT_THAT(page.Events(), ElementsAre(ChoiceOf(2)));
}

TEST_F(DropDownTest, ThePopupWidthRelaysTheItemsOnceEach)
{
    Load();
    Fill(3);
    page.Set(kHost, L"popup-width", L"200");
    page.Set(kHost, L"popup-width", L"180");
    ClickFrame();
    // Laying out again has to replace the items: with two width changes after the fill, appending
    // them would leave more than 3.
    EXPECT_EQ(page.PartCount(kHost, L".drop-down-pop-item"), 3);
    EXPECT_EQ(page.Box(L".drop-down-pop-frame").right - page.Box(L".drop-down-pop-frame").left, 180);
}

TEST_F(DropDownTest, TheItemHeightActsOnlyWhenSetOnTheConnectedElement)
{
    Load("item-height=\"40\"");
    Fill(2);
    ClickFrame();
    EXPECT_EQ(page.Box(L".drop-down-pop-item").bottom - page.Box(L".drop-down-pop-item").top, 24);
    // Space closes the open list, so that the click after the new fill opens it instead of closing
    // it.
    page.Press(L"32");
    page.Set(kHost, L"item-height", L"30");
    Fill(3);
    ClickFrame();
    EXPECT_EQ(page.Box(L".drop-down-pop-item").bottom - page.Box(L".drop-down-pop-item").top, 30);
    // The frame follows the new item height: 3 * 30 + 2 = 92.
    EXPECT_EQ(page.Box(L".drop-down-pop-frame").bottom - page.Box(L".drop-down-pop-frame").top, 92);
}

TEST_F(DropDownTest, SizesThatAreNoNumbersCountAsZeroAndTheLaterAttributesStillApply)
{
    Load("param-height=\"30\"");
    EXPECT_EQ(page.Box(L".drop-down-input-frame"), Rect(0, 0, 120, 30));
    // The text is 22 narrower and 2 lower than its frame: 120 - 22 = 98 and 30 - 2 = 28.
    EXPECT_EQ(page.Box(L".drop-down-input-text").right - page.Box(L".drop-down-input-text").left, 98);
    EXPECT_EQ(page.Box(L".drop-down-input-text").bottom - page.Box(L".drop-down-input-text").top, 28);

    struct Case {
        const wchar_t* width;
        float frame;
        float text;
    };
    // Reading stops at the first character that does not belong to a plain number, so "90px" is 90
    // and "1e99" is 1. Text without leading digits and a number too large to hold give 0. The text
    // width is the frame's less 22 but never below 0: 90 gives 68, while 10 gives 0.
    for (const Case& each : {Case{L"abc", 0, 0}, Case{L"", 0, 0}, Case{L"10", 10, 0}, Case{L"1e99", 1, 0},
                             Case{L"90px", 90, 68}, Case{L"99999999999999999999999999999999999999999999", 0, 0}}) {
        SCOPED_TRACE(Utility::ConvertString(each.width));
        // Moves both attributes away from the values set next, so that each round really changes
        // them. Clearing "select-text" sends no event, as the single event expected below shows.
        page.Set(kHost, {dom::Attr(L"param-width", L"77"), dom::Attr(L"select-text", L"")});
        page.Set(kHost, {dom::Attr(L"param-width", each.width), dom::Attr(L"drop-list", ListOf(2)),
                         dom::Attr(L"select-text", L"item 2")});
        page.Inside(kHost, L".drop-down-input-frame", [&](Query frame) {
            EXPECT_EQ(frame.Css(cssom::CssPropertyName::Width).GetCssLength().value, each.frame);
        });
        page.Inside(kHost, L".drop-down-input-text", [&](Query text) {
            EXPECT_EQ(text.Css(cssom::CssPropertyName::Width).GetCssLength().value, each.text);
        });
        // The choice comes after the width in the same change, so its event proves that a bad
        // width does not stop the attributes behind it.
        EXPECT_THAT(page.Events(), ElementsAre(ChoiceOf(2)));
    }
}

// The frame lies outside the popup, so a press there could count as a press elsewhere. If the
// press closed the list, the click that follows would open it again and the frame could never
// close it.
TEST_F(DropDownTest, APressOnItsOwnFrameLeavesTheClosingToTheClick)
{
    Load();
    Fill(3);
    ClickFrame();
    ASSERT_TRUE(IsListShown());
    ClickFrame();
    EXPECT_FALSE(IsListShown());
    // The same with a press on the text inside the frame, and a click then opens it again.
    ClickFrame();
    page.ClickBox(L".drop-down-input-text");
    EXPECT_FALSE(IsListShown());
    ClickFrame();
    EXPECT_TRUE(IsListShown());
    // A press elsewhere closes it, and the next click on the frame opens it.
    page.Click(600, 600);
    EXPECT_FALSE(IsListShown());
    ClickFrame();
    EXPECT_TRUE(IsListShown());
}

TEST_F(DropDownTest, AWheelOrAContextMenuOutsideClosesTheList)
{
    Load();
    Fill(3);
    ClickFrame();
    page.Wheel(600, 600, 120);
    EXPECT_FALSE(IsListShown());
    EXPECT_EQ(page.PartText(kHost, L".drop-down-input-icon"), Utility::ConvertString(L"\xE691"));
    ClickFrame();
    EXPECT_TRUE(IsListShown());
    page.ContextMenu(600, 600);
    EXPECT_FALSE(IsListShown());
    ClickFrame();
    EXPECT_TRUE(IsListShown());
    // The wheel over the list itself leaves it open.
    const Rect list = page.Box(L".drop-down-pop-frame");
    // Five units in from the corner is past the border of 1 and over the first item.
    page.Wheel(list.left + 5, list.top + 5, 120);
    EXPECT_TRUE(IsListShown());
}

// Every connection applies the attributes again: without a "drop-list" it says so in the log.
TEST_F(DropDownTest, AConnectionAgainAppliesTheAttributesAgain)
{
    ASSERT_TRUE(page.LoadBody("<drop-down hint=\"pick one\"></drop-down>"));
    EXPECT_EQ(page.log.Find("Json parse[] failed.").size(), 1u);
    page.Set(kHost, L"disabled", L"true");
    // Declared outside the callbacks because one detaches the element and a later one appends it;
    // in between, this is what the test holds it by.
    Query kept;
    page.OnShown(kHost, [&](Query host) { kept = host.Detach(); });
    page.harness().DrawFrame();
    // A Query that matches nothing converts to false, which confirms that the element has left the
    // page before it is changed and put back.
    page.OnShown(kHost, [](Query host) { EXPECT_FALSE(host); });
    // Changed while detached, so the new hint can only show at the end if the connection reads the
    // attributes again.
    kept.Attr(L"hint", L"changed");
    page.OnShown(L"body", [&](Query body) { body.Append(kept); });
    page.harness().DrawFrame();
    EXPECT_EQ(page.log.Find("Json parse[] failed.").size(), 2u);
    EXPECT_TRUE(page.PartHasClass(kHost, L".drop-down-input-frame", L"drop-down-input-disable"));
    // Connecting again must not build the inner parts a second time beside the first ones.
    EXPECT_EQ(page.PartCount(kHost, L".drop-down-input-frame"), 1);
    page.Set(kHost, L"show-hint", L"true");
    EXPECT_EQ(Shown(), "changed");
}

}  // namespace
}  // namespace norvane::tessel::test
