/*
 * Builds the numeric drop-down element from its template and turns its attributes into the state
 * the event handlers work with. The first connection looks up and sizes the parts and binds the
 * handlers; then, as on later connections, a pass with the empty set applies the attributes.
 * Limits, decimals and step stay text until they are needed as numbers. Value changes run through
 * SetValue, which brings the box, currentValue_, the data item "value" and the page's event into
 * line, while a hint is written to the box alone.
 */
#include "varselex/bars/DropDownInput.h"

#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/bars/FormControls.h"

#include <algorithm>
#include <regex>

namespace norvane::tessel::test {

namespace {

constexpr const wchar_t* kDefaultMaximum = L"100000000000";
// The largest maximum that single precision holds apart from 1e11.
constexpr double kLargestMaximum = 99999997952.0;

}  // namespace

DropDownInput::DropDownInput(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText)
    : HtmlCustomElement(tag, styleText, templateText, false)
{
}

DropDownInput::~DropDownInput() = default;

ObjectLocalPtr<dom::HtmlCustomElement> DropDownInput::CreateInstance(const std::wstring& tag)
{
    const std::wstring style = FormControls::StyleText(L"/client/general-element/drop-down-input.css");
    return ObjectLocalPtr<DropDownInput>(new DropDownInput(tag, style, Utility::LoadTextFile(L"/client/general-element/drop-down-input.html")));
}

ObjectLocalPtr<dom::Element> DropDownInput::CloneElement() const
{
    // Only the tag, style and template go into the copy. It looks up its own parts and reads its
    // own attributes when it is connected.
    return ObjectLocalPtr<DropDownInput>(new DropDownInput(GetNodeName(), GetStyleString(), GetTemplateString()));
}

void DropDownInput::OnConnected()
{
    // Running this twice would append a second template and bind the handlers again.
    if (!IsInitialized()) {
        InitTemplate();
        InitEvent();
    }
    OnAttributeChanged({});
}

void DropDownInput::InitTemplate()
{
    // The template must be in the shadow root first, because Part searches there.
    GetShadowRoot().Append(GetTemplate());
    frame_ = Part(L".dropdown-input-frame");
    input_ = frame_.Find(L".input-inner");
    // The list leaves the shadow root here, so from now on it is reached through listFrame_ and
    // not through Part.
    listFrame_ = Part(L".dropdown-pop-frame").Detach().Show();
    // Taken out of the list so that emptying the list cannot remove the row that BuildList clones.
    itemTemplate_ = listFrame_.Find(L".dropdown-pop-item").Detach().Show();
    InitLayout();
    BuildList();
}

// What the Parts' subtractions leave below 0 is 0.
void DropDownInput::InitLayout()
{
    hint_ = GetAttribute(L"hint");
    const float h = FormControls::Size(GetAttribute(L"param-height"));
    frame_.Height(h);
    const float w = FormControls::Size(GetAttribute(L"param-width"));
    frame_.Width(w);
    // With a height of 28 and a width of 200 the box gets 200 - 56 = 144 px and the icon 26 px. A
    // missing attribute reads as 0, hence the lower bound.
    input_.Width(std::max(0.0f, w - 2 * h));
    frame_.Find(L".dropdown-icon").Width(std::max(0.0f, h - 2));
    frame_.Find(L".button-group").Width(std::max(0.0f, h - 2));
    if (const std::wstring shortWidth = GetAttribute(L"param-short-width"); !shortWidth.empty()) {
        ApplyShortWidth(shortWidth);
    }
    if (const std::wstring popupWidth = GetAttribute(L"popup-width"); !popupWidth.empty()) {
        popupWidth_ = FormControls::Size(popupWidth);
    }
    if (GetAttribute(L"show-dropdown") == L"false") {
        frame_.Find(L".dropdown-icon").Hide();
    }
    if (const std::wstring pattern = GetAttribute(L"param-pattern"); !pattern.empty()) {
        input_.Attr(L"pattern", pattern);
    }
}

void DropDownInput::ApplyShortWidth(const std::wstring& text)
{
    const float h = FormControls::Size(GetAttribute(L"param-height"));
    float b = FormControls::Size(GetAttribute(L"param-width"));
    if (text == L"true") {
        // Width 200 and height 28 give a frame of 144 px and a box of 88 px. Any text other than
        // "true" sets the full width again.
        b = std::max(0.0f, b - 56);
    }
    frame_.Width(b);
    input_.Width(std::max(0.0f, b - 2 * h));
}

// The order of the blocks matters: the data type comes before the limits and the step, which are
// checked against it, and the drop list before the selections, which search it.
void DropDownInput::OnAttributeChanged(const std::set<std::wstring>& names)
{
    if (FormControls::Names(names, L"show-hint") && GetAttribute(L"show-hint") == L"true") {
        // Bypasses SetValue, so currentValue_ and the data item keep the real value while the box
        // shows the hint. The next SetValue removes the hint class.
        input_.Val(hint_).AddClass(L"dropdown-input-hint");
        SetAttribute(L"show-hint", L"null");
    }
    if (FormControls::Names(names, L"disabled")) {
        const std::wstring text = GetAttribute(L"disabled");
        disabled_ = text == L"true";
        input_.Attr(L"disabled", text);
        if (disabled_) {
            input_.AddClass(L"dropdown-input-disable");
            frame_.AddClass(L"dropdown-input-frame-disable");
        } else {
            input_.RemoveClass(L"dropdown-input-disable");
            frame_.RemoveClass(L"dropdown-input-frame-disable");
        }
    }
    if (FormControls::Names(names, L"value")) {
        const std::wstring text = GetAttribute(L"value");
        if (!text.empty() && text != L"null") {
            // "null" marks the value as taken, so a later full pass does not apply it again. An
            // empty attribute is ignored and does not clear the box.
            SetAttribute(L"value", L"null");
            SetValue(text, true, true);
        }
    }
    if (FormControls::Names(names, L"data-type")) {
        std::wstring text = GetAttribute(L"data-type");
        // The page parser keeps a "data-type" of the markup as the element's data item "type".
        if (names.empty() && text.empty()) {
            text = GetData(L"type").GetString();
        }
        if (text == L"float") {
            dataType_ = text;
            // A float field does not keep "0" decimals: after a switch from int it goes back to 2.
            if (decimals_ == L"0") {
                decimals_ = L"2";
            }
        } else if (text == L"int") {
            dataType_ = text;
            decimals_ = L"0";
            // The decimal block further down reads this attribute in the same full pass and would
            // otherwise bring back an older number of decimals.
            SetAttribute(L"decimal", L"0");
        }
    }
    if (FormControls::Names(names, L"param-min")) {
        if (const std::wstring text = GetAttribute(L"param-min"); !text.empty()) {
            // Text that does not fit the data type falls back: "1.5" as the minimum of an int
            // field gives "0".
            minimum_ = IsValidValue(text) ? text : L"0";
        }
    }
    if (FormControls::Names(names, L"param-max")) {
        if (const std::wstring text = GetAttribute(L"param-max"); !text.empty()) {
            maximum_ = IsValidValue(text) ? text : kDefaultMaximum;
            if (FormControls::LeadingNumber(maximum_) > kLargestMaximum) {
                maximum_ = kDefaultMaximum;
            }
        }
    }
    if (FormControls::Names(names, L"decimal")) {
        if (const std::wstring text = GetAttribute(L"decimal"); !text.empty()) {
            decimals_ = text;
        }
        if (decimals_ == L"0" && dataType_ == L"float") {
            decimals_ = L"2";
        }
    }
    if (FormControls::Names(names, L"jump-number")) {
        const std::wstring text = GetAttribute(L"jump-number");
        // Unlike the limits, which keep their old value when the attribute is empty, the step
        // returns to 1.
        step_ = !text.empty() && IsValidValue(text) ? text : L"1";
    }
    if (FormControls::Names(names, L"param-error")) {
        if (GetAttribute(L"param-error") == L"true") {
            Part(L".gold-input-frame").AddClass(L"error-hight-light");
        } else {
            Part(L".gold-input-frame").RemoveClass(L"error-hight-light");
        }
    }
    if (FormControls::Names(names, L"drop-list")) {
        ApplyDropList();
    }
    if (FormControls::Names(names, L"select-text")) {
        // The first of equal texts wins. An unknown text leaves the selection alone, but the
        // attribute is reset in both cases.
        const auto found = std::find(itemTexts_.begin(), itemTexts_.end(), GetAttribute(L"select-text"));
        if (found != itemTexts_.end()) {
            SelectIndex(static_cast<int>(found - itemTexts_.begin()));
        }
        SetAttribute(L"select-text", L"select-text-default");
    }
    if (FormControls::Names(names, L"select-id")) {
        const auto found = std::find(itemIds_.begin(), itemIds_.end(), GetAttribute(L"select-id"));
        if (found != itemIds_.end()) {
            SelectIndex(static_cast<int>(found - itemIds_.begin()));
        }
        SetAttribute(L"select-id", L"select-id-default");
    }
    if (FormControls::Names(names, L"base-value")) {
        baseValue_ = GetAttribute(L"base-value");
    }
    // Tested with count, not Names, because a mere connection must not move the focus.
    if (names.count(L"dropdown-frame-focus") != 0) {
        if (listOpen_) {
            CloseList();
        }
        frame_.Focus();
    }
    if (FormControls::Names(names, L"empty-fill-value")) {
        emptyFillValue_ = GetAttribute(L"empty-fill-value");
    }
    if (names.count(L"param-short-width") != 0) {
        ApplyShortWidth(GetAttribute(L"param-short-width"));
    }
}

void DropDownInput::ApplyDropList()
{
    // Texts, ids and rows are cleared together because one index addresses all three.
    itemTexts_.clear();
    itemIds_.clear();
    listFrame_.Empty();
    const std::shared_ptr<Json> json = Json::Parse(GetAttribute(L"drop-list"));
    // A list without this member keeps the row limit of the list before it.
    if (json->Exist(L"/pop-max-number")) {
        rowLimit_ = json->Stringify(L"/pop-max-number", false);
    }
    if (const std::shared_ptr<Json> list = json->Get(L"/list")) {
        for (std::uint64_t index = 0; index < json->GetLength(L"/list"); ++index) {
            // An absent entry is skipped in both vectors, which keeps id and text at the same
            // index.
            if (const std::shared_ptr<Json> item = list->Get(static_cast<int>(index))) {
                itemIds_.push_back(item->GetString(L"/id", L""));
                itemTexts_.push_back(item->GetString(L"/text", L""));
            }
        }
    }
    BuildList();
}

bool DropDownInput::IsValidValue(const std::wstring& text) const
{
    static const std::wregex integer(L"(-?[0-9]\\d*)");
    // All parts are optional, so a float field also accepts "", "-", "." and "5.", which read as
    // 0, 0, 0 and 5. The int pattern needs at least one digit.
    static const std::wregex decimal(L"-?\\d*(\\.\\d+|\\.)?");
    if (dataType_ == L"int") {
        return std::regex_match(text, integer);
    }
    if (dataType_ == L"float") {
        return std::regex_match(text, decimal);
    }
    return false;
}

int DropDownInput::Decimals() const
{
    return FormControls::LeadingInt(decimals_);
}

std::wstring DropDownInput::Round(double value) const
{
    return Utility::RoundString(value, Decimals());
}

void DropDownInput::SetValue(const std::wstring& text, bool notify, bool writeBox)
{
    if (writeBox) {
        input_.Val(text);
    }
    input_.RemoveClass(L"dropdown-input-hint");
    // Read back from the box, so it also holds typed text when writeBox is false. Callers may pass
    // currentValue_ itself; text then refers to this member and changes with it.
    currentValue_ = input_.Val();
    SetData(L"value", text);
    // Sent last, so that a listener finds the box and the data item already updated.
    if (notify) {
        SendInputEvent(L"value-change", text, std::wstring());
    }
}

// The texts escaped as JSON strings: a list text or a hint may hold quotes or backslashes.
void DropDownInput::SendInputEvent(const std::wstring& kind, const std::wstring& value, const std::wstring& oper)
{
    // A change to 5 goes out as "/drop-down-input/value-change" with {"value":"5","oper":""}.
    SendEvent(L"/drop-down-input/" + kind, FormControls::ObjectText({{L"value", value}, {L"oper", oper}}), true);
}

bool DropDownInput::IsChoiceField() const
{
    const std::wstring showDropdown = GetAttribute(L"show-dropdown");
    // A missing attribute counts as shown. The answer decides what leaving the box does: a choice
    // field fills in its first item, a plain number field tidies its number.
    return showDropdown.empty() || showDropdown == L"true";
}

}  // namespace norvane::tessel::test
