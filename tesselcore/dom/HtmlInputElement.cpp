/*
 * Edits a single value through an anchor and a caret, whose span is the selection. ProcessEvent
 * turns the field's own events into edits: key presses delete, move the caret or reach the
 * clipboard through native calls, input events insert text, and a mouse press starts a drag
 * selection followed by listeners on the document. Typed and pasted text both go through
 * InsertText, which applies the maximum length and the pattern. Most edits end in Repaint, but
 * InsertText and RemoveSelection leave that to their callers. Indexes run from 0 to the length of
 * the value and are clamped on reading.
 */
#include "tesselcore/dom/HtmlInputElement.h"

#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/HtmlInputElementImpl.h"
#include "tesselcore/dom/InputEvent.h"
#include "tesselcore/dom/KeyboardEvent.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/Window.h"

#include <algorithm>
#include <regex>

namespace norvane::tessel::dom {

namespace {

// Matches the whole value against a page's pattern; an invalid pattern matches nothing.
bool MatchesPattern(const std::wstring& value, const std::wstring& pattern)
{
    // An empty pattern sets no restriction. Otherwise the whole value has to match: [0-9]* accepts
    // 12 and refuses 12a.
    if (pattern.empty()) {
        return true;
    }
    try {
        return std::regex_match(value, std::wregex(pattern, std::regex_constants::ECMAScript));
    } catch (const std::regex_error& failure) {
        TESSEL_LOG(Warn) << L"Invalid pattern '" << pattern << L"': " << failure.what();
        return false;
    }
}

// The native calls of the clipboard keys expect no answer.
void IgnoreReply(const std::wstring&)
{
}

}  // namespace

HtmlInputElement::HtmlInputElement()
    : impl_(new Impl)
{
    SetTabIndex(0);
}

HtmlInputElement::~HtmlInputElement() = default;

std::wstring HtmlInputElement::GetNodeName() const
{
    return L"input";
}

ObjectLocalPtr<Element> HtmlInputElement::CloneElement() const
{
    ObjectLocalPtr<HtmlInputElement> clone(new HtmlInputElement);
    // Written straight into the clone's fields, so nothing asks for a repaint of an element that
    // is not placed yet. The caret goes behind the last character, and the text boundaries, text
    // box and scroll are not copied, as they belong to this element's drawing.
    Impl& copy = *clone->impl_;
    copy.type = impl_->type;
    copy.maxLength = impl_->maxLength;
    copy.disabled = impl_->disabled;
    copy.placeholder = impl_->placeholder;
    copy.value = impl_->value;
    copy.anchor = copy.caret = static_cast<int>(copy.value.size());
    return clone;
}

std::wstring HtmlInputElement::GetValue() const
{
    return impl_->value;
}

// Sets the value as given: neither the maximum length nor the pattern is applied, unlike in
// InsertText.
void HtmlInputElement::SetValue(std::wstring value)
{
    impl_->value = std::move(value);
    impl_->anchor = impl_->caret = static_cast<int>(impl_->value.size());
    // The boundaries measure the old text. While they are empty, CaretIndexAt gives 0 for every
    // position.
    impl_->boundaries.clear();
    Repaint();
}

void HtmlInputElement::SetInputType(HtmlInputElementType type)
{
    // A shown or hidden password is drawn as text or dots from the next frame, not from the next edit.
    if (type != impl_->type) {
        impl_->type = type;
        Repaint();
    }
}

HtmlInputElementType HtmlInputElement::GetInputType() const
{
    return impl_->type;
}

void HtmlInputElement::SetMaxLength(int maxLength)
{
    // Counts only for later insertions; a value that is already longer is not cut.
    impl_->maxLength = maxLength;
}

int HtmlInputElement::GetMaxLength() const
{
    // Gives 0 both when no limit was set and when the limit is 0. InsertText tells the two apart:
    // without a limit it takes text of any length, with a limit of 0 it refuses all text.
    return impl_->maxLength.value_or(0);
}

void HtmlInputElement::SetPlaceholder(std::wstring placeholder)
{
    impl_->placeholder = std::move(placeholder);
    Repaint();
}

std::wstring HtmlInputElement::GetPlaceholder() const
{
    return impl_->placeholder;
}

// The flag holds back the handling of events and a late paste; SetValue, Select and InsertText
// still change a disabled field when called directly.
void HtmlInputElement::SetDisabled(bool disabled)
{
    if (disabled != impl_->disabled) {
        impl_->disabled = disabled;
        Repaint();
    }
}

bool HtmlInputElement::GetDisabled() const
{
    return impl_->disabled;
}

void HtmlInputElement::Select()
{
    Select(0, static_cast<int>(impl_->value.size()));
}

// The start becomes the anchor and the end the caret, in either order. With a value of four
// characters, Select(-1, 9) gives 0 and 4, and Select(3, 1) selects the same text as Select(1, 3)
// but leaves the caret in front.
void HtmlInputElement::Select(int start, int end)
{
    if (impl_->value.empty()) {
        return;
    }
    impl_->anchor = Clamp(start);
    impl_->caret = Clamp(end);
    Repaint();
}

// Replaces the selection, or inserts at the caret when there is none. With "hello", anchor 1 and
// caret 3, inserting "X" gives "hXlo" and a caret at 2. The edit is made on a copy, so a refusal
// returns false with value and selection untouched.
bool HtmlInputElement::InsertText(const std::wstring& text, const std::wstring& pattern)
{
    int start = 0;
    int end = 0;
    SelectedRange(start, end);
    std::wstring edited = impl_->value;
    edited.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), text);
    // Text that does not fit is refused as a whole, not shortened: with a limit of 3 the four
    // characters of "hXlo" are turned down. The signed cast keeps the comparison with an int limit
    // signed.
    if (impl_->maxLength && static_cast<long long>(edited.size()) > *impl_->maxLength) {
        return false;
    }
    // Tested on the value as it would be after this edit, so a pattern has to accept the partial
    // values that arise while typing.
    if (!MatchesPattern(edited, pattern)) {
        return false;
    }
    impl_->value = std::move(edited);
    impl_->anchor = impl_->caret = start + static_cast<int>(text.size());
    return true;
}

// Finds the caret position nearest to a page x by comparing it with the midpoint between
// neighbouring boundaries. With the text box at 100, no scroll and boundaries 0, 10 and 20, an x
// of 104 lies before the midpoint 105 and gives 0, 106 gives 1, and 130 runs past the last
// boundary and gives 2.
int HtmlInputElement::CaretIndexAt(float x) const
{
    const std::vector<float>& boundaries = impl_->boundaries;
    const float left = impl_->textBox.left - impl_->scroll;
    float previous = impl_->textBox.left;
    int index = 0;
    for (std::size_t k = 0; k < boundaries.size(); ++k) {
        const float at = left + boundaries[k];
        if (x < (previous + at) * 0.5f) {
            break;
        }
        index = static_cast<int>(k);
        previous = at;
    }
    return index;
}

// Has a side effect: inside a document it also invalidates the painted rectangle. Returns null for
// a field outside a document.
std::shared_ptr<Window> HtmlInputElement::GetWindowPtr()
{
    Document* document = FindDocument();
    if (document == nullptr) {
        return nullptr;
    }
    InvalidateRect(GetRenderState().paintedRect);
    return document->GetDefaultView();
}

void HtmlInputElement::ProcessEvent(ObjectLocalPtr<Event>& event)
{
    // The base action comes first and also runs for a disabled field and for events aimed at
    // another node.
    Element::ProcessEvent(event);
    // Only the field's own events edit it: one that passes on its way to or from a descendant does not.
    if (impl_->disabled || event->GetTarget().Get() != this) {
        return;
    }
    switch (event->GetType()) {
    case EventType::KeyDown:
        OnKeyDown(*event);
        break;
    case EventType::Input:
        if (const auto* input = dynamic_cast<const InputEvent*>(event.Get()); input && !event->IsDefaultPrevented()) {
            const std::wstring text = input->GetData();
            // These characters are not text for the value: deleting is done on the key press in
            // OnEditingKey, and a tab is not inserted.
            if (text != L"\b" && text != L"\t") {
                InsertText(text, GetAttribute(L"pattern"));
                Repaint();
            }
        }
        break;
    case EventType::MouseDown:
        OnMouseDown(*event);
        break;
    default:
        break;
    }
}

void HtmlInputElement::ApplyDisabledAttribute(bool disabled)
{
    SetDisabled(disabled);
}

void HtmlInputElement::OnKeyDown(Event& event)
{
    const auto* key = dynamic_cast<const KeyboardEvent*>(&event);
    if (key == nullptr) {
        return;
    }
    // In a field of another type these combinations go to OnEditingKey, which ignores the
    // select-all and clipboard codes, so its value is not handed to the host for copying.
    if (key->GetLeftCtrlKey() && impl_->type == HtmlInputElementType::Text) {
        OnControlKey(key->GetCode());
    } else {
        OnEditingKey(key->GetCode(), key->GetShiftKey());
    }
}

void HtmlInputElement::OnControlKey(const std::wstring& code)
{
    if (code == L"65") {
        impl_->anchor = 0;
        impl_->caret = static_cast<int>(impl_->value.size());
        Repaint();
        return;
    }
    // Other codes leave before GetWindowPtr, whose invalidation they do not need.
    if (code != L"67" && code != L"88" && code != L"86") {
        return;
    }
    const std::shared_ptr<Window> window = GetWindowPtr();
    if (window == nullptr) {
        return;
    }
    int start = 0;
    int end = 0;
    SelectedRange(start, end);
    // Taken before the branches below, because cutting changes the value it is read from.
    const std::wstring selected = impl_->value.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    if (code == L"67") {
        window->NativeCall(L"Input-CtrlC", selected, IgnoreReply);
    } else if (code == L"88") {
        if (Caret() == static_cast<int>(impl_->value.size())) {
            RemoveSelection();
        } else {
            InsertText(std::wstring(), GetAttribute(L"pattern"));
        }
        window->NativeCall(L"Input-CtrlX", selected, IgnoreReply);
    } else {
        // The reply may come after the field is gone or disabled, hence the weak pointer and the
        // second look at the flag. The text replaces whatever is selected when the reply arrives,
        // not what was selected at the key press.
        const ObjectLocalWeakPtr<HtmlInputElement> weakSelf(GetElementLocalPtr().Cast<HtmlInputElement>());
        window->NativeCall(L"Input-CtrlV", GetUuid(), [weakSelf](const std::wstring& text) {
            const ObjectLocalPtr<HtmlInputElement> self = weakSelf.Lock();
            if (self && !self->impl_->disabled && !text.empty()) {
                // Pasted text arrives as typed text does: the input event inserts it, and the page's
                // listeners hear of the change.
                ObjectLocalPtr<InputEvent> input(new InputEvent(EventType::Input, true, false));
                input->SetData(text);
                input->SetTarget(self);
                PropagateEvent(input);
            }
        });
    }
    Repaint();
}

// With "abcd" and the caret at 2, code 8 gives "acd" with the caret at 1, and code 46 gives "abd"
// with the caret still at 2. With a selection, both remove just the selected text. Deletions here
// are not tested against the pattern.
void HtmlInputElement::OnEditingKey(const std::wstring& code, bool shift)
{
    const int length = static_cast<int>(impl_->value.size());
    int start = 0;
    int end = 0;
    SelectedRange(start, end);
    if (code == L"8" || code == L"46") {
        if (start != end) {
            RemoveSelection();
        } else if (code == L"8" && start > 0) {
            impl_->value.erase(static_cast<std::size_t>(start - 1), 1);
            impl_->anchor = impl_->caret = start - 1;
        } else if (code == L"46" && start < length) {
            impl_->value.erase(static_cast<std::size_t>(start), 1);
            impl_->anchor = impl_->caret = start;
        }
    } else if (code == L"37" || code == L"38" || code == L"39" || code == L"40") {
        const int step = code == L"37" || code == L"38" ? -1 : 1;
        // The step starts from the caret, also when a selection collapses: anchor 1 and caret 4 in
        // a longer value become 5 and 5 on code 39. With shift the anchor stays at 1, so the
        // selection grows to the range from 1 to 5.
        impl_->caret = Clamp(Caret() + step);
        if (!shift) {
            impl_->anchor = impl_->caret;
        }
    } else {
        return;
    }
    Repaint();
}

// Puts anchor and caret at the pressed position, then adds a pair of capture listeners to the
// document, so the drag is followed even when the pointer leaves the field. The release removes
// both.
void HtmlInputElement::OnMouseDown(Event& event)
{
    const auto* mouse = dynamic_cast<const MouseEvent*>(&event);
    if (mouse == nullptr) {
        return;
    }
    // The boundaries may come from a drawing of a longer value, so the index found in them is
    // clamped to the present one.
    impl_->anchor = impl_->caret = Clamp(CaretIndexAt(mouse->GetPageX()));
    if (Document* document = FindDocument()) {
        // The document holds the listeners, and they hold the document and the field weakly.
        const ObjectLocalWeakPtr<HtmlInputElement> weakSelf(GetElementLocalPtr().Cast<HtmlInputElement>());
        const ObjectLocalWeakPtr<Node> weakDocument(document->GetRootNode());
        // AddEventListener replaces a listener of the same type, name and capture flag; a fresh
        // name keeps this pair from displacing others and lets the release remove exactly these
        // two.
        const std::wstring name = Utility::GetUuid();
        document->AddEventListener(
            EventType::MouseMove, name,
            [weakSelf](ObjectLocalPtr<Event> move) {
                const ObjectLocalPtr<HtmlInputElement> self = weakSelf.Lock();
                const auto* position = dynamic_cast<const MouseEvent*>(move.Get());
                if (self && position != nullptr) {
                    // Only the caret follows the pointer; the anchor stays where the press put it.
                    // A press at 2 and a move to 5 select the range from 2 to 5.
                    self->impl_->caret = self->Clamp(self->CaretIndexAt(position->GetPageX()));
                    move->StopPropagation();
                    self->Repaint();
                }
            },
            true);
        document->AddEventListener(
            EventType::MouseUp, name,
            [weakSelf, weakDocument, name](ObjectLocalPtr<Event> up) {
                // Done whether or not the field still lives, so the listeners do not stay behind
                // on the document. The listener can remove its own record here because EventTarget
                // runs a copy of the callback, which keeps the captured name alive.
                if (const ObjectLocalPtr<Node> held = weakDocument.Lock()) {
                    held->RemoveEventListener(EventType::MouseMove, name, true);
                    held->RemoveEventListener(EventType::MouseUp, name, true);
                }
                up->StopPropagation();
                if (const ObjectLocalPtr<HtmlInputElement> self = weakSelf.Lock()) {
                    self->Repaint();
                }
            },
            true);
        event.StopPropagation();
    }
    Repaint();
}

// Erases without testing the pattern; with an empty selection it leaves the value as it is.
void HtmlInputElement::RemoveSelection()
{
    int start = 0;
    int end = 0;
    SelectedRange(start, end);
    impl_->value.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    impl_->anchor = impl_->caret = start;
}

// Gives a half-open range whichever way the selection was made: anchor 5 and caret 2 give 2 and 5.
// Equal ends mean that nothing is selected.
void HtmlInputElement::SelectedRange(int& start, int& end) const
{
    start = std::min(Anchor(), Caret());
    end = std::max(Anchor(), Caret());
}

// Caret and anchor are clamped wherever they are read: an edit can shorten the value under an index
// that was taken from an older drawing.
int HtmlInputElement::Caret() const
{
    return Clamp(impl_->caret);
}

int HtmlInputElement::Anchor() const
{
    return Clamp(impl_->anchor);
}

int HtmlInputElement::Clamp(int index) const
{
    // The length itself is a valid index: the caret behind the last character.
    return std::clamp(index, 0, static_cast<int>(impl_->value.size()));
}

void HtmlInputElement::Repaint()
{
    InvalidateLayout();
}

}  // namespace norvane::tessel::dom
