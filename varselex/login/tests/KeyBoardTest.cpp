/*
 * Drives real keyboards in a harness page by clicking their keys, then checks the page, the target
 * inputs and the custom events that reach the body. KeyBoardPage does the shared work: it fixes
 * the clock, loads a fragment, records events and finds keys by character or class, since their
 * places are shuffled. Each test makes its own page, so key state and events do not carry over.
 * The tests cover the shuffle, shift and caps lock, the outgoing JSON, the close key, and editing
 * within a length limit.
 */
#include "varselex/login/KeyBoard.h"

#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/HtmlBodyElement.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/PageHarness.h"
#include "varselex/testing/TestObjectFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;

// The keys of the template in their own order.
const std::wstring kDigits = L"1234567890";
// Each sign stands at the index of the digit it shares a column with: 1 goes with the minus sign,
// 5 with the backslash and 0 with the slash. The shuffle test relies on this pairing.
const std::wstring kSigns = L"-=[]\\;',./";
const std::wstring kLetters = L"qwertyuiopasdfghjklzxcvbnm";
// 2026-03-02 09:30:00 UTC.
constexpr long long kSecond = 1772443800000;

// Keyboards in a page of the harness, with the custom events they send to the body.
class KeyBoardPage {
public:
    // The tag is registered and the clock set before any page is loaded, because a keyboard's key
    // order depends on the second in which it is made.
    KeyBoardPage()
    {
        factory_->AddElement(L"key-board", &KeyBoard::CreateInstance);
        harness.RegisterObjectFactory(factory_);
        harness.clock().SetWallClock(kSecond);
    }

    // Listening starts once the fragment has loaded, so events holds what the body receives from
    // then on.
    bool Load(const std::string& body)
    {
        if (!harness.LoadFragment(body)) {
            return false;
        }
        harness.OnShown(L"body", [this](Query body) {
            body.Custom([this](ObjectLocalPtr<dom::Event> event) {
                const auto& custom = dynamic_cast<const dom::CustomEvent&>(*event);
                // An event without a uri is recorded under its string instead, so tests can look
                // up both sorts by the first half of the pair.
                events.emplace_back(custom.GetUri().empty() ? custom.GetString() : custom.GetUri(), custom.GetParam());
            });
        });
        return true;
    }

    // Runs fn with the shadow content of the i-th keyboard.
    void OnKeyboard(int index, const std::function<void(Query keyboard)>& fn)
    {
        harness.OnShown(L"key-board", [&](Query keyboards) {
            Query keyboard = keyboards.Eq(index);
            ASSERT_TRUE(keyboard);
            // Lets Find look inside the keyboard's shadow content, where the keys are.
            keyboard.SetShadowRootMode(true);
            fn(keyboard);
        });
    }

    // The characters of a container's keys in their order: the unshifted ones, or the lower-case letters.
    std::wstring Order(int index, const std::wstring& container)
    {
        std::wstring order;
        OnKeyboard(index, [&](Query keyboard) {
            const Query keys = keyboard.Find(container).Children(L".key-item");
            for (int i = 0; i < keys.GetLength(); ++i) {
                // Keys without a character add nothing, so the container with the backquote,
                // shift, caps and back keys yields just the backquote.
                order += keys.Eq(i).Find(L".key-s").Text();
            }
        });
        return order;
    }

    // Clicks the first key of the i-th keyboard whose unshifted character, or class, is given.
    void ClickKey(int index, const std::wstring& key)
    {
        // The box is taken inside the callback and the click sent after it. The unshifted
        // character names a key whatever the state: with shift on, "1" still finds the key that
        // then sends an exclamation mark.
        std::optional<Rect> box;
        OnKeyboard(index, [&](Query keyboard) {
            const Query keys = keyboard.Find(L".key-item");
            for (int i = 0; i < keys.GetLength() && !box; ++i) {
                const Query candidate = keys.Eq(i);
                if (candidate.Find(L".key-s").Text() == key || candidate.HasClass(key)) {
                    box = candidate.OffsetRect();
                }
            }
        });
        ASSERT_TRUE(box) << Utility::ConvertString(key);
        harness.Click((box->left + box->right) / 2, (box->top + box->bottom) / 2);
    }

    std::int32_t KeyState()
    {
        // Stays at -1, which no step expects, if the callback does not run. In a real state shift
        // counts 1 and caps lock 2, so both together give 3.
        std::int32_t state = -1;
        harness.OnShown(L"key-board", [&](Query keyboards) {
            state = dynamic_cast<KeyBoard&>(*keyboards.Get(0)).GetKeyState();
        });
        return state;
    }

    // The classes that show a letter's case and a symbol's level, as "upper" or "lower" and "shifted"
    // or "unshifted", checked over every key of the first keyboard.
    std::pair<std::string, std::string> Looks()
    {
        // Each look starts out possible and is struck out by the first key that contradicts it. A
        // keyboard where some keys changed and others did not comes out as "mixed", which matches
        // no expectation.
        std::pair<std::string, std::string> looks;
        OnKeyboard(0, [&](Query keyboard) {
            const Query upper = keyboard.Find(L".key-big-toggle");
            const Query lower = keyboard.Find(L".key-small-toggle");
            ASSERT_EQ(upper.GetLength(), 26);
            bool allUpper = true;
            bool allLower = true;
            for (int i = 0; i < 26; ++i) {
                allUpper = allUpper && !upper.Eq(i).HasClass(L"hidden") && lower.Eq(i).HasClass(L"hidden");
                allLower = allLower && upper.Eq(i).HasClass(L"hidden") && !lower.Eq(i).HasClass(L"hidden");
            }
            looks.first = allUpper ? "upper" : allLower ? "lower" : "mixed";
            const Query unshifted = keyboard.Find(L".key-s");
            bool allShifted = true;
            bool allUnshifted = true;
            for (int i = 0; i < unshifted.GetLength(); ++i) {
                // Lower-case letters carry the key-s class too, but their case was checked above,
                // so just the digits and signs remain.
                if (unshifted.Eq(i).HasClass(L"key-small-toggle")) {
                    continue;
                }
                const bool active = unshifted.Eq(i).HasClass(L"key-active");
                // The shifted character is the element right after the unshifted one; exactly one
                // of the two should be active.
                const bool nextActive = unshifted.Eq(i).Next().HasClass(L"key-active");
                allShifted = allShifted && !active && nextActive;
                allUnshifted = allUnshifted && active && !nextActive;
            }
            looks.second = allShifted ? "shifted" : allUnshifted ? "unshifted" : "mixed";
        });
        return looks;
    }

    PageHarness harness;
    // (uri or name, parameter) of every custom event that reached the body.
    std::vector<std::pair<std::wstring, std::wstring>> events;

private:
    std::shared_ptr<TestObjectFactory> factory_ = std::make_shared<TestObjectFactory>();
};

TEST(KeyBoardTest, KeyboardsOfOneSecondShareAShuffledOrderThatKeepsColumnsAndFixedKeys)
{
    KeyBoardPage page;
    ASSERT_TRUE(page.Load("<key-board></key-board><key-board></key-board>"));
    const std::wstring digits = page.Order(0, L".key-number");
    const std::wstring letters = page.Order(0, L".key-char");
    EXPECT_EQ(page.Order(1, L".key-number"), digits);
    EXPECT_EQ(page.Order(1, L".key-char"), letters);
    // The permutation checks below would also pass for an unshuffled keyboard, so the order must
    // differ from the template's as well.
    EXPECT_NE(digits, kDigits);
    EXPECT_NE(letters, kLetters);
    EXPECT_TRUE(std::is_permutation(digits.begin(), digits.end(), kDigits.begin(), kDigits.end()));
    EXPECT_TRUE(std::is_permutation(letters.begin(), letters.end(), kLetters.begin(), kLetters.end()));

    const std::wstring signs = page.Order(0, L".key-sign");
    ASSERT_EQ(signs.size(), 10u);
    for (std::size_t column = 0; column < 10; ++column) {
        // Digits and signs move as whole columns: if a column shows the digit 3, index 2 in
        // kDigits, its sign must be the opening bracket, index 2 in kSigns.
        EXPECT_EQ(kDigits.find(digits[column]), kSigns.find(signs[column])) << column;
    }
    EXPECT_EQ(page.Order(0, L".key-only"), L"`");
    page.OnKeyboard(0, [](Query keyboard) {
        const Query fixed = keyboard.Find(L".key-only").Children(L".key-item");
        ASSERT_EQ(fixed.GetLength(), 4);
        EXPECT_TRUE(fixed.Eq(1).HasClass(L"key-shift"));
        EXPECT_TRUE(fixed.Eq(2).HasClass(L"key-caps"));
        EXPECT_TRUE(fixed.Eq(3).HasClass(L"key-back"));
    });

    // Another second gives another order.
    KeyBoardPage later;
    later.harness.clock().SetWallClock(kSecond + 1000);
    ASSERT_TRUE(later.Load("<key-board></key-board>"));
    // Digits and letters are compared as one text, so it is enough that either part changed.
    EXPECT_NE(later.Order(0, L".key-number") + later.Order(0, L".key-char"), digits + letters);
}

TEST(KeyBoardTest, ShiftAndCapsLockSetTheCaseAndTheSymbolLevel)
{
    KeyBoardPage page;
    // The selector matches no element, so the keys send their values as events that the test can
    // read.
    ASSERT_TRUE(page.Load("<key-board selector=\".nothing\"></key-board>"));
    struct Step {
        const wchar_t* key;
        std::int32_t state;
        const char* letters;
        const char* symbols;
        // What the letter q and the digit 1 then send.
        const wchar_t* letter;
        const wchar_t* digit;
    };
    EXPECT_EQ(page.KeyState(), 0);
    EXPECT_EQ(page.Looks(), (std::pair<std::string, std::string>("lower", "unshifted")));
    // The steps build on each other, each starting from the state the last one left. Letters are
    // upper case when exactly one of shift and caps lock is on, while symbols follow shift alone:
    // state 3 gives a small q but an exclamation mark.
    const Step steps[] = {
        {L"key-shift", 1, "upper", "shifted", L"Q", L"!"},
        {L"key-caps", 3, "lower", "shifted", L"q", L"!"},
        {L"key-shift", 2, "upper", "unshifted", L"Q", L"1"},
        {L"key-caps", 0, "lower", "unshifted", L"q", L"1"},
        {L"key-caps", 2, "upper", "unshifted", L"Q", L"1"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(Utility::ConvertString(step.key) + " to " + std::to_string(step.state));
        page.ClickKey(0, step.key);
        EXPECT_EQ(page.KeyState(), step.state);
        EXPECT_EQ(page.Looks(), (std::pair<std::string, std::string>(step.letters, step.symbols)));
        // Drops what the shift or caps click may have sent, so just the two character keys are
        // judged.
        page.events.clear();
        page.ClickKey(0, L"q");
        page.ClickKey(0, L"1");
        std::vector<std::wstring> values;
        for (const auto& [uri, param] : page.events) {
            if (uri == L"/keyboard-press") {
                values.push_back(Json::Parse(param)->GetString(L"/value", L"?"));
            }
        }
        EXPECT_THAT(values, ElementsAre(step.letter, step.digit));
        // A character key does not release shift.
        EXPECT_EQ(page.KeyState(), step.state);
    }
}

TEST(KeyBoardTest, WithoutATargetKeysGoOutAsCompactJsonThatReadsBack)
{
    KeyBoardPage page;
    // Once the entity is read, the selector holds a backslash followed by a quote. JSON must
    // escape both, which gives the three backslashes and a quote expected below.
    ASSERT_TRUE(page.Load("<key-board selector=\".no \\&quot;target\"></key-board>"));
    page.ClickKey(0, L"'");
    page.ClickKey(0, L"\\");
    page.ClickKey(0, L"key-shift");
    page.ClickKey(0, L"'");
    // The back key has no character and goes out under the value "delete".
    page.ClickKey(0, L"key-back");
    std::vector<std::wstring> presses;
    for (const auto& [uri, param] : page.events) {
        if (uri == L"/keyboard-press") {
            presses.push_back(param);
        }
    }
    const std::wstring selector = LR"(".no \\\"target")";
    EXPECT_THAT(presses, ElementsAre(LR"({"value":"'","selector":)" + selector + L"}",
                                     LR"({"value":"\\","selector":)" + selector + L"}",
                                     LR"({"value":"\"","selector":)" + selector + L"}",
                                     LR"({"value":"delete","selector":)" + selector + L"}"));
    // A failed EXPECT_THAT does not stop the test, so the size is asserted before the entries are
    // indexed.
    ASSERT_EQ(presses.size(), 4u);
    EXPECT_EQ(Json::Parse(presses[1])->GetString(L"/value", L""), L"\\");
    EXPECT_EQ(Json::Parse(presses[2])->GetString(L"/value", L""), L"\"");
    EXPECT_EQ(Json::Parse(presses[2])->GetString(L"/selector", L""), L".no \\\"target");
}

TEST(KeyBoardTest, TheCloseKeyHidesTheKeyboardThenReportsAnEmptyPress)
{
    KeyBoardPage page;
    ASSERT_TRUE(page.Load("<key-board show=\"true\" selector=\".x\"></key-board>"));
    // Changing the selector is itself reported, as one "/comm" event with an empty parameter; it
    // is cleared before the close key is tried.
    page.harness.OnShown(L"key-board", [](Query keyboard) { keyboard.Attr(L"selector", L".y"); });
    EXPECT_THAT(page.events, ElementsAre(std::pair<std::wstring, std::wstring>(L"/comm", L"")));
    page.events.clear();
    ASSERT_TRUE(page.harness.Click(L".key-close"));
    // ElementsAre also checks the order: "/comm" has to arrive before the empty press.
    EXPECT_THAT(page.events, ElementsAre(std::pair<std::wstring, std::wstring>(L"/comm", L""),
                                         std::pair<std::wstring, std::wstring>(L"/keyboard-press", L"")));
    page.harness.OnShown(L"key-board", [](Query keyboard) {
        EXPECT_TRUE(keyboard.IsDisplayNone());
        EXPECT_EQ(keyboard.Attr(L"show"), L"false");
    });
}

TEST(KeyBoardTest, KeysEditATargetInTheDocumentWithinItsMaxLength)
{
    struct Case {
        const char* input;
        std::wstring start;
        std::wstring afterKey;
    };
    const std::wstring long9998(9998, L'a');
    // A full input takes no more: six characters stay as they are under a maxlength of 6, five
    // become six. With no maxlength, or one of 0, the limit is 9999, so 9998 characters accept one
    // more and 9999 do not.
    const Case cases[] = {
        {"<input class=\"pw\" maxlength=\"6\"/>", L"abcdef", L"abcdef"},
        {"<input class=\"pw\" maxlength=\"6\"/>", L"abcde", L"abcde1"},
        {"<input class=\"pw\"/>", long9998, long9998 + L"1"},
        {"<input class=\"pw\"/>", long9998 + L"a", long9998 + L"a"},
        {"<input class=\"pw\" maxlength=\"0\"/>", long9998, long9998 + L"1"},
        {"<input class=\"pw\" maxlength=\"0\"/>", long9998 + L"a", long9998 + L"a"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(std::string(each.input) + " holding " + std::to_string(each.start.size()));
        KeyBoardPage page;
        // The input is put in twice so that the selector matches two elements, and one key must
        // edit both.
        ASSERT_TRUE(page.Load(std::string("<key-board selector=\".pw\"></key-board>") + each.input + each.input));
        page.harness.OnShown(L".pw", [&](Query inputs) { inputs.Val(each.start); });
        page.ClickKey(0, L"1");
        page.harness.OnShown(L".pw", [&](Query inputs) {
            ASSERT_EQ(inputs.GetLength(), 2);
            EXPECT_EQ(inputs.Eq(0).Val(), each.afterKey);
            EXPECT_EQ(inputs.Eq(1).Val(), each.afterKey);
        });
        // A key that found its target edits it directly and must not be sent to the page as well.
        for (const auto& [uri, param] : page.events) {
            EXPECT_NE(uri, L"/keyboard-press");
        }
    }
}

TEST(KeyBoardTest, BackSpaceRemovesTheLastCharacterOfEveryTargetAndLeavesAnEmptyOneEmpty)
{
    KeyBoardPage page;
    ASSERT_TRUE(page.Load("<key-board selector=\".pw\"></key-board><input class=\"pw\"/><input class=\"pw\"/>"));
    page.harness.OnShown(L".pw", [](Query inputs) { inputs.Val(L"ab"); });
    // Three presses on two characters: the third meets empty inputs and must leave them empty.
    for (const wchar_t* expected : {L"a", L"", L""}) {
        page.ClickKey(0, L"key-back");
        page.harness.OnShown(L".pw", [&](Query inputs) {
            EXPECT_EQ(inputs.Eq(0).Val(), expected);
            EXPECT_EQ(inputs.Eq(1).Val(), expected);
        });
    }
}

}  // namespace
}  // namespace norvane::tessel::test
