/*
 * Exercises the drop-down-input element in both its forms, as a number field with plus and minus
 * buttons and as a choice field with a list. A test loads the element beside a plain text field,
 * sets attributes on it or acts as a user with clicks, keys, text and the wheel, and then compares
 * the box's text and the events sent. Reading the events also empties them, so the helpers that
 * merely prepare a state read and drop their own. Table tests build a new page for a case where
 * attributes of the one before would carry over.
 */
#include "FormControlPage.h"

#include "tesselcore/runtime/Json.h"
#include "varselex/bars/FormControls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const wchar_t* kHost = L"drop-down-input";
constexpr const wchar_t* kBox = L".input-inner";

// The value goes into the JSON as it is, so this suits texts without quotes or backslashes; the
// test on escaping writes its expected event out in full.
std::string Change(const std::string& value)
{
    return "/drop-down-input/value-change {\"value\":\"" + value + "\",\"oper\":\"\"}";
}

// The oper part is "plus" or "minus" for a click event that comes from a step, and empty for the
// others compared here.
std::string Event(const std::string& kind, const std::string& value, const std::string& oper = std::string())
{
    return "/drop-down-input/" + kind + " {\"value\":\"" + value + "\",\"oper\":\"" + oper + "\"}";
}

// The "drop-list" of the texts, with ids "1" ...
std::wstring ListOf(const std::vector<std::wstring>& texts, const std::wstring& rowLimit = std::wstring())
{
    // The row limit is raw JSON: 3 makes a number of it, and the same digit inside quotes makes a
    // string, which the element treats differently.
    return DropList(Numbered(texts, false), rowLimit);
}

// One drop-down input 200 x 24 beside a text field to move the focus to; the host has a margin of
// its own, where the wheel reaches the host and not its frame.
class DropDownInputTest : public ::testing::Test {
protected:
    // The attributes are part of the markup, so the element has them when it is connected.
    // Attributes set later with Set take the path of a change instead, and some tests depend on
    // that difference.
    void Load(const std::string& attributes)
    {
        // A failed ASSERT leaves this helper and not the test that called it.
        ASSERT_TRUE(page->LoadBody("<drop-down-input param-width=\"200\" param-height=\"24\" hint=\"type a number\" " +
                                      attributes + "></drop-down-input><input class=\"elsewhere\" type=\"text\"/>",
                                  "drop-down-input { padding-bottom: 20px; }\n.elsewhere { width: 100px; height: 20px; }"));
        // Whatever the loading sent is dropped, so that a test starts with no events.
        page->Events();
    }
    void LoadNumber(const std::string& attributes = std::string()) { Load("show-dropdown=\"false\" " + attributes); }

    // Focuses the box with a click, then forgets the events.
    void FocusBox()
    {
        // Uses a real click, which also clears a hint. A test that needs the hint to stay focuses
        // the box by a call instead.
        page->ClickBox(L".input-inner");
        page->Events();
    }
    // Types the text over the box's whole text, as a user who selected it; an empty text erases it.
    void Retype(const std::wstring& text)
    {
        // With the whole text selected, what is typed replaces it instead of being added to it.
        page->Inside(kHost, kBox, [](Query box) { box.Select(); });
        if (text.empty()) {
            // Key code 8 is Backspace; the key and the character it produces are sent one after
            // the other.
            page->KeyDown(L"8");
            page->Type(L"\b");
        } else {
            page->Type(text);
        }
    }
    void SetValue(const std::wstring& value)
    {
        // Sets the value through the attribute and drops the change event this causes, so that a
        // later change is the one under test.
        page->Set(kHost, L"value", value);
        page->Events();
    }
    std::string Box() { return page->PartValue(kHost, kBox); }
    // The focus leaves the box because the other field takes it.
    void Blur() { page->ClickBox(L".elsewhere"); }
    // One wheel step over the frame: up for a delta below 0.
    void WheelStep(bool up)
    {
        // The point 20 px in and 10 px down lies within a frame 24 px high. One notch is 120,
        // negative for up.
        const Rect frame = page->Box(L".dropdown-input-frame");
        page->Wheel(frame.left + 20, frame.top + 10, up ? -120 : 120);
    }
    // The popup is counted, so this holds for exactly one open list.
    bool IsListShown() { return page->PartCount(kHost, L".tessel-ui-popup") == 1; }

    // A new page in place of the one before.
    void Fresh()
    {
        // The old page is destroyed before the new one is built. Assigning the new page directly
        // would build it first, and for a moment two pages would exist.
        page.reset();
        page = std::make_unique<FormControlPage>();
    }

    std::unique_ptr<FormControlPage> page = std::make_unique<FormControlPage>();
};

// One text typed over a given value: the first three fields are set as attributes, before is the
// value in the box, typed replaces it, and box is what must stand there afterwards.
struct TypingCase {
    const char* type;
    const char* decimals;
    const wchar_t* minimum;
    const wchar_t* before;
    const wchar_t* typed;
    const char* box;
    // The change event's value, or none.
    const char* change;
};

TEST_F(DropDownInputTest, TypingKeepsOnlyNumbersOfTheDataTypeWithinTheBounds)
{
    // The text is judged as a whole: 1.234 with two decimals brings back 1.5 and doesn't stop at
    // 1.23. Text that can still become a number, such as "-" or "5.", stays for float, while int
    // refuses "." and "5.". One leading zero goes, so 07 becomes 7 and 007 becomes 07. Beyond a
    // bound the bound itself is written with the decimals: -5 with minimum 0 gives 0.00.
    const TypingCase cases[] = {
        {"float", "2", L"0", L"1.5", L"1.234", "1.5", nullptr},
        {"float", "2", L"0", L"1.5", L"1.23", "1.23", "1.23"},
        {"float", "2", L"0", L"1.5", L".5", "0.5", "0.5"},
        {"float", "2", L"0", L"1.5", L"07", "7", "7"},
        {"float", "2", L"0", L"1.5", L"007", "07", "07"},
        {"float", "2", L"0", L"1.5", L"999999999999", "100000000000.00", "100000000000.00"},
        {"float", "2", L"0", L"1.5", L"-5", "0.00", "0.00"},
        {"float", "2", L"-10", L"1.5", L"-5", "-5", "-5"},
        {"float", "2", L"0", L"1.5", L"-", "-", "-"},
        {"float", "2", L"0", L"1.5", L"", "", ""},
        {"float", "2", L"0", L"1.5", L".", ".", "."},
        {"float", "2", L"0", L"1.5", L"5.", "5.", "5."},
        {"float", "2", L"0", L"1.5", L"abc", "1.5", nullptr},
        {"float", "0", L"0", L"1.5", L"1.234", "1.5", nullptr},
        {"float", "3", L"0", L"1.5", L"1.234", "1.234", "1.234"},
        {"int", "0", L"0", L"4", L".", "4", nullptr},
        {"int", "0", L"0", L"4", L"5.", "4", nullptr},
        {"int", "0", L"0", L"4", L"12", "12", "12"},
        {"int", "0", L"0", L"4", L"-3", "0", "0"},
    };
    for (const TypingCase& each : cases) {
        SCOPED_TRACE(std::string(each.type) + " " + each.decimals + " " + Utility::ConvertString(each.typed));
        Fresh();
        LoadNumber();
        page->Set(kHost, {dom::Attr(L"data-type", Utility::ConvertString(each.type)),
                          dom::Attr(L"decimal", Utility::ConvertString(each.decimals)), dom::Attr(L"param-min", each.minimum)});
        // The value is set after the attributes and isn't held to the decimals: 1.5 stands in the
        // box even with 0 decimals.
        SetValue(each.before);
        FocusBox();
        Retype(each.typed);
        EXPECT_EQ(Box(), each.box);
        const std::vector<std::string> events = page->Events();
        // Refused text leaves the box as it was and must send no change event.
        if (each.change != nullptr) {
            EXPECT_THAT(events, ElementsAre(Change(each.change)));
        } else {
            EXPECT_THAT(events, IsEmpty());
        }
    }
}

TEST_F(DropDownInputTest, TypingOverTheHintRestartsTheFieldWithTheTypedText)
{
    LoadNumber();
    page->Set(kHost, L"show-hint", L"true");
    EXPECT_EQ(Box(), "type a number");
    EXPECT_TRUE(page->PartHasClass(kHost, kBox, L"dropdown-input-hint"));
    // The attribute is a command and is reset once it has acted, so setting it to "true" again
    // further down is a new change.
    EXPECT_EQ(page->Attr(kHost, L"show-hint"), L"null");
    // Clicking it clears the hint: a change to nothing, then the click with the hint.
    page->ClickBox(L".input-inner");
    // The focus and the click event both carry the hint as their value, although the box is
    // already empty by the time of the click event.
    EXPECT_THAT(page->Events(), ElementsAre(Event("dropdown-input-focus", "type a number"), Change(""),
                                           Event("dropdown-input-click", "type a number")));
    EXPECT_FALSE(page->PartHasClass(kHost, kBox, L"dropdown-input-hint"));

    page->Set(kHost, L"show-hint", L"true");
    // The hint is 13 characters long, so this puts the caret at its end without selecting
    // anything. Typed text would be appended there if the box treated the hint as ordinary text.
    page->Inside(kHost, kBox, [](Query box) { box.Select(13, 13); });
    page->Type(L"7");
    EXPECT_EQ(Box(), "7");
    // One change straight to 7; the hint vanishing is not reported as a change of its own.
    EXPECT_THAT(page->Events(), ElementsAre(Change("7")));
}

// Each case's attributes are set in one change; the value 1 is typed over, then the plus button pressed.
TEST_F(DropDownInputTest, AttributesFallBackToTheirDefaults)
{
    // typedBox is the text after typing, typically where a bound shows, and steppedBox the text
    // after one press of plus, where the step and the decimals show.
    struct Case {
        std::vector<dom::Attr> attributes;
        const wchar_t* typed;
        const char* typedBox;
        const char* steppedBox;
    };
    // Text that is no number gives the default: maximum 100000000000, step 1, minimum 0. A maximum
    // of 99999999999 doesn't bind, as a step still reaches 100000000000.00, while 99999997952
    // does. With int the step 0.01 is not used and 5 goes to 6. A float with decimal 0 still steps
    // to 6.00, with two decimals.
    const Case cases[] = {
        {{{L"param-max", L"99999999999"}}, L"99999999999.5", "99999999999.5", "100000000000.00"},
        {{{L"param-max", L"99999997952"}}, L"99999999999", "99999997952.00", "99999997952.00"},
        {{{L"param-max", L"x"}}, L"100000000001", "100000000000.00", "100000000000.00"},
        {{{L"param-max", L"50"}}, L"51", "50.00", "50.00"},
        {{{L"jump-number", L"abc"}}, L"5", "5", "6.00"},
        {{{L"jump-number", L"2.5"}}, L"5", "5", "7.50"},
        {{{L"param-min", L"x"}}, L"-5", "0.00", "1.00"},
        {{{L"param-min", L"-3"}}, L"-5", "-3.00", "-2.00"},
        {{{L"data-type", L"int"}, {L"jump-number", L"0.01"}}, L"5", "5", "6"},
        {{{L"decimal", L"0"}}, L"5", "5", "6.00"},
    };
    for (const Case& each : cases) {
        // The trace names the first attribute of the case.
        SCOPED_TRACE(Utility::ConvertString(each.attributes[0].GetName() + L" " + each.attributes[0].GetValue()));
        Fresh();
        LoadNumber();
        page->Set(kHost, each.attributes);
        SetValue(L"1");
        FocusBox();
        Retype(each.typed);
        EXPECT_EQ(Box(), each.typedBox);
        page->ClickBox(L".plus-button");
        EXPECT_EQ(Box(), each.steppedBox);
    }
    // A decimal set after "int" is used unchanged: "6.00" is no int, so the step changes nothing.
    Fresh();
    LoadNumber();
    page->Set(kHost, L"data-type", L"int");
    // The order matters: setting "int" writes the decimal itself, so a decimal set before it would
    // be overwritten.
    page->Set(kHost, L"decimal", L"2");
    SetValue(L"5");
    page->ClickBox(L".plus-button");
    EXPECT_EQ(Box(), "5");
}

TEST_F(DropDownInputTest, ADataTypeInTheMarkupTakesEffectAtTheConnection)
{
    LoadNumber("data-type=\"int\" decimal=\"3\"");
    // The data type in the markup has replaced the decimal 3 by 0 at the connection.
    EXPECT_EQ(page->Attr(kHost, L"decimal"), L"0");
    SetValue(L"4");
    FocusBox();
    Retype(L"5.");
    // An int refuses the point, so the 4 comes back.
    EXPECT_EQ(Box(), "4");
    // The attribute, once set, is what counts.
    page->Set(kHost, L"data-type", L"float");
    Retype(L"5.");
    EXPECT_EQ(Box(), "5.");
}

// Each round sets a value, focuses the box and leaves it, because leaving is what writes the
// number with its decimals: 7 stays 7 for int and becomes 7.00 once float has turned the 0 into 2.
TEST_F(DropDownInputTest, TheIntDataTypeSetsTheDecimalsAndFloatTurnsZeroIntoTwo)
{
    LoadNumber("decimal=\"3\"");
    page->Set(kHost, L"data-type", L"int");
    EXPECT_EQ(page->Attr(kHost, L"decimal"), L"0");
    SetValue(L"7");
    FocusBox();
    Blur();
    EXPECT_EQ(Box(), "7");
    page->Set(kHost, L"data-type", L"float");
    SetValue(L"7");
    FocusBox();
    Blur();
    EXPECT_EQ(Box(), "7.00");
    // Other data types are ignored.
    page->Set(kHost, L"data-type", L"string");
    SetValue(L"8");
    FocusBox();
    Blur();
    // The unknown type has left float and its two decimals in force.
    EXPECT_EQ(Box(), "8.00");
}

// Up is held to both bounds: 9 + 2 stops at 10, and -3 + 2 = -1 is raised to 0. Down is held to
// the minimum alone: 15 - 2 gives 13.00 although the maximum is 10. An empty box and a lone "-"
// count as 0. The base value of 100 must play no part in any of these steps.
TEST_F(DropDownInputTest, StepsFromAValidValueKeepWithinTheBoundsUpAndTheMinimumDown)
{
    struct Case {
        const wchar_t* value;
        bool up;
        const char* box;
    };
    const Case cases[] = {
        {L"5", true, "7.00"},  {L"9", true, "10.00"}, {L"-3", true, "0.00"}, {L"15", false, "13.00"},
        {L"1", false, "0.00"}, {L"5", false, "3.00"}, {L"", true, "2.00"},   {L"-", false, "0.00"},
    };
    LoadNumber("param-min=\"0\" param-max=\"10\" jump-number=\"2\" base-value=\"100\"");
    for (const Case& each : cases) {
        SCOPED_TRACE(Utility::ConvertString(each.value) + (each.up ? " up" : " down"));
        page->Set(kHost, L"value", L"null");
        page->OnShown(kHost, [&](Query host) { host.Attr(L"value", each.value); });
        // Written into the box directly and not typed, so 15 can stand above the maximum until the
        // step is made.
        page->Inside(kHost, kBox, [&](Query box) { box.Val(each.value); });
        page->Events();
        WheelStep(each.up);
        EXPECT_EQ(Box(), each.box);
        // A step from a valid value sends the change alone, without the click event that follows a
        // step from the base value.
        EXPECT_THAT(page->Events(), ElementsAre(Change(each.box)));
    }
}

// The first step from the base value ignores the bounds 0 and 10: 9.5 + 2 gives 11.50 and -4 - 2
// gives -6.00. Without a base value it starts at 0. For int, 0.1 is no valid base and counts as 0,
// so one step up gives 2.
TEST_F(DropDownInputTest, StepsFromNoValidValueStartAtTheBaseValueWithoutBounds)
{
    struct Case {
        std::vector<dom::Attr> attributes;
        // The hint in the box, else an empty box.
        bool hint;
        bool up;
        const char* box;
    };
    const Case cases[] = {
        {{{L"base-value", L"9.5"}}, true, true, "11.50"},
        {{{L"base-value", L"-4"}}, true, false, "-6.00"},
        {{}, true, true, "2.00"},
        {{{L"data-type", L"int"}}, false, true, "2"},
        {{{L"data-type", L"int"}, {L"base-value", L"3"}}, false, false, "1"},
        {{{L"data-type", L"int"}, {L"base-value", L"0.1"}}, false, true, "2"},
    };
    for (const Case& each : cases) {
        // The loop variable refers into the array, so the difference of the addresses is the index
        // of the case.
        SCOPED_TRACE(std::to_string(&each - cases));
        Fresh();
        LoadNumber("param-min=\"0\" param-max=\"10\" jump-number=\"2\"");
        page->Set(kHost, each.attributes);
        // A hint and, for int, an empty box both count as having no valid value to step from.
        if (each.hint) {
            page->Set(kHost, L"show-hint", L"true");
        }
        page->Events();
        WheelStep(each.up);
        EXPECT_EQ(Box(), each.box);
        // The change comes first, then a click event that names the direction, even though the
        // step was made with the wheel.
        EXPECT_THAT(page->Events(), ElementsAre(Change(each.box), Event("dropdown-input-click", each.box, each.up ? "plus" : "minus")));
    }
    // The buttons step from the base value too when the box did not have the focus.
    Fresh();
    LoadNumber("base-value=\"20\"");
    page->Set(kHost, L"show-hint", L"true");
    page->Events();
    page->ClickBox(L".minus-button");
    EXPECT_EQ(Box(), "19.00");
    // 20 less the default step of 1. The press also brings the focus to the box, and that event
    // comes last with the new value.
    EXPECT_THAT(page->Events(), ElementsAre(Change("19.00"), Event("dropdown-input-click", "19.00", "minus"),
                                           Event("dropdown-input-focus", "19.00")));
}

TEST_F(DropDownInputTest, TheWheelAndTheArrowKeysStep)
{
    LoadNumber("param-max=\"100\"");
    SetValue(L"10");
    FocusBox();
    const Rect frame = page->Box(L".dropdown-input-frame");
    struct Case {
        float delta;
        const char* box;
    };
    // A delta of 0 counts as a step down, as up needs a value below 0.
    for (const Case& each : {Case{-120, "11.00"}, Case{120, "10.00"}, Case{0, "9.00"}}) {
        page->Wheel(frame.left + 20, frame.top + 10, each.delta);
        EXPECT_EQ(Box(), each.box) << each.delta;
    }
    // Key codes 38 and 40 are the up and down arrows, each worth one step of 1.
    page->KeyDown(L"38");
    EXPECT_EQ(Box(), "10.00");
    page->KeyDown(L"40");
    page->KeyDown(L"40");
    EXPECT_EQ(Box(), "8.00");
    EXPECT_THAT(page->Events(), ElementsAre(Change("11.00"), Change("10.00"), Change("9.00"), Change("10.00"),
                                           Change("9.00"), Change("8.00")));
}

// An empty choice field takes the first entry and keeps a text that isn't in the list. An empty
// number field takes the fill value, or 0 without one, and a hint counts as empty. A number is
// rounded to the decimals: 3.456 becomes 3.46, and 12.46 with one decimal 12.5. The value "no" for
// show-dropdown acts like "false".
TEST_F(DropDownInputTest, LeavingTheBoxFillsOrRoundsIt)
{
    struct Case {
        const char* attributes;
        const wchar_t* value;
        bool hint;
        const char* box;
        // The change event's value, or none.
        const char* change;
    };
    const Case cases[] = {
        {"show-dropdown=\"true\"", L"", false, "first", "first"},
        {"", L"", false, "first", "first"},
        {"", L"other", false, "other", nullptr},
        {"show-dropdown=\"false\"", L"3.456", false, "3.46", nullptr},
        {"show-dropdown=\"false\"", L"", false, "0", "0"},
        {"show-dropdown=\"false\" empty-fill-value=\"5\"", L"", false, "5", "5"},
        {"show-dropdown=\"false\" empty-fill-value=\"5\"", L"", true, "5", "5"},
        {"show-dropdown=\"false\"", L"", true, "0", "0"},
        {"show-dropdown=\"no\" decimal=\"1\"", L"12.46", false, "12.5", nullptr},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.attributes) + " " + Utility::ConvertString(each.value));
        Fresh();
        Load(each.attributes);
        page->Set(kHost, L"drop-list", ListOf({L"first", L"second"}));
        page->Events();
        page->Inside(kHost, kBox, [&](Query box) { box.Val(each.value); });
        if (each.hint) {
            page->Set(kHost, L"show-hint", L"true");
        }
        // Focused by a call and not by a click, since a click on the hint would clear it before
        // the field is left.
        page->Inside(kHost, kBox, [&](Query box) { box.Focus(); });
        page->Events();
        Blur();
        EXPECT_EQ(Box(), each.box);
        std::vector<std::string> expected;
        // Filling an empty box sends a change before the blur. Rounding alters the box too but
        // sends no change; the new text appears in the blur event alone.
        if (each.change != nullptr) {
            expected.push_back(Change(each.change));
        }
        expected.push_back(Event("dropdown-input-blur", each.box));
        EXPECT_EQ(page->Events(), expected);
    }
}

// Pressing a button moves the focus out of the box for a moment. With the pointer over the button
// this must not count as leaving the field.
TEST_F(DropDownInputTest, NoBlurEventIsSentWhileThePointerIsOverTheButtons)
{
    LoadNumber();
    SetValue(L"4");
    FocusBox();
    const Rect plus = page->Box(L".plus-button");
    page->MouseMove(plus.left + 2, plus.top + 2);
    EXPECT_TRUE(page->PartHasClass(kHost, L".plus-button", L"plus-button-hover"));
    page->Click(plus.left + 2, plus.top + 2);
    EXPECT_EQ(Box(), "5.00");
    // The step and the focus coming back are reported, with no blur between them.
    EXPECT_THAT(page->Events(), ElementsAre(Change("5.00"), Event("dropdown-input-focus", "5.00")));
    page->MouseMove(600, 600);
    EXPECT_FALSE(page->PartHasClass(kHost, L".plus-button", L"plus-button-hover"));
    // With the pointer away from the buttons, leaving the box sends its blur event as usual.
    Blur();
    EXPECT_THAT(page->Events(), ElementsAre(Event("dropdown-input-blur", "5.00")));
}

TEST_F(DropDownInputTest, CommandAttributesAreResetSoThatTheSameValueActsAgain)
{
    Load("");
    page->Set(kHost, L"drop-list", ListOf({L"a", L"b"}));
    page->Events();
    page->Set(kHost, L"value", L"3");
    EXPECT_EQ(page->Attr(kHost, L"value"), L"null");
    // Moves the box away from 3, so that the second setting to 3 shows up as a change.
    Retype(L"4");
    page->Events();
    page->Set(kHost, L"value", L"3");
    EXPECT_EQ(Box(), "3");
    EXPECT_THAT(page->Events(), ElementsAre(Change("3")));

    // The second round sets exactly the same texts as the first. They act again because each
    // attribute goes back to its resting value after use.
    for (int round = 0; round < 2; ++round) {
        page->Set(kHost, L"select-text", L"b");
        EXPECT_EQ(page->Attr(kHost, L"select-text"), L"select-text-default");
        page->Set(kHost, L"select-id", L"1");
        EXPECT_EQ(page->Attr(kHost, L"select-id"), L"select-id-default");
    }
    EXPECT_THAT(page->Events(), ElementsAre(Change("b"), Change("a"), Change("b"), Change("a")));
    // A text not in the list chooses nothing and is reset all the same.
    page->Set(kHost, L"select-text", L"c");
    EXPECT_EQ(page->Attr(kHost, L"select-text"), L"select-text-default");
    EXPECT_THAT(page->Events(), IsEmpty());
}

// Four entries with a row limit of 3, so the list is shorter than its content and the last entry
// lies beyond the visible rows.
TEST_F(DropDownInputTest, TheListOpensBelowTheElementAndItsEntriesChoose)
{
    Load("popup-width=\"150\"");
    page->Set(kHost, L"drop-list", ListOf({L"a", L"b", L"c", L"d"}, L"3"));
    page->Set(kHost, L"value", L"b");
    page->Events();
    page->ClickBox(L".dropdown-icon");
    ASSERT_TRUE(IsListShown());
    EXPECT_TRUE(page->PartHasClass(kHost, L".dropdown-input-frame", L"dropdown-input-frame-hover"));
    EXPECT_EQ(page->PartText(kHost, L".dropdown-icon"), Utility::ConvertString(L"\xE694"));
    const Rect host = page->Box(kHost);
    const Rect list = page->Box(L".dropdown-pop-frame");
    // The list starts at the host's lower left corner. Its width is the popup-width, and its
    // height is 3 rows of 24 px and 2 px more: 74.
    EXPECT_EQ(list, Rect(host.left, host.bottom, host.left + 150, host.bottom + 3 * 24 + 2));

    // The arrows choose around the list from the current value; the choice is marked.
    page->KeyDown(L"40");
    page->KeyDown(L"40");
    page->KeyDown(L"40");
    // From b the arrow goes to c and d and then round to a.
    EXPECT_THAT(page->Events(), ElementsAre(Change("c"), Change("d"), Change("a")));
    EXPECT_TRUE(IsListShown());
    page->Inside(kHost, L".dropdown-pop-item-select", [](Query chosen) {
        ASSERT_EQ(chosen.GetLength(), 1);
        EXPECT_EQ(chosen.Text(), L"a");
    });
    // Up from the first entry goes round to the last.
    page->KeyDown(L"38");
    EXPECT_THAT(page->Events(), ElementsAre(Change("d")));

    // A press on an entry chooses it and closes the list.
    page->Click(list.left + 10, list.top + 1 + 24 + 12);
    EXPECT_THAT(page->Events(), ElementsAre(Change("b")));
    EXPECT_EQ(Box(), "b");
    EXPECT_FALSE(IsListShown());
    EXPECT_FALSE(page->PartHasClass(kHost, L".dropdown-input-frame", L"dropdown-input-frame-hover"));
    EXPECT_EQ(page->PartText(kHost, L".dropdown-icon"), Utility::ConvertString(L"\xE691"));
}

TEST_F(DropDownInputTest, TheIconTogglesTheListAndAPressElsewhereClosesIt)
{
    Load("");
    page->Set(kHost, L"drop-list", ListOf({L"a", L"b"}));
    page->ClickBox(L".dropdown-icon");
    EXPECT_TRUE(IsListShown());
    // The press on the icon leaves the closing to its click, which does not open the list again.
    page->ClickBox(L".dropdown-icon");
    EXPECT_FALSE(IsListShown());
    page->ClickBox(L".dropdown-icon");
    EXPECT_TRUE(IsListShown());
    // A point away from the element, where a press has to close the list.
    page->Click(600, 600);
    EXPECT_FALSE(IsListShown());
    EXPECT_EQ(page->PartText(kHost, L".dropdown-icon"), Utility::ConvertString(L"\xE691"));
    // Space chooses the current entry into an empty box and opens the list; Enter closes it.
    FocusBox();
    // Space fills in an entry only when the box is empty; a is the first one.
    Retype(L"");
    page->Events();
    page->KeyDown(L"32");
    EXPECT_THAT(page->Events(), ElementsAre(Change("a")));
    EXPECT_TRUE(IsListShown());
    page->KeyDown(L"13");
    EXPECT_FALSE(IsListShown());
    // "dropdown-frame-focus" closes an open list.
    page->KeyDown(L"32");
    EXPECT_TRUE(IsListShown());
    page->Set(kHost, L"dropdown-frame-focus", L"1");
    EXPECT_FALSE(IsListShown());
}

// Escape closes the open list, the topmost thing, and no more; with the list closed it goes on to the
// page, where a dialog around the field closes.
TEST_F(DropDownInputTest, EscapeClosesAnOpenListAndOtherwiseGoesOnToThePage)
{
    Load("");
    page->Set(kHost, L"drop-list", ListOf({L"a", L"b"}));
    int heard = 0;
    // Stands for a dialog around the field: it counts the Escape presses that get as far as the
    // body.
    page->OnShown(L"body", [&heard](Query body) {
        body.KeyDown([&heard](ObjectLocalPtr<dom::Event> event) {
            heard += FormControls::KeyCode(event) == FormControls::kEscape ? 1 : 0;
        });
    });
    FocusBox();
    page->KeyDown(L"32");
    ASSERT_TRUE(IsListShown());
    page->KeyDown(FormControls::kEscape);
    EXPECT_FALSE(IsListShown());
    // The open list has used up the first Escape, so the body hears nothing of it.
    EXPECT_EQ(heard, 0);
    page->KeyDown(FormControls::kEscape);
    EXPECT_FALSE(IsListShown());
    // With the list closed the second press passes the field and arrives once.
    EXPECT_EQ(heard, 1);
}

TEST_F(DropDownInputTest, ARowLimitThatIsNoNumberGivesAListWithoutRows)
{
    struct Case {
        const wchar_t* rowLimit;
        float height;
    };
    // A row is 24 px high and the frame adds 2. A limit of 2 gives 50, and 0 sets no limit, so
    // four rows make 98. The number in quotes is a string and leaves a list of no rows, 2 px high.
    for (const Case& each : {Case{L"\"3\"", 2}, Case{L"2", 50}, Case{L"0", 98}, Case{L"", 98}}) {
        SCOPED_TRACE(Utility::ConvertString(each.rowLimit));
        Fresh();
        Load("");
        page->Set(kHost, L"drop-list", ListOf({L"a", L"b", L"c", L"d"}, each.rowLimit));
        page->ClickBox(L".dropdown-icon");
        EXPECT_EQ(page->Box(L".dropdown-pop-frame").bottom - page->Box(L".dropdown-pop-frame").top, each.height);
    }
}

TEST_F(DropDownInputTest, DisabledIgnoresTheUserButNotTheAttributesOrAnOpenList)
{
    LoadNumber("show-dropdown=\"true\"");
    page->Set(kHost, L"drop-list", ListOf({L"a", L"b"}));
    SetValue(L"5");
    // The list is opened before the field is disabled, since a disabled field ignores its icon.
    page->ClickBox(L".dropdown-icon");
    ASSERT_TRUE(IsListShown());
    page->Set(kHost, L"disabled", L"true");
    EXPECT_TRUE(page->PartHasClass(kHost, kBox, L"dropdown-input-disable"));
    EXPECT_TRUE(page->PartHasClass(kHost, L".dropdown-input-frame", L"dropdown-input-frame-disable"));
    page->Inside(kHost, kBox, [](Query box) { EXPECT_EQ(box.Attr(L"disabled"), L"true"); });
    page->Events();
    const Rect list = page->Box(L".dropdown-pop-frame");
    page->Click(list.left + 10, list.top + 1 + 24 + 12);
    // Entries of a list that is already open can still be chosen after the field is disabled.
    EXPECT_THAT(page->Events(), ElementsAre(Change("b")));

    page->ClickBox(L".dropdown-icon");
    EXPECT_FALSE(IsListShown());
    page->ClickBox(L".plus-button");
    // The negative delta would step up if the field were enabled.
    page->Wheel(page->Box(L".dropdown-input-frame").left + 20, page->Box(L".dropdown-input-frame").top + 10, -120);
    page->ClickBox(L".input-inner");
    page->KeyDown(L"38");
    page->KeyDown(L"32");
    page->Type(L"7");
    EXPECT_EQ(Box(), "b");
    EXPECT_FALSE(IsListShown());
    // Icon, button, wheel, click, arrow key, Space and typing have all left the box and the events
    // untouched.
    EXPECT_THAT(page->Events(), IsEmpty());
    // Attributes still act.
    page->Set(kHost, L"value", L"9");
    EXPECT_THAT(page->Events(), ElementsAre(Change("9")));

    page->Set(kHost, L"disabled", L"false");
    EXPECT_FALSE(page->PartHasClass(kHost, kBox, L"dropdown-input-disable"));
    page->ClickBox(L".plus-button");
    // Enabled again, the plus button steps from the 9 that the attribute set meanwhile.
    EXPECT_EQ(Box(), "10.00");
}

TEST_F(DropDownInputTest, EventTextsEscapeQuotesAndBackslashes)
{
    Load("");
    page->Set(kHost, L"drop-list", L"{\"list\":[{\"id\":\"q\",\"text\":\"a \\\"b\\\" \\\\ c 行情\"}]}");
    page->Set(kHost, L"select-id", L"q");
    const std::vector<std::string> events = page->Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], "/drop-down-input/value-change {\"value\":\"a \\\"b\\\" \\\\ c 行情\",\"oper\":\"\"}");
    const std::string prefix = "/drop-down-input/value-change ";
    // Parses the event's JSON back, which shows that the escaped text is valid and gives the
    // entry's original text.
    const std::shared_ptr<Json> json = Json::Parse(Utility::ConvertString(events[0].substr(prefix.size())));
    EXPECT_EQ(json->GetString(L"/value", L"?"), L"a \"b\" \\ c 行情");
    EXPECT_EQ(json->GetString(L"/oper", L"?"), L"");
}

// The short form takes 56 px off the frame: 200 becomes 144. The box is the frame less twice the
// height: 200 - 48 = 152, or 144 - 48 = 96. Arrow and buttons are each 2 px narrower than the
// height, so 22. A result below 0 becomes 0, as with 30 - 48 or 50 - 56, and a size that is no
// number counts as 0. Of the short-width values, "true" is the one that acts.
TEST_F(DropDownInputTest, TheFrameTheBoxTheArrowAndTheButtonsTakeTheirSizes)
{
    struct Case {
        const char* width;
        const char* height;
        const char* shortWidth;
        float frame;
        float box;
        float side;
    };
    const Case cases[] = {
        {"200", "24", "", 200, 152, 22}, {"200", "24", "true", 144, 96, 22}, {"200", "24", "no", 200, 152, 22},
        {"30", "24", "", 30, 0, 22},     {"50", "24", "true", 0, 0, 22},     {"abc", "24", "", 0, 0, 22},
        {"200", "1", "", 200, 198, 0},   {"200", "x", "", 200, 200, 0},
    };
    const auto widthOf = [this](const wchar_t* part) {
        // Remains -1 if the part is never examined, which matches none of the expected widths.
        float width = -1;
        page->Inside(kHost, part, [&](Query found) { width = found.Css(cssom::CssPropertyName::Width).GetCssLength().value; });
        return width;
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.width) + " x " + each.height + " " + each.shortWidth);
        Fresh();
        ASSERT_TRUE(page->LoadBody(std::string("<drop-down-input param-width=\"") + each.width + "\" param-height=\"" +
                                   each.height + "\" param-short-width=\"" + each.shortWidth + "\"></drop-down-input>"));
        EXPECT_EQ(widthOf(L".dropdown-input-frame"), each.frame);
        EXPECT_EQ(widthOf(L".input-inner"), each.box);
        EXPECT_EQ(widthOf(L".dropdown-icon"), each.side);
        EXPECT_EQ(widthOf(L".button-group"), each.side);
    }
    // Named later, the short width acts again; at a connection it does not.
    Fresh();
    Load("");
    page->Set(kHost, L"param-short-width", L"true");
    EXPECT_EQ(widthOf(L".dropdown-input-frame"), 144);
    EXPECT_EQ(widthOf(L".input-inner"), 96);
    // Setting it back to "false" gives the frame and the box their full widths again.
    page->Set(kHost, L"param-short-width", L"false");
    EXPECT_EQ(widthOf(L".dropdown-input-frame"), 200);
    EXPECT_EQ(widthOf(L".input-inner"), 152);
}

TEST_F(DropDownInputTest, TheMarkupHidesTheArrowSetsThePatternAndTheErrorMarkFollowsItsAttribute)
{
    LoadNumber("param-pattern=\"[0-9]*\"");
    page->Inside(kHost, L".dropdown-icon", [](Query icon) { EXPECT_TRUE(icon.IsDisplayNone()); });
    page->Inside(kHost, kBox, [](Query box) { EXPECT_EQ(box.Attr(L"pattern"), L"[0-9]*"); });
    page->Set(kHost, L"param-error", L"true");
    EXPECT_TRUE(page->PartHasClass(kHost, L".gold-input-frame", L"error-hight-light"));
    // The mark needs the value "true"; any other text, such as this 1, takes it away.
    page->Set(kHost, L"param-error", L"1");
    EXPECT_FALSE(page->PartHasClass(kHost, L".gold-input-frame", L"error-hight-light"));
    // Space and Enter do nothing in such a field.
    page->Set(kHost, L"drop-list", ListOf({L"1", L"2"}));
    FocusBox();
    page->KeyDown(L"32");
    // A list has been set, and still Space must not open it in a number field.
    EXPECT_FALSE(IsListShown());

    // The list of a choice field is 180 px wide unless "popup-width" says otherwise.
    Fresh();
    Load("");
    page->Set(kHost, L"drop-list", ListOf({L"1", L"2"}));
    page->ClickBox(L".dropdown-icon");
    EXPECT_EQ(page->Box(L".dropdown-pop-frame").right - page->Box(L".dropdown-pop-frame").left, 180);
}

TEST_F(DropDownInputTest, AConnectionAgainAppliesTheAttributesAgainButNotTheSpentCommands)
{
    Load("");
    // Both attributes are set in one change, and the choice needs the list: b can be selected
    // because the list is taken in first.
    page->Set(kHost, {dom::Attr(L"drop-list", ListOf({L"a", L"b"})), dom::Attr(L"select-text", L"b")});
    page->Events();
    // Keeps hold of the element while it is out of the page, so that the same one comes back.
    Query kept;
    page->OnShown(kHost, [&](Query host) { kept = host.Detach(); });
    page->harness().DrawFrame();
    page->OnShown(L"body", [&](Query body) { body.Append(kept); });
    page->harness().DrawFrame();
    // The choice of b was used up before the removal. If select-text acted again at the
    // connection, a change event could appear here.
    EXPECT_THAT(page->Events(), IsEmpty());
    EXPECT_EQ(Box(), "b");
    page->ClickBox(L".dropdown-icon");
    // Two entries and not four, and one box below: connecting again must not build the list or the
    // content a second time.
    EXPECT_EQ(page->PartCount(kHost, L".dropdown-pop-item"), 2);
    EXPECT_EQ(page->PartCount(kHost, kBox), 1);
}

// The element keeps one wheel listener for its open list, whatever the number of openings; it holds
// the wheel back only while the list is open.
TEST_F(DropDownInputTest, OpeningTheListAgainAndAgainKeepsOneWheelListener)
{
    Load("");
    page->Set(kHost, L"drop-list", ListOf({L"a", L"b"}));
    int heard = 0;
    // Counts the wheel events that get past the element to the body.
    page->OnShown(L"body", [&](Query body) { body.Wheel([&](ObjectLocalPtr<dom::Event>) { ++heard; }); });
    const Rect host = page->Box(kHost);
    // Drops the lines logged so far, so that a warning found below comes from the openings.
    page->log.Clear();
    // With one more listener added at each opening, twelve rounds would pile them up and bring on
    // the logged warning.
    for (int opening = 0; opening < 12; ++opening) {
        page->ClickBox(L".dropdown-icon");
        ASSERT_TRUE(IsListShown());
        const Rect list = page->Box(L".dropdown-pop-frame");
        // The wheel over the open list neither closes it nor reaches the body.
        page->Wheel(list.left + 20, list.top + 10, 120);
        EXPECT_TRUE(IsListShown());
        page->ClickBox(L".dropdown-icon");
        ASSERT_FALSE(IsListShown());
    }
    EXPECT_EQ(heard, 0);
    EXPECT_THAT(page->log.Find("too many listener"), IsEmpty());
    // Closed, the element lets the wheel go on: here over its own margin below the frame.
    page->Wheel(host.left + 20, host.bottom - 5, 120);
    EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace norvane::tessel::test
