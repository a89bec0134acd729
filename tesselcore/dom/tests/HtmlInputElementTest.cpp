// Before the window header: it declares a namespace win32 of its own inside norvane, which would hide
// the platform's for the capture's declarations.
#include "tesselcore/testsupport/LogCapture.h"

#include "DomTestSupport.h"
#include "StubWindow.h"

#include "platform/win32/KeyState.h"
#include "tesselcore/dom/HtmlInputElement.h"
#include "tesselcore/dom/InputEvent.h"
#include "tesselcore/dom/KeyboardEvent.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/testsupport/PageHarness.h"
#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/RecordingRenderingContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using namespace dom;
using Calls = std::vector<std::string>;

// An input in the body of a page shown in a recording window, laid out as a 100 by 30 box at (10, 20)
// with 1 px borders and 2 px padding, so that its content box is 94 by 24 at (13, 23); characters are
// 10 px wide and the font 10 px high, so text lines are 10 px high and centred at y 30.
class InputFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        page_.document->SetWindow(window_);
        page_.body->AppendChild(input_);
        NodeRenderState& state = input_->GetRenderState();
        state.absoluteX = 10;
        state.absoluteY = 20;
        state.width = 100;
        state.height = 30;
        state.MutableStyle().borderTopWidth = state.MutableStyle().borderRightWidth =
            state.MutableStyle().borderBottomWidth = state.MutableStyle().borderLeftWidth = 1;
        state.MutableStyle().paddingTop = state.MutableStyle().paddingRight = state.MutableStyle().paddingBottom =
            state.MutableStyle().paddingLeft = 2;
        state.MutableStyle().fontFamily = L"sans";
        state.MutableStyle().fontSize = 10;
        state.MutableStyle().textColor = Color(0.2f, 0.4f, 0.6f, 1.0f);
    }

    void Key(const std::wstring& code, bool shift = false, const ObjectLocalPtr<Node>& target = nullptr)
    {
        ObjectLocalPtr<KeyboardEvent> event(new KeyboardEvent(EventType::KeyDown, true, true));
        event->SetCode(code);
        event->SetShiftKey(shift);
        Deliver(event, target);
    }

    void ControlKey(const std::wstring& code, int controlKey = ::win32::VK_LCONTROL)
    {
        ObjectLocalPtr<KeyboardEvent> event(new KeyboardEvent(EventType::KeyDown, true, true));
        event->SetCode(code);
        event->SetCtrlKey(true);
        event->SetLeftCtrlKey(controlKey == ::win32::VK_LCONTROL);
        Deliver(event, nullptr);
    }

    void Type(const std::wstring& text, const ObjectLocalPtr<Node>& target = nullptr)
    {
        ObjectLocalPtr<InputEvent> event(new InputEvent(EventType::Input, true, true));
        event->SetData(text);
        Deliver(event, target);
    }

    ObjectLocalPtr<MouseEvent> Mouse(EventType type, float x)
    {
        ObjectLocalPtr<MouseEvent> event(new MouseEvent(type, true, true));
        event->SetPage(x, 30);
        Deliver(event, nullptr);
        return event;
    }

    void Deliver(ObjectLocalPtr<Event> event, const ObjectLocalPtr<Node>& target)
    {
        event->SetTarget(target ? target : ObjectLocalPtr<Node>(input_));
        PropagateEvent(event);
    }

    // The selection as the host sees it through Ctrl+C.
    std::wstring Copied()
    {
        const std::size_t before = window_->calls.size();
        ControlKey(L"67");
        return window_->calls.size() == before + 1 ? window_->calls.back().param : L"<no call>";
    }

    // The calls of one drawing with the focus and the caret shown.
    Calls Draw(const std::vector<std::string>& names, bool focused = true)
    {
        NodeRenderState& state = input_->GetRenderState();
        if (focused) {
            state.Set(NodeState::Focused | NodeState::CaretShown);
        } else {
            state.Clear(NodeState::Focused | NodeState::CaretShown);
        }
        ObjectLocalPtr<RecordingRenderingContext> recording(new RecordingRenderingContext);
        ObjectLocalPtr<RenderingContext> context = recording;
        input_->Draw(context);
        return recording->CallsNamed(names);
    }

    bool RepaintRequested()
    {
        const bool requested = input_->GetRenderState().Has(NodeState::LayoutDirty);
        input_->GetRenderState().Clear(NodeState::LayoutDirty);
        return requested;
    }

    Page page_;
    std::shared_ptr<RecordingWindow> window_ = std::make_shared<RecordingWindow>();
    ObjectLocalPtr<HtmlInputElement> input_ = Make<HtmlInputElement>();
};

TEST_F(InputFieldTest, TypingInsertsAtTheCaretAndReplacesTheSelection)
{
    EXPECT_EQ(input_->GetTabIndex(), 0);
    Type(L"abc");
    Key(L"37");
    Type(L"X");
    EXPECT_EQ(input_->GetValue(), L"abXc");

    Key(L"37", true);
    Key(L"37", true);
    EXPECT_EQ(Copied(), L"bX");
    Type(L"-");
    EXPECT_EQ(input_->GetValue(), L"a-c");

    ControlKey(L"65");
    Type(L"x");
    EXPECT_EQ(input_->GetValue(), L"x");

    // Backspace and tab characters arrive as typed text too; they are not text.
    Type(L"\b");
    Type(L"\t");
    EXPECT_EQ(input_->GetValue(), L"x");
}

TEST_F(InputFieldTest, DeletingAndCaretKeys)
{
    input_->SetValue(L"abc");
    Key(L"8");
    EXPECT_EQ(input_->GetValue(), L"ab");
    Key(L"37");
    Key(L"46");
    EXPECT_EQ(input_->GetValue(), L"a");

    // At the ends nothing changes, but the field still repaints.
    RepaintRequested();
    Key(L"46");
    EXPECT_EQ(input_->GetValue(), L"a");
    EXPECT_TRUE(RepaintRequested());
    Key(L"37");
    RepaintRequested();
    Key(L"8");
    EXPECT_EQ(input_->GetValue(), L"a");
    EXPECT_TRUE(RepaintRequested());

    // Shift extends the selection; a key without shift collapses it at the caret.
    input_->SetValue(L"abc");
    Key(L"37");
    Key(L"39", true);
    EXPECT_EQ(Copied(), L"c");
    Key(L"39");
    EXPECT_EQ(Copied(), L"");
    Key(L"38", true);
    Key(L"38", true);
    Key(L"8");
    EXPECT_EQ(input_->GetValue(), L"a");

    // Keys the field does not handle neither edit nor repaint.
    RepaintRequested();
    Key(L"36");
    EXPECT_FALSE(RepaintRequested());
}

TEST_F(InputFieldTest, LengthLimit)
{
    // Without a "maxlength" the length reads 0 and insertion is unlimited.
    EXPECT_EQ(input_->GetMaxLength(), 0);
    const std::wstring longText(300, L'x');
    Type(longText);
    EXPECT_EQ(input_->GetValue(), longText);

    input_->SetValue(L"");
    input_->SetMaxLength(4);
    EXPECT_EQ(input_->GetMaxLength(), 4);
    Type(L"abcdef");
    EXPECT_EQ(input_->GetValue(), L"");
    Type(L"abcd");
    Type(L"e");
    EXPECT_EQ(input_->GetValue(), L"abcd");
    // Replacing a selection counts the value after the replacement.
    Key(L"37", true);
    Type(L"E");
    EXPECT_EQ(input_->GetValue(), L"abcE");

    input_->SetValue(L"");
    input_->SetMaxLength(0);
    Type(L"a");
    EXPECT_EQ(input_->GetValue(), L"");
}

TEST_F(InputFieldTest, PatternMustMatchTheWholeResult)
{
    struct Case {
        std::wstring pattern;
        std::wstring typed;
        std::wstring value;
    };
    const std::vector<Case> cases = {
        {L"[0-9]*", L"12a3", L"123"},
        {L"[0-9]{0,3}", L"1234", L"123"},
        // Matches only a prefix of "12": the second digit is refused.
        {L"[0-9]", L"12", L"1"},
        {L"", L"a1", L"a1"},
    };
    for (const Case& each : cases) {
        input_->SetValue(L"");
        input_->SetAttribute(L"pattern", each.pattern);
        for (const wchar_t character : each.typed) {
            Type(std::wstring(1, character));
        }
        EXPECT_EQ(input_->GetValue(), each.value) << Utility::ConvertString(each.pattern);
    }
}

TEST_F(InputFieldTest, InvalidPatternRefusesTheInsertion)
{
    const LogCapture log;
    input_->SetValue(L"ab");
    input_->SetAttribute(L"pattern", L"([a-z");
    EXPECT_NO_THROW(Type(L"c"));
    EXPECT_EQ(input_->GetValue(), L"ab");
    EXPECT_EQ(log.Find("Invalid pattern '([a-z'").size(), 1u);
}

TEST_F(InputFieldTest, ClipboardKeysCallTheHostOnlyWithTheLeftControlKey)
{
    input_->SetValue(L"abcd");
    input_->Select(1, 3);
    ControlKey(L"67", ::win32::VK_RCONTROL);
    ControlKey(L"8", ::win32::VK_RCONTROL);
    EXPECT_TRUE(window_->calls.empty());
    // With the right Control key the key edits as without it.
    EXPECT_EQ(input_->GetValue(), L"ad");

    input_->SetValue(L"abcd");
    input_->Select(1, 3);
    ControlKey(L"67");
    ASSERT_EQ(window_->calls.size(), 1u);
    EXPECT_EQ(window_->calls[0].name, L"Input-CtrlC");
    EXPECT_EQ(window_->calls[0].param, L"bc");
    // Any other key with the left Control key does nothing in a text field.
    ControlKey(L"8");
    EXPECT_EQ(input_->GetValue(), L"abcd");

    ControlKey(L"88");
    ASSERT_EQ(window_->calls.size(), 2u);
    EXPECT_EQ(window_->calls[1].name, L"Input-CtrlX");
    EXPECT_EQ(window_->calls[1].param, L"bc");
    EXPECT_EQ(input_->GetValue(), L"ad");

    ControlKey(L"86");
    ASSERT_EQ(window_->calls.size(), 3u);
    EXPECT_EQ(window_->calls[2].name, L"Input-CtrlV");
    EXPECT_EQ(window_->calls[2].param, input_->GetUuid());
    EXPECT_EQ(input_->GetValue(), L"ad");
    // The host answers later; the answer goes through the insertion rule at the caret of that moment.
    window_->calls[2].reply(L"XY");
    EXPECT_EQ(input_->GetValue(), L"aXYd");
    input_->SetAttribute(L"pattern", L"[a-zA-Z]*");
    window_->calls[2].reply(L"1");
    EXPECT_EQ(input_->GetValue(), L"aXYd");
}

// A paste is an input change like a typed key: the page's input listeners, on the field and above it,
// hear it with the value already changed, and a paste that the pattern refuses still changes nothing.
TEST_F(InputFieldTest, APastedTextReachesTheInputListenersAsTypedTextDoes)
{
    std::vector<std::wstring> heard;
    const auto listen = [&heard](const ObjectLocalPtr<Node>& node, const wchar_t* where) {
        node->AddEventListener(
            EventType::Input, L"probe",
            [&heard, where](ObjectLocalPtr<Event> event) {
                heard.push_back(std::wstring(where) + L" " + static_cast<InputEvent&>(*event).GetData() + L" " +
                                ObjectLocalPtr<HtmlInputElement>(event->GetTarget().Cast<HtmlInputElement>())->GetValue());
            },
            false);
    };
    listen(input_, L"field");
    listen(page_.body, L"body");
    input_->SetValue(L"60");
    input_->Select(2, 2);
    Type(L"0");
    ControlKey(L"86");
    ASSERT_EQ(window_->calls.size(), 1u);
    window_->calls[0].reply(L"165");
    EXPECT_EQ(input_->GetValue(), L"600165");
    EXPECT_EQ(heard, (std::vector<std::wstring>{L"field 0 600", L"body 0 600", L"field 165 600165", L"body 165 600165"}));

    input_->SetAttribute(L"pattern", L"[0-9]*");
    window_->calls[0].reply(L"ab");
    EXPECT_EQ(input_->GetValue(), L"600165");
    EXPECT_EQ(heard.back(), L"body ab 600165");
}

TEST_F(InputFieldTest, CutAtTheEndBypassesThePatternAndElsewhereObeysIt)
{
    input_->SetValue(L"abcd");
    input_->SetAttribute(L"pattern", L"[a-z]{3,}");
    input_->Select(0, 2);
    ControlKey(L"88");
    EXPECT_EQ(input_->GetValue(), L"abcd");
    input_->Select(1, 4);
    ControlKey(L"88");
    EXPECT_EQ(input_->GetValue(), L"a");
    ASSERT_EQ(window_->calls.size(), 2u);
    EXPECT_EQ(window_->calls[0].param, L"ab");
    EXPECT_EQ(window_->calls[1].param, L"bcd");
}

TEST_F(InputFieldTest, PasswordFieldsSendNothingAndControlKeysEditAsWithout)
{
    input_->SetInputType(HtmlInputElementType::Password);
    input_->SetValue(L"secret");
    ControlKey(L"65");
    ControlKey(L"67");
    ControlKey(L"88");
    ControlKey(L"86");
    EXPECT_TRUE(window_->calls.empty());
    EXPECT_EQ(input_->GetValue(), L"secret");
    ControlKey(L"8");
    EXPECT_EQ(input_->GetValue(), L"secre");
}

TEST_F(InputFieldTest, ClipboardNeedsAWindow)
{
    input_->SetValue(L"abc");
    input_->Select();
    window_.reset();
    ControlKey(L"88");
    EXPECT_EQ(input_->GetValue(), L"abc");
    page_.body->RemoveChild(input_);
    window_ = std::make_shared<RecordingWindow>();
    page_.document->SetWindow(window_);
    ControlKey(L"67");
    EXPECT_TRUE(window_->calls.empty());
}

TEST_F(InputFieldTest, DisabledFieldIgnoresEditing)
{
    input_->SetValue(L"ab");
    input_->SetAttribute(L"disabled", L"disabled");
    EXPECT_FALSE(input_->GetDisabled());
    input_->SetAttribute(L"disabled", L"true");
    EXPECT_TRUE(input_->GetDisabled());
    Type(L"c");
    Key(L"8");
    ControlKey(L"67");
    EXPECT_EQ(input_->GetValue(), L"ab");
    EXPECT_TRUE(window_->calls.empty());
}

TEST_F(InputFieldTest, EventsOfADescendantDoNotEditTheField)
{
    const ObjectLocalPtr<TestElement> inner = page_.Add(input_, L"x-inner");
    Type(L"a", inner);
    Key(L"8", false, inner);
    EXPECT_EQ(input_->GetValue(), L"");
}

TEST_F(InputFieldTest, DrawsTextSelectionAndCaret)
{
    input_->SetValue(L"abc");
    input_->Select(1, 3);
    const Calls calls = Draw({"SetFont", "SetFillStyle", "FillRect", "FillText", "MoveTo", "LineTo", "Clip"});
    const Calls expected = {
        "SetFont(\"sans\", 10, 0, 0)",
        // The box's own painting sets no fill here (no background); the selection comes first.
        "SetFillStyle(rgba(0, 0.478431, 0.803922, 1))",
        "FillRect(22, 30, 22, 10)",
        "SetFillStyle(rgba(0.2, 0.4, 0.6, 1))",
        "FillText(\"abc\", 13, 30, 0)",
        "MoveTo(43.5, 30)",
        "LineTo(43.5, 40)",
    };
    EXPECT_EQ(calls, expected);

    // Without the focus there is neither selection nor caret.
    EXPECT_EQ(Draw({"FillRect", "MoveTo"}, false), Calls());
}

TEST_F(InputFieldTest, DrawsPasswordDots)
{
    input_->SetInputType(HtmlInputElementType::Password);
    input_->SetValue(L"ab");
    EXPECT_EQ(Draw({"FillEllipse", "FillText"}, false),
              (Calls{"FillEllipse(17, 35, 3.2, 3.2)", "FillEllipse(25, 35, 3.2, 3.2)"}));
}

// The page's show and hide of a password: the field is drawn again at once, as dots or as its text,
// without an edit or the focus; setting the type it has asks for nothing.
TEST_F(InputFieldTest, ATypeChangeRepaintsTheFieldBothWays)
{
    struct Case {
        const wchar_t* type;
        bool repaint;
        Calls drawn;
    };
    const Calls dots = {"FillEllipse(17, 35, 3.2, 3.2)", "FillEllipse(25, 35, 3.2, 3.2)"};
    const Calls text = {"FillText(\"ab\", 13, 30, 0)"};
    const Case cases[] = {
        {L"password", true, dots},
        {L"password", false, dots},
        {L"text", true, text},
        {L"text", false, text},
        {L"password", true, dots},
    };
    input_->SetValue(L"ab");
    RepaintRequested();
    for (const Case& c : cases) {
        SCOPED_TRACE(Utility::ConvertString(c.type));
        Query(ObjectLocalPtr<Node>(input_)).Attr(L"type", c.type);
        EXPECT_EQ(RepaintRequested(), c.repaint);
        EXPECT_EQ(Draw({"FillEllipse", "FillText"}, false), c.drawn);
    }
}

TEST_F(InputFieldTest, PlaceholderAtTheEndStandsBeforeTheCaret)
{
    input_->SetPlaceholder(L"hint");
    input_->GetRenderState().MutableStyle().justifyContent = 1;
    input_->GetRenderState().MutableStyle().alignItems = 0;
    EXPECT_EQ(Draw({"SetFillStyle", "FillText", "MoveTo"}),
              (Calls{"SetFillStyle(rgba(0.2, 0.4, 0.6, 0.5))", "FillText(\"hint\", 67, 23, 0)", "MoveTo(107.5, 23)"}));
}

TEST_F(InputFieldTest, DisabledFieldDrawsAtHalfAlphaWithoutCaret)
{
    input_->SetValue(L"ab");
    input_->SetDisabled(true);
    EXPECT_EQ(Draw({"SetFillStyle", "FillText", "MoveTo"}),
              (Calls{"SetFillStyle(rgba(0.2, 0.4, 0.6, 0.5))", "FillText(\"ab\", 13, 30, 0)"}));
}

TEST_F(InputFieldTest, LongValueScrollsToKeepTheCaretInView)
{
    input_->SetValue(L"abcdefghijklmn");
    // 140 px of text in a 94 px box: the caret at the end sits at the right edge, under a clip.
    EXPECT_EQ(Draw({"Save", "Rect", "Clip", "FillText", "MoveTo", "Restore"}),
              (Calls{"Save()", "Rect(13, 23, 95, 24)", "Clip()", "FillText(\"abcdefghijklmn\", -33, 30, 0)",
                     "MoveTo(107.5, 30)", "Restore()"}));
    // Moving left keeps the scroll while the caret stays inside the box, then follows it.
    for (int i = 0; i < 9; ++i) {
        Key(L"37");
        Draw({});
    }
    EXPECT_EQ(Draw({"FillText"}), Calls{"FillText(\"abcdefghijklmn\", -33, 30, 0)"});
    Key(L"37");
    EXPECT_EQ(Draw({"FillText", "MoveTo"}), (Calls{"FillText(\"abcdefghijklmn\", -27, 30, 0)", "MoveTo(13.5, 30)"}));
}

TEST_F(InputFieldTest, MouseSelectsByNearestBoundaryAndDragsOverTheDocument)
{
    input_->SetValue(L"abc");
    // Before the first drawing a press puts the caret at 0.
    Mouse(EventType::MouseDown, 40);
    Mouse(EventType::MouseUp, 40);
    Type(L"0");
    EXPECT_EQ(input_->GetValue(), L"0abc");

    input_->SetValue(L"abc");
    Draw({});
    std::vector<float> bodyMoves;
    page_.body->AddEventListener(
        EventType::MouseMove, L"probe",
        [&bodyMoves](ObjectLocalPtr<Event> event) { bodyMoves.push_back(static_cast<MouseEvent&>(*event).GetPageX()); },
        false);
    // Boundaries lie at 13, 23, 33 and 43; exactly on a midpoint goes to the later one.
    const ObjectLocalPtr<MouseEvent> press = Mouse(EventType::MouseDown, 18);
    EXPECT_TRUE(press->IsPropagationStopped());
    Mouse(EventType::MouseMove, 40);
    EXPECT_EQ(Copied(), L"bc");
    Mouse(EventType::MouseMove, 28);
    EXPECT_EQ(Copied(), L"b");
    Mouse(EventType::MouseUp, 28);
    EXPECT_TRUE(bodyMoves.empty());
    Mouse(EventType::MouseMove, 40);
    EXPECT_EQ(bodyMoves, std::vector<float>{40});
    EXPECT_EQ(Copied(), L"b");
}

TEST_F(InputFieldTest, CaretFromAnOlderDrawingIsClampedToTheValue)
{
    input_->SetValue(L"abcdef");
    Draw({});
    // Three deletions and a press in one batch: the press still sees the boundaries of six characters.
    Key(L"8");
    Key(L"8");
    Key(L"8");
    Mouse(EventType::MouseDown, 200);
    Mouse(EventType::MouseUp, 200);
    Type(L"x");
    EXPECT_EQ(input_->GetValue(), L"abcx");
    Draw({});
    Key(L"8");
    Mouse(EventType::MouseDown, 200);
    EXPECT_EQ(Draw({"MoveTo"}), Calls{"MoveTo(43.5, 30)"});
}

TEST_F(InputFieldTest, CloneCopiesTheFieldButNotItsCaret)
{
    input_->SetInputType(HtmlInputElementType::Password);
    input_->SetMaxLength(3);
    input_->SetDisabled(true);
    input_->SetPlaceholder(L"p");
    input_->SetValue(L"ab");
    const ObjectLocalPtr<Node> clone = input_->CloneNode(false, false, false);
    const auto& copy = static_cast<const HtmlInputElement&>(*clone);
    EXPECT_EQ(copy.GetInputType(), HtmlInputElementType::Password);
    EXPECT_EQ(copy.GetMaxLength(), 3);
    EXPECT_TRUE(copy.GetDisabled());
    EXPECT_EQ(copy.GetPlaceholder(), L"p");
    EXPECT_EQ(copy.GetValue(), L"ab");

    const ObjectLocalPtr<HtmlInputElement> unlimited = Make<HtmlInputElement>();
    EXPECT_EQ(static_cast<const HtmlInputElement&>(*unlimited->CloneElement()).GetMaxLength(), 0);
}

// A quick Ctrl+V, or a page that is behind: the left Control key is up again before the page handles
// the key, which still pastes, since the window reads the keyboard when the host hands it the key.
TEST(InputFieldWindowTest, TheLeftControlKeyCountsAsItStoodWhenTheKeyCame)
{
    PageHarness page;
    ASSERT_TRUE(page.LoadFragment("<input id=\"field\" type=\"text\"/>"));
    ASSERT_TRUE(page.Click(L"#field"));
    std::wstring field;
    page.OnShown(L"#field", [&](Query found) { field = found.Get(0)->GetUuid(); });
    page.nativeCalls().Answer(L"Input-CtrlV", field, L"600165");
    page.nativeCalls().Take();

    // The window thread is held busy until the key's Control has changed, as a page that is behind.
    const auto keyBehindAChange = [&](bool downWhenTheKeyCame) {
        std::promise<void> changed;
        page.window().Post(L"", [taken = changed.get_future().share()] { taken.wait(); }, false);
        ::win32::SetAsyncKeyState(::win32::VK_LCONTROL, downWhenTheKeyCame);
        page.window().KeyDown(false, true, false, false, false, false, L"86", L"");
        ::win32::SetAsyncKeyState(::win32::VK_LCONTROL, !downWhenTheKeyCame);
        changed.set_value();
        page.RunUntilIdle();
        ::win32::SetAsyncKeyState(::win32::VK_LCONTROL, false);
    };
    keyBehindAChange(true);
    EXPECT_THAT(page.nativeCalls().Take(), ::testing::Contains(NativeCallRecorder::Call{L"Input-CtrlV", field}));
    std::wstring value;
    page.OnShown(L"#field", [&](Query found) { value = found.Val(); });
    EXPECT_EQ(value, L"600165");

    // The right Control key, or none, when the key came: no paste, though the left one is down now.
    keyBehindAChange(false);
    EXPECT_THAT(page.nativeCalls().Take(), ::testing::IsEmpty());
}

// In pixels: a password field whose type goes to text and back shows, from the next frame on, what a
// text field and a password field of the same value show beside it.
TEST(InputFieldPixelTest, ATypeChangeShowsInTheNextFrame)
{
    PageHarness page(PageHarness::Settings{.width = 480, .height = 60, .pixels = true});
    page.WriteResource("/input.css", "body { background-color: #000000; }"
                                     " input { width: 150px; height: 40px; margin-left: 10px; color: #FFFFFF;"
                                     " font-size: 20px; background-color: #203040; }");
    ASSERT_TRUE(page.LoadFragment("<input id=\"text\" type=\"text\" value=\"Wo8x\"/>"
                                  "<input id=\"dots\" type=\"password\" value=\"Wo8x\"/>"
                                  "<input id=\"field\" type=\"password\" value=\"Wo8x\"/>",
                                  "<link rel=\"stylesheet\" href=\"/input.css\"/>"));
    const std::optional<Rect> field = page.BoxOf(L"#field");
    const std::optional<Rect> text = page.BoxOf(L"#text");
    const std::optional<Rect> dots = page.BoxOf(L"#dots");
    ASSERT_TRUE(field && text && dots);
    ASSERT_EQ(field->GetWidth(), 150);
    const TempFolder output;
    // The pixels of the field that differ from those at the same place in the other box.
    const auto differing = [&](const Rect& other, const std::string& name) {
        const std::filesystem::path png = output.Path() / (name + ".png");
        EXPECT_TRUE(page.WritePng(png));
        const PngImage image(png);
        EXPECT_TRUE(image.IsRead());
        int count = 0;
        for (int y = static_cast<int>(field->top); y < static_cast<int>(field->bottom); ++y) {
            for (int x = 0; x < static_cast<int>(field->GetWidth()); ++x) {
                count += image.At(static_cast<int>(field->left) + x, y) ==
                                 image.At(static_cast<int>(other.left) + x, y)
                             ? 0
                             : 1;
            }
        }
        return count;
    };
    ASSERT_EQ(differing(*dots, "dots"), 0);
    ASSERT_GT(differing(*text, "dots-against-text"), 100);

    const std::wstring types[] = {L"text", L"password", L"text"};
    for (const std::wstring& type : types) {
        SCOPED_TRACE(Utility::ConvertString(type));
        // As the page's click handler would, which a frame follows.
        page.OnShown(L"#field", [&](Query found) { found.Attr(L"type", type); });
        page.harness().DrawFrame();
        EXPECT_EQ(differing(type == L"text" ? *text : *dots, Utility::ConvertString(type)), 0);
    }
}

}  // namespace
}  // namespace norvane::tessel::test
