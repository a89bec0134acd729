/*
 * Connects typing, the buttons, the wheel, the keys and the drop list to the element's value.
 * Typed text is checked against the data type, decimals and limits and then accepted, corrected or
 * put back; steps compute a new number; the list supplies the text of an item. The three routes
 * meet in SetValue. listOpen_ decides whether the arrow keys step the number or move through the
 * list, and disabled_ is tested when an event arrives, so the handlers stay bound. InitEvent needs
 * the parts that InitTemplate has looked up.
 */
#include "varselex/bars/DropDownInput.h"

#include "tesselcore/dom/InputEvent.h"
#include "tesselcore/dom/KeyboardEvent.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/ui/Popup.h"
#include "tesselcore/ui/UI.h"
#include "varselex/bars/FormControls.h"

#include <algorithm>

namespace norvane::tessel::test {

namespace {

using EventHandle = ObjectLocalPtr<dom::Event>;

// OpenList adds this class and closing removes it, so here it marks an open list rather than the
// pointer.
constexpr const wchar_t* kHoverClass = L"dropdown-input-frame-hover";
constexpr const wchar_t* kSelectClass = L"dropdown-pop-item-select";
// The element's one wheel listener of the open list, bound once.
constexpr const wchar_t* kListWheel = L"dropdown-input-list-wheel";

}  // namespace

void DropDownInput::InitEvent()
{
    frame_.Find(L".dropdown-icon").Click([this](EventHandle event) { OnIconClick(event); });
    InitButtonEvent();
    InitInputEvent();
    listFrame_.Scroll([](EventHandle event) {
        event->StopPropagation();
        event->PreventDefault();
    });
    listFrame_.ContextMenu([](EventHandle event) { event->StopPropagation(); });
    // The frame has two key handlers, this one and OnStepKey. The arrows act here only with the
    // list open and there only with it closed, so one press never does both.
    frame_.KeyDown([this](EventHandle event) { OnListKey(event); });
    frame_.Focus([](EventHandle event) { event->StopPropagation(); });
    frame_.Blur([this](EventHandle event) {
        event->StopPropagation();
        // Only a choice field closes its list when the frame loses the focus.
        if (IsChoiceField() && listOpen_) {
            CloseList();
        }
    });
    // While the list is open the wheel over it stays with the element and scrolls only the list.
    GetShadowRoot().Wheel(
        [this](EventHandle event) {
            if (listOpen_) {
                event->StopPropagation();
                event->PreventDefault();
            }
        },
        false, kListWheel);
}

void DropDownInput::InitButtonEvent()
{
    Query group = frame_.Find(L".button-group");
    // Remembered for OnBoxBlur: a press on a button can take the focus from the box, though the
    // click gives it back.
    group.MouseEnter([this](EventHandle) { overButtons_ = true; });
    group.MouseLeave([this](EventHandle) { overButtons_ = false; });
    // Binds one button to its hover class and its step method. The lambdas keep the bare pointers,
    // so selector and hover must be string literals or live as long as the element.
    const auto bind = [this](const wchar_t* selector, const wchar_t* hover, void (DropDownInput::*step)()) {
        // The handlers look the button up again: a button holding handlers that hold it would never be freed.
        Query button = frame_.Find(selector);
        button.MouseEnter([this, selector, hover](EventHandle) {
            if (!disabled_) {
                frame_.Find(selector).AddClass(hover);
            }
        });
        button.MouseLeave([this, selector, hover](EventHandle) {
            if (!disabled_) {
                frame_.Find(selector).RemoveClass(hover);
            }
        });
        button.Click([this, step](EventHandle event) {
            event->StopPropagation();
            if (!disabled_) {
                (this->*step)();
                // Returns the focus to the box so that typing can go on after a step.
                input_.Focus();
            }
        });
    };
    bind(L".plus-button", L"plus-button-hover", &DropDownInput::StepUp);
    bind(L".minus-button", L"minus-button-hover", &DropDownInput::StepDown);
}

void DropDownInput::InitInputEvent()
{
    frame_.Wheel([this](EventHandle event) {
        event->StopPropagation();
        const auto* wheel = dynamic_cast<const dom::WheelEvent*>(event.Get());
        if (!disabled_ && wheel != nullptr) {
            // A negative delta steps up, any other steps down.
            wheel->GetDeltaY() < 0 ? StepUp() : StepDown();
        }
    });
    frame_.KeyDown([this](EventHandle event) { OnStepKey(event); });
    input_.Input([this](EventHandle event) { OnTyped(event); });
    input_.Click([this](EventHandle event) {
        event->StopPropagation();
        if (!disabled_) {
            OnBoxClick();
        }
    });
    input_.Focus([this](EventHandle event) {
        event->StopPropagation();
        if (!disabled_) {
            SendInputEvent(L"dropdown-input-focus", input_.Val(), std::wstring());
        }
    });
    input_.Blur([this](EventHandle event) {
        event->StopPropagation();
        if (!disabled_) {
            OnBoxBlur();
        }
    });
}

// Runs after the box has changed, so typed is the new text and currentValue_ still the last
// accepted one. The branches are ordered: whole-text validity, then the form of the fraction, then
// the limits, then leading characters.
void DropDownInput::OnTyped(const EventHandle& event)
{
    event->StopPropagation();
    if (disabled_) {
        return;
    }
    const auto* input = dynamic_cast<const dom::InputEvent*>(event.Get());
    const std::wstring typed = input_.Val();
    const std::wstring inserted = input != nullptr ? input->GetData() : std::wstring();
    // Kept as a beginning: a lone "-" is no int yet, but digits may follow.
    if (typed.empty() || typed == L"-") {
        SetValue(typed, true, true);
        return;
    }
    if (!IsValidValue(typed)) {
        // Typing 5 into a box that shows a hint gives the hint plus "5"; the inserted "5" alone is
        // valid and replaces it all. In an int field holding 12, an "a" is invalid by itself, so
        // 12 is put back without an event.
        if (IsValidValue(inserted)) {
            SetValue(inserted, true, true);
        } else if (IsValidValue(currentValue_)) {
            SetValue(currentValue_, false, true);
        } else {
            SetValue(std::wstring(), true, true);
        }
        return;
    }
    const bool isFloat = dataType_ == L"float";
    const std::size_t point = typed.find(L'.');
    const bool hasPoint = point != std::wstring::npos;
    const double number = FormControls::LeadingNumber(typed);
    // With 2 decimals "1.25" has 4 - 1 - 1 = 2 digits after the point and passes; "1.255" has 3
    // and the previous text returns.
    if (isFloat && hasPoint && static_cast<long long>(typed.size() - point - 1) > Decimals()) {
        SetValue(currentValue_, false, true);
    } else if (isFloat && typed.back() == L'.' && point == typed.size() - 1) {
        // "12." stays as typed so that the fraction can follow; the limits are not checked until
        // then.
        SetValue(typed, true, true);
    } else if (number > FormControls::LeadingNumber(maximum_)) {
        // The limits act while typing: with a maximum of 100, 150 turns into the rounded 100 at
        // once, and the page hears the corrected value.
        SetValue(Round(FormControls::LeadingNumber(maximum_)), true, true);
    } else if (number < FormControls::LeadingNumber(minimum_)) {
        SetValue(Round(FormControls::LeadingNumber(minimum_)), true, true);
    } else if (isFloat && typed.front() == L'.') {
        // ".5" becomes "0.5". A lone "." never gets here, as the trailing point was handled above.
        if (const std::wstring padded = L"0" + typed; IsValidValue(padded)) {
            SetValue(padded, true, true);
        }
    } else if (typed.size() > 1 && typed.front() == L'0' && !hasPoint) {
        // "05" becomes "5". One zero goes per event; "0" alone and "0.5" are left as they are.
        if (const std::wstring trimmed = typed.substr(1); IsValidValue(trimmed)) {
            SetValue(trimmed, true, true);
        }
    } else {
        // The box already holds this text, so it is not written again.
        SetValue(typed, true, false);
    }
}

void DropDownInput::StepUp()
{
    const std::wstring text = input_.Val();
    if (IsValidValue(text)) {
        // 99.5 plus 1 with a maximum of 100 gives 100. The minimum is applied last and wins if the
        // two limits cross.
        double r = std::min(FormControls::LeadingNumber(maximum_),
                            FormControls::LeadingNumber(text) + FormControls::LeadingNumber(step_));
        r = std::max(FormControls::LeadingNumber(minimum_), r);
        if (const std::wstring rounded = Round(r); IsValidValue(rounded)) {
            SetValue(rounded, true, true);
        }
        return;
    }
    // Reached when the box holds no valid number, such as a hint or an empty int field. The step
    // starts from the base value, 0 if that is empty, and a click event follows the value change.
    // An empty float box is valid and takes the branch above, starting from 0.
    const float r = FormControls::LeadingFloat(baseValue_) + FormControls::LeadingFloat(step_);
    const std::wstring rounded = Utility::RoundString(r, Decimals());
    SetValue(rounded, true, true);
    SendInputEvent(L"dropdown-input-click", rounded, L"plus");
}

void DropDownInput::StepDown()
{
    const std::wstring text = input_.Val();
    if (IsValidValue(text)) {
        double r = FormControls::LeadingNumber(text) - FormControls::LeadingNumber(step_);
        const float minimum = FormControls::LeadingFloat(minimum_);
        // 0.5 minus 1 with a minimum of 0 gives 0.
        if (r < minimum) {
            r = minimum;
        }
        if (const std::wstring rounded = Round(r); IsValidValue(rounded)) {
            SetValue(rounded, true, true);
        }
        return;
    }
    const float r = FormControls::LeadingFloat(baseValue_) - FormControls::LeadingFloat(step_);
    const std::wstring rounded = Utility::RoundString(r, Decimals());
    SetValue(rounded, true, true);
    SendInputEvent(L"dropdown-input-click", rounded, L"minus");
}

void DropDownInput::OnStepKey(const EventHandle& event)
{
    // Escape is the list's, or, with the list closed, the dialog's around the field.
    if (FormControls::KeyCode(event) == FormControls::kEscape) {
        return;
    }
    // Stopped before the test below, so other keys do not leave the element even when it is
    // disabled or its list is open.
    event->StopPropagation();
    if (disabled_ || listOpen_) {
        return;
    }
    const std::wstring code = FormControls::KeyCode(event);
    // 38 and 40 are the up and down arrows, 9 is Tab, which hands the focus from the box to the
    // frame.
    if (code == L"38") {
        StepUp();
    } else if (code == L"40") {
        StepDown();
    } else if (code == L"9") {
        frame_.Focus();
    }
}

void DropDownInput::OnBoxClick()
{
    const std::wstring text = input_.Val();
    if (!IsValidValue(text)) {
        // Clears a hint or other non-number so that typing starts in an empty box. The click event
        // still carries the old text.
        SetValue(std::wstring(), true, true);
        SendInputEvent(L"dropdown-input-click", text, std::wstring());
    }
}

void DropDownInput::OnBoxBlur()
{
    // Comes first so that the blur event reports the tidied text.
    NormalizeValue();
    if (!overButtons_) {
        SendInputEvent(L"dropdown-input-blur", input_.Val(), std::wstring());
    }
}

void DropDownInput::NormalizeValue()
{
    const std::wstring text = input_.Val();
    if (IsChoiceField()) {
        if (text.empty() && !itemTexts_.empty()) {
            // A choice field left empty takes its first item; other text stays as it is.
            SetValue(itemTexts_.front(), true, true);
        }
        return;
    }
    if (dataType_ != L"int" && dataType_ != L"float") {
        return;
    }
    if (!text.empty() && IsValidValue(text)) {
        // Rewrites the number with its decimals, so "5." becomes the rounded 5. No event is sent
        // for this.
        SetValue(Round(FormControls::LeadingNumber(text)), false, true);
        return;
    }
    std::wstring fill = emptyFillValue_;
    if (fill.empty()) {
        fill = GetAttribute(L"empty-fill-value");
    }
    // Empty or invalid text is replaced by the fill value, else by "0", and the page is told.
    SetValue(fill.empty() ? L"0" : fill, true, true);
}

// Only appends rows, so a caller with a new list must empty the frame first, as ApplyDropList
// does.
void DropDownInput::BuildList()
{
    listFrame_.Width(popupWidth_);
    for (std::size_t index = 0; index < itemTexts_.size(); ++index) {
        Query item = itemTemplate_.Clone(false, true, true);
        item.Show().Text(itemTexts_[index]);
        // The id travels with the row; SelectItem and OnItemMouseDown read it back from there.
        item.Data(L"id", Variant(itemIds_[index])).Height(itemHeight_);
        item.MouseDown([this](EventHandle event) { OnItemMouseDown(event); });
        listFrame_.Append(item);
    }
    listFrame_.Height(FormControls::ListHeight(itemTexts_.size(), rowLimit_, itemHeight_));
}

void DropDownInput::SelectItem(const std::wstring& id, const std::wstring& text)
{
    Query items = listFrame_.Find(L".dropdown-pop-item");
    items.RemoveClass(kSelectClass);
    for (int index = 0; index < items.GetLength(); ++index) {
        // Only the first row with the id is marked. The value is set from text even when no row
        // matches.
        if (items.Eq(index).Data(L"id").GetString() == id) {
            items.Eq(index).AddClass(kSelectClass);
            break;
        }
    }
    SetValue(text, true, true);
}

void DropDownInput::SelectIndex(int index)
{
    // The index must lie within the list; nothing checks it here. Callers pass a search result or
    // a number reduced by the count.
    SelectItem(itemIds_[static_cast<std::size_t>(index)], itemTexts_[static_cast<std::size_t>(index)]);
}

int DropDownInput::GetSelectedIndex() const
{
    const auto found = std::find(itemTexts_.begin(), itemTexts_.end(), currentValue_);
    // A value that is not in the list counts as index 0, so the down arrow then goes to the second
    // item if there is one.
    return found != itemTexts_.end() ? static_cast<int>(found - itemTexts_.begin()) : 0;
}

void DropDownInput::OnIconClick(const EventHandle& event)
{
    event->StopPropagation();
    if (disabled_ || listFrame_.Children().GetLength() == 0) {
        return;
    }
    listOpen_ ? CloseList() : OpenList();
}

void DropDownInput::OpenList()
{
    const Query host = GetShadowRoot();
    tessel::Offset at = host.Offset();
    // Moves the popup's corner down by the host's height, placing the list directly under the
    // field.
    at.y += host.Height();
    frame_.AddClass(kHoverClass);
    ui::Popup popup(listFrame_);
    popup.Build(GetDocument(), host, true).SetOffset(at).Open([this](EventHandle event) {
        // A press on the icon leaves the closing to the icon's click.
        if (!Query(event->GetTarget()).HasClass(L"dropdown-icon")) {
            // Doing this for the icon as well would make the click that follows find the list
            // closed and open it again.
            ShowListClosed();
        }
    });
    listOpen_ = true;
    Part(L".dropdown-icon").Text(FormControls::kArrowOpen);
}

// Resets only the element's side: class, flag and arrow. The popup itself is left to the caller.
void DropDownInput::ShowListClosed()
{
    frame_.RemoveClass(kHoverClass);
    listOpen_ = false;
    Part(L".dropdown-icon").Text(FormControls::kArrowClosed);
}

void DropDownInput::CloseList()
{
    // The flag is cleared before the popup closes, so a handler that runs meanwhile does not try
    // to close the list again.
    ShowListClosed();
    ui::Popup(listFrame_).Close(true);
}

void DropDownInput::OnItemMouseDown(const EventHandle& event)
{
    event->StopPropagation();
    Query item(event->GetCurrentTarget());
    item.Parent().Children(L".dropdown-pop-item").RemoveClass(kSelectClass);
    item.AddClass(kSelectClass).RemoveClass(L"dropdown-pop-item-key-down");
    frame_.RemoveClass(kHoverClass);
    SelectItem(item.Data(L"id").GetString(), item.Text());
    Part(L".dropdown-icon").Text(FormControls::kArrowClosed);
    ui::UI::ClosePopup(item, 1);
    listOpen_ = false;
}

void DropDownInput::OnListKey(const EventHandle& event)
{
    const std::wstring code = FormControls::KeyCode(event);
    // Escape closes the open list, the topmost thing; with the list closed it goes on to the page.
    if (code == FormControls::kEscape && !listOpen_) {
        return;
    }
    event->StopPropagation();
    // Tested before disabled_, so an open list can still be closed in a disabled field.
    if (code == FormControls::kEscape) {
        CloseList();
        return;
    }
    if (disabled_) {
        return;
    }
    const int count = static_cast<int>(itemTexts_.size());
    const bool listKeys = GetAttribute(L"show-dropdown") != L"false";
    if ((code == L"38" || code == L"40") && listOpen_ && count > 0) {
        const int step = code == L"38" ? -1 : 1;
        // Adding count keeps the remainder from going negative: with 3 items, up from 0 gives (0 -
        // 1 + 3) % 3 = 2, and down from 2 gives 0.
        SelectIndex((GetSelectedIndex() + step + count) % count);
    } else if (code == L"32" && listKeys) {
        // Space in an empty box first selects an item, then opens or closes the list.
        if (input_.Val().empty() && count > 0) {
            SelectIndex(GetSelectedIndex());
        }
        listOpen_ ? CloseList() : OpenList();
    } else if (code == L"13" && listKeys) {
        // Enter closes an open list, and otherwise moves the focus to the box.
        if (listOpen_) {
            CloseList();
        } else {
            input_.Focus();
        }
    }
}

}  // namespace norvane::tessel::test
