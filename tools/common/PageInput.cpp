/*
 * Reads an input script into items and plays them on a window as a user would. ReadInput cuts the
 * script at commas and ReadItem decides the kind of each piece, so a bad script is refused before
 * any input is sent. FeedInput then runs on a thread other than the window's: it sends an item,
 * lets SettleWindow wait for the window, and goes on to the next. Whatever reads the document goes
 * through RunOnWindow, and mouse input goes through one Pointer, which remembers where it last
 * was.
 */
#include "tools/common/PageInput.h"

#include "tesselcore/dom/CharacterData.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Utility.h"
#include "tools/common/PageToolSupport.h"

#include <charconv>
#include <cstring>
#include <utility>
#include <thread>

namespace norvane::tools {

namespace {

using tessel::ObjectLocalPtr;
using tessel::Utility;
namespace dom = tessel::dom;

// The whole numbers of text separated by ':', when there are exactly count of them.
std::optional<std::vector<int>> ReadWholeNumbers(const std::string& text, std::size_t count)
{
    std::vector<int> numbers;
    std::size_t start = 0;
    // The bound is inclusive so that an empty last piece is still read, and refused: "", "10:" and
    // ":10" give none. For "10:20" the pieces end at 2 and 5, start then becomes 6, past the size
    // of 5, and the loop stops with 10 and 20.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(':', start), text.size());
        const char* const last = text.data() + end;
        int value = 0;
        const auto [after, failure] = std::from_chars(text.data() + start, last, value);
        // The first test catches a piece without a leading number or one too large for int, the
        // second catches trailing characters as in "12a". A minus sign is accepted, a plus sign or
        // a leading space is not.
        if (failure != std::errc() || after != last) {
            return std::nullopt;
        }
        numbers.push_back(value);
        start = end + 1;
    }
    if (numbers.size() != count) {
        return std::nullopt;
    }
    return numbers;
}

// The items that take a point, with the wheel's delta after it.
struct PointItem {
    std::string name;
    InputItem::Kind kind;
    // How many numbers must follow the prefix; more than 2 also means that the third is the delta.
    std::size_t numbers;
};

const PointItem kPointItems[] = {
    {"move", InputItem::Kind::Move, 2},       {"down", InputItem::Kind::Down, 2},
    {"up", InputItem::Kind::Up, 2},           {"click", InputItem::Kind::Click, 2},
    {"context", InputItem::Kind::Context, 2}, {"wheel", InputItem::Kind::Wheel, 3},
};

// One item of the script; none, with the reason in error, when it is none of the kinds.
std::optional<InputItem> ReadItem(const std::string& item, std::string& error)
{
    // A key without a code, or with anything but digits in it, falls through to the general error
    // at the end.
    if (item.starts_with("key:") && item.size() > 4 && item.find_first_not_of("0123456789", 4) == std::string::npos) {
        return InputItem{InputItem::Kind::Key, Utility::ConvertString(item.substr(4))};
    }
    // Empty text is accepted here, unlike the empty wait-text and wait-call below. The text cannot
    // hold a comma, since ReadInput has already cut the script there.
    if (item.starts_with("text:")) {
        return InputItem{InputItem::Kind::Text, Utility::ConvertString(item.substr(5))};
    }
    // These prefixes do not collide with "wait:" below, which needs the colon straight after the
    // word.
    for (const auto& [prefix, kind] : {std::pair{"wait-text:", InputItem::Kind::WaitText},
                                       std::pair{"wait-call:", InputItem::Kind::WaitCall}}) {
        if (item.starts_with(prefix) && item.size() > std::strlen(prefix)) {
            return InputItem{kind, Utility::ConvertString(item.substr(std::strlen(prefix)))};
        }
    }
    if (item.starts_with("wait:")) {
        const std::optional<std::vector<int>> span = ReadWholeNumbers(item.substr(5), 1);
        // ReadWholeNumbers lets negative numbers through, so a wait has to refuse them itself.
        if (!span || span->front() < 0) {
            error = "a wait needs a whole number of milliseconds: '" + item + "'";
            return std::nullopt;
        }
        InputItem wait;
        wait.kind = InputItem::Kind::Wait;
        wait.milliseconds = span->front();
        return wait;
    }
    for (const PointItem& kind : kPointItems) {
        if (!item.starts_with(kind.name + ":")) {
            continue;
        }
        const std::string rest = item.substr(kind.name.size() + 1);
        if (const std::optional<std::vector<int>> numbers = ReadWholeNumbers(rest, kind.numbers)) {
            InputItem point;
            point.kind = kind.kind;
            point.x = static_cast<float>((*numbers)[0]);
            point.y = static_cast<float>((*numbers)[1]);
            point.delta = kind.numbers > 2 ? static_cast<float>((*numbers)[2]) : 0;
            return point;
        }
        // The rest of a click that is no point is a selector.
        if (kind.kind == InputItem::Kind::Click && !rest.empty()) {
            return InputItem{InputItem::Kind::ClickElement, Utility::ConvertString(rest)};
        }
        error = "a " + kind.name + " needs " + (kind.numbers > 2 ? "X:Y:DY" : "X:Y") + " in whole numbers" +
                (kind.kind == InputItem::Kind::Click ? " or a selector" : "") + ": '" + item + "'";
        return std::nullopt;
    }
    error = "an input item is key:CODE, text:STRING, move:X:Y, down:X:Y, up:X:Y, click:X:Y, click:SELECTOR, "
            "context:X:Y, wheel:X:Y:DY, wait:MS, wait-text:TEXT or wait-call:PARAM, not '" +
            item + "'";
    return std::nullopt;
}

// Whether a text node below node, custom element content included, reads the text.
bool HoldsText(const ObjectLocalPtr<dom::Node>& node, const std::wstring& text)
{
    // The whole data of one text node must equal the text, with case and spaces. A part of it does
    // not match, nor does text that is split over several nodes.
    if (node->GetNodeType() == dom::NodeType::Text && static_cast<const dom::CharacterData&>(*node).GetData() == text) {
        return true;
    }
    for (ObjectLocalPtr<dom::Node> child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (HoldsText(child, text)) {
            return true;
        }
    }
    return false;
}

// Polls the condition until it holds or kInputWaitLimit has passed; its last answer.
bool WaitUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + kInputWaitLimit;
    // The condition is tested before the clock, so it is asked at least once, and once more after
    // the last sleep. Time spent inside the condition counts too, so a slow one can carry the wait
    // past the limit.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace

const char* const kInputItemsHelp =
    "comma-separated key:CODE, text:STRING, move:X:Y, down:X:Y, up:X:Y, click:X:Y, click:SELECTOR,\n"
    "  context:X:Y, wheel:X:Y:DY, wait:MS, wait-text:TEXT (at most 10 s) and wait-call:PARAM (at most 10 s)";

std::optional<std::vector<InputItem>> ReadInput(const std::string& script, std::string& error)
{
    std::vector<InputItem> items;
    std::size_t start = 0;
    // As in ReadWholeNumbers, the inclusive bound makes an empty piece count: an empty script or a
    // trailing comma fails with ReadItem's error. "key:13,wait:50" is cut at 6 and ends at 14,
    // giving two items.
    while (start <= script.size()) {
        const std::size_t end = std::min(script.find(',', start), script.size());
        std::optional<InputItem> item = ReadItem(script.substr(start, end - start), error);
        if (!item) {
            return std::nullopt;
        }
        items.push_back(std::move(*item));
        start = end + 1;
    }
    return items;
}

ObjectLocalPtr<dom::Node> FindElement(const ObjectLocalPtr<dom::Node>& node, const std::wstring& selector)
{
    // The type is tested first because the walk also meets the document and text nodes, which are
    // not to be matched. Testing a node before its children gives document order.
    if (node->GetNodeType() == dom::NodeType::Element && tessel::Query(node).Filter(selector)) {
        return node;
    }
    // A custom element's own children are its shadow content.
    for (ObjectLocalPtr<dom::Node> child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
        if (ObjectLocalPtr<dom::Node> found = FindElement(child, selector)) {
            return found;
        }
    }
    return nullptr;
}

// The second job runs in a later pass than the first, after the first pass's frame.
bool SettleWindow(tessel::Window& window)
{
    // The second job is not posted when the first times out. As each may wait up to
    // kWindowWaitLimit, a slow window can hold the caller for nearly twice that.
    return RunOnWindow(window, [] {}) && RunOnWindow(window, [] {});
}

std::optional<tessel::Rect> FindElementBox(const ObjectLocalPtr<dom::Document>& document, const std::wstring& selector)
{
    // A null document gives none, just as a selector without a match does.
    const ObjectLocalPtr<dom::Node> found = document ? FindElement(document, selector) : nullptr;
    if (!found) {
        return std::nullopt;
    }
    return tessel::Query(found).OffsetRect();
}

bool FeedInput(tessel::Window& window, const std::vector<InputItem>& items,
               const std::function<ObjectLocalPtr<dom::Document>()>& document, std::string& error)
{
    // The empty function is what makes a wait-call item fail at once in the other overload.
    return FeedInput(window, items, document, NativeCallSeen(), error);
}

bool FeedInput(tessel::Window& window, const std::vector<InputItem>& items,
               const std::function<ObjectLocalPtr<dom::Document>()>& document, const NativeCallSeen& called,
               std::string& error)
{
    // Lives for this call only, so the first button or wheel item of a script moves the pointer to
    // its point first.
    Pointer pointer(window);
    for (const InputItem& item : items) {
        float x = item.x;
        float y = item.y;
        // The element is looked up when its turn comes, not when the script is read, so it can be
        // one that earlier items brought onto the page.
        if (item.kind == InputItem::Kind::ClickElement) {
            std::optional<tessel::Rect> box;
            if (!RunOnWindow(window, [&] { box = FindElementBox(document(), item.text); })) {
                error = "the window did not answer in time";
                return false;
            }
            if (!box) {
                error = "no element matches '" + Utility::ConvertString(item.text) + "'";
                return false;
            }
            // The centre of the box: a left of 10 and a right of 50 give an x of 30.
            x = (box->left + box->right) / 2;
            y = (box->top + box->bottom) / 2;
        }
        switch (item.kind) {
        case InputItem::Kind::Key:
            window.KeyDown(false, false, false, false, false, false, item.text, std::wstring());
            window.KeyUp(false, false, false, false, false, false, item.text, std::wstring());
            break;
        case InputItem::Kind::Text:
            window.Input(item.text);
            break;
        case InputItem::Kind::Move:
            pointer.Move(x, y);
            break;
        case InputItem::Kind::Down:
            pointer.Down(x, y);
            break;
        case InputItem::Kind::Up:
            pointer.Up(x, y);
            break;
        case InputItem::Kind::Click:
        case InputItem::Kind::ClickElement:
            pointer.Click(x, y);
            break;
        case InputItem::Kind::Context:
            pointer.ContextMenu(x, y);
            break;
        case InputItem::Kind::Wheel:
            pointer.Wheel(x, y, 0, item.delta);
            break;
        case InputItem::Kind::Wait:
            std::this_thread::sleep_for(std::chrono::milliseconds(item.milliseconds));
            break;
        case InputItem::Kind::WaitText: {
            bool answered = true;
            const bool seen = WaitUntil([&] {
                bool holds = false;
                answered = RunOnWindow(window, [&] {
                    const ObjectLocalPtr<dom::Document> shown = document();
                    holds = shown && HoldsText(shown, item.text);
                });
                // A window that does not answer also ends the polling, as asking again would cost
                // another full wait each time. That is why answered is checked besides seen below,
                // and why it picks the error.
                return holds || !answered;
            });
            if (!seen || !answered) {
                error = answered ? "no text of the page reads '" + Utility::ConvertString(item.text) + "' after 10 s"
                                 : "the window did not answer in time";
                return false;
            }
            break;
        }
        case InputItem::Kind::WaitCall:
            // Checked before polling, because calling an empty std::function throws.
            if (!called) {
                error = "this tool does not record native calls";
                return false;
            }
            if (!WaitUntil([&] { return called(item.text); })) {
                error = "the page made no native call '" + Utility::ConvertString(item.text) + "' within 10 s";
                return false;
            }
            break;
        }
        // Waits are settled as well, so the next item meets a window that has handled what
        // happened meanwhile.
        if (!SettleWindow(window)) {
            error = "the window did not answer in time";
            return false;
        }
    }
    return true;
}

Pointer::Pointer(tessel::Window& window) : window_(window)
{
}

void Pointer::Move(float x, float y)
{
    window_.MouseMove(x, y);
    // Kept so that MoveIfElsewhere can tell whether a move is needed; a move sent to the window
    // without this would leave it out of date.
    at_ = tessel::Offset(x, y);
}

void Pointer::MoveIfElsewhere(float x, float y)
{
    // An unset position counts as elsewhere. The comparison is exact, which suits points that are
    // passed on unchanged: in a Click, Down records the point and Up then finds it equal, so the
    // window gets at most one move.
    if (!at_ || at_->x != x || at_->y != y) {
        Move(x, y);
    }
}

void Pointer::Down(float x, float y)
{
    MoveIfElsewhere(x, y);
    window_.MouseDown(x, y);
}

void Pointer::Up(float x, float y)
{
    MoveIfElsewhere(x, y);
    window_.MouseUp(x, y);
}

void Pointer::Click(float x, float y)
{
    Down(x, y);
    Up(x, y);
}

void Pointer::ContextMenu(float x, float y)
{
    MoveIfElsewhere(x, y);
    window_.ContextMenu(x, y);
}

void Pointer::Wheel(float x, float y, float deltaX, float deltaY)
{
    MoveIfElsewhere(x, y);
    window_.Wheel(x, y, deltaX, deltaY);
}

}  // namespace norvane::tools
