/*
 * Keeps a list of entries in three parallel vectors and draws them as rows in a detached frame
 * that serves as the popup. Attributes enter through OnAttributeChanged, which fills the vectors
 * and has the rows rebuilt. Row clicks, arrow keys, the select attributes and the SetText call all
 * end in SelectItem, which shows the text, remembers it and sends the change event. The flag open_
 * is shared by the mouse, key, blur and popup handlers and decides whether a click opens or
 * closes. InitControl has to run before the other steps, since it takes the row pattern and the
 * list frame out of the template.
 */
#include "varselex/bars/DropDown.h"

#include "tesselcore/dom/KeyboardEvent.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/ui/Popup.h"
#include "tesselcore/ui/UI.h"
#include "varselex/bars/FormControls.h"

#include <algorithm>

namespace norvane::tessel::test {

namespace {

constexpr const wchar_t* kSelectChange = L"/drop-down/event-select-change";
constexpr const wchar_t* kFrame = L".drop-down-input-frame";
constexpr const wchar_t* kText = L".drop-down-input-text";
constexpr const wchar_t* kIcon = L".drop-down-input-icon";
constexpr const wchar_t* kHintClass = L"drop-down-input-text-hint";
constexpr const wchar_t* kHoverClass = L"drop-down-input-frame-hover";
constexpr const wchar_t* kHoverSelector = L".drop-down-input-frame-hover";

}  // namespace

DropDown::DropDown(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText)
    : HtmlCustomElement(tag, styleText, templateText, false)
{
}

DropDown::~DropDown() = default;

ObjectLocalPtr<dom::HtmlCustomElement> DropDown::CreateInstance(const std::wstring& tag)
{
    const std::wstring style = FormControls::StyleText(L"/client/general-element/drop-down.css");
    return ObjectLocalPtr<DropDown>(new DropDown(tag, style, Utility::LoadTextFile(L"/client/general-element/drop-down.html")));
}

// The copy is built from tag, sheet and template alone; its entries and open state start at their
// defaults, and it sets up its own parts once it is connected.
ObjectLocalPtr<dom::Element> DropDown::CloneElement() const
{
    return ObjectLocalPtr<DropDown>(new DropDown(GetNodeName(), GetStyleString(), GetTemplateString()));
}

void DropDown::OnConnected()
{
    // Only the first connection builds the parts, as a second pass would append the template and
    // bind the handlers again. The attribute pass below runs at every connection, so a matching
    // select-text or select-id reports its choice again.
    if (!IsInitialized()) {
        InitControl();
        InitEvent();
        RebuildList();
    }
    OnAttributeChanged({});
}

void DropDown::InitControl()
{
    GetShadowRoot().Append(GetTemplate());
    // Once detached, these two are no longer found by Part, so all later access goes through the
    // members. Rows are cloned from the first and put into the second.
    itemPrototype_ = Part(L".drop-down-pop-item").Detach().Show();
    listFrame_ = Part(L".drop-down-pop-frame").Detach().Show();

    // The sizes are read here because the attribute pass with an empty set skips them. A missing
    // width becomes 50, a missing height 24.
    const std::wstring width = GetAttribute(L"param-width");
    SizeWidth(width.empty() ? 50 : FormControls::Size(width));
    const std::wstring height = GetAttribute(L"param-height");
    SizeHeight(height.empty() ? 24 : FormControls::Size(height));
    const std::wstring popupWidth = GetAttribute(L"popup-width");
    listWidth_ = FormControls::Size(popupWidth.empty() ? L"50" : popupWidth);
    listFrame_.Width(listWidth_);
    hint_ = GetAttribute(L"hint");
}

// What the borders' subtraction leaves below 0 is 0.
void DropDown::SizeWidth(float width)
{
    Part(kFrame).Width(width);
    // A width of 50 leaves 28 for the text; one of 10 would leave -12 and is held at 0.
    Part(kText).Width(std::max(0.0f, width - 22));
}

void DropDown::SizeHeight(float height)
{
    Part(kFrame).Height(height);
    Part(kText).Height(std::max(0.0f, height - 2));
}

void DropDown::InitEvent()
{
    Query frame = Part(kFrame);
    frame.Click([this](ObjectLocalPtr<dom::Event> event) { OnFrameClick(event); }, false, GetUuid());
    // These handlers sit on the frame itself and not on its rows, so they are bound once, while
    // the rows get theirs at each rebuild.
    listFrame_.Scroll([](ObjectLocalPtr<dom::Event> event) {
        event->PreventDefault();
        event->StopPropagation();
    });
    listFrame_.ContextMenu([](ObjectLocalPtr<dom::Event> event) { event->StopPropagation(); });
    frame.KeyDown([this](ObjectLocalPtr<dom::Event> event) { OnFrameKeyDown(event); });
    frame.Focus([](ObjectLocalPtr<dom::Event> event) { event->StopPropagation(); });
    frame.Blur([this](ObjectLocalPtr<dom::Event> event) { OnFrameBlur(event); });
}

// The order matters: hint comes before the steps that may show it, item-height before drop-list so
// that a pass naming both builds the rows at the new height, and drop-list before the selections
// that search it. When select-text and select-id both match, both send the event and the entry of
// select-id stays shown.
void DropDown::OnAttributeChanged(const std::set<std::wstring>& names)
{
    if (FormControls::Names(names, L"hint")) {
        hint_ = GetAttribute(L"hint");
    }
    if (FormControls::Names(names, L"show-hint") && GetAttribute(L"show-hint") == L"true") {
        ShowHint();
        // Used up after one showing, so that a later pass, such as the one on reconnecting, does
        // not cover the chosen text with the hint.
        SetAttribute(L"show-hint", L"null");
    }
    // The sizes act only when named; an empty one, or one that is no number, counts as 0.
    if (names.count(L"param-width") != 0) {
        SizeWidth(FormControls::Size(GetAttribute(L"param-width")));
    }
    if (names.count(L"param-height") != 0) {
        SizeHeight(FormControls::Size(GetAttribute(L"param-height")));
    }
    if (names.count(L"popup-width") != 0) {
        listWidth_ = FormControls::Size(GetAttribute(L"popup-width"));
        RebuildList();
    }
    if (names.count(L"item-height") != 0) {
        itemHeight_ = FormControls::Size(GetAttribute(L"item-height"));
    }
    if (FormControls::Names(names, L"disabled")) {
        disabled_ = GetAttribute(L"disabled");
        const bool disabled = IsDisabled();
        const std::pair<const wchar_t*, const wchar_t*> parts[] = {
            {kFrame, L"drop-down-input-disable"},
            {kText, L"drop-down-input-text-disable"},
            {kIcon, L"drop-down-input-icon-disable"},
        };
        for (const auto& [selector, name] : parts) {
            disabled ? Part(selector).AddClass(name) : Part(selector).RemoveClass(name);
        }
    }
    if (FormControls::Names(names, L"drop-list") && !ApplyDropList()) {
        TESSEL_LOG(Error) << L"Json parse[" << GetAttribute(L"drop-list") << L"] failed.";
        return;
    }
    if (FormControls::Names(names, L"select-text")) {
        SelectMatching(texts_, GetAttribute(L"select-text"));
    }
    if (FormControls::Names(names, L"select-id")) {
        SelectMatching(ids_, GetAttribute(L"select-id"));
    }
}

bool DropDown::ApplyDropList()
{
    const std::shared_ptr<Json> json = Json::Parse(GetAttribute(L"drop-list"));
    if (json->Exist(L"/pop-max-number")) {
        maxVisible_ = json->Stringify(L"/pop-max-number", false);
    }
    if (!json->Exist(L"/list")) {
        return false;
    }
    // Reached only when a list was given, so a text without one leaves the old entries in place.
    ids_.clear();
    texts_.clear();
    types_.clear();
    listFrame_.Empty();
    const std::shared_ptr<Json> list = json->Get(L"/list");
    for (std::uint64_t index = 0; index < json->GetLength(L"/list"); ++index) {
        const std::shared_ptr<Json> item = list->Get(static_cast<int>(index));
        // Every entry adds to all three vectors, even with an empty string, so that one index
        // reads the same entry in each of them.
        ids_.push_back(item->GetString(L"/id", L""));
        texts_.push_back(item->GetString(L"/text", L""));
        types_.push_back(item->GetString(L"/type", L""));
    }
    RebuildList();
    // Only an empty list brings up the hint; with entries, the text shown so far stays until
    // something is selected.
    if (texts_.empty()) {
        ShowHint();
    }
    return true;
}

// Leaves the remembered "val" as it is, so the arrow keys still step from the last choice.
void DropDown::ShowHint()
{
    Part(kText).Text(hint_).AddClass(kHintClass);
}

// Searches either the texts or the ids and uses the position found for all three vectors. The
// first of several equal keys wins; a value not found changes nothing and sends no event.
void DropDown::SelectMatching(const std::vector<std::wstring>& keys, const std::wstring& value)
{
    const auto found = std::find(keys.begin(), keys.end(), value);
    if (found != keys.end()) {
        const auto index = static_cast<std::size_t>(found - keys.begin());
        SelectItem(ids_[index], texts_[index], types_[index]);
    }
}

void DropDown::RebuildList()
{
    listFrame_.Width(listWidth_);
    listFrame_.Empty();
    for (std::size_t index = 0; index < texts_.size(); ++index) {
        Query item = itemPrototype_.Clone(true, true, true);
        item.Show().Text(texts_[index]);
        // The row carries its own id and type, so OnItemMouseDown needs no index into the vectors.
        item.Data(L"id", ids_[index]).Data(L"type", types_[index]).Height(itemHeight_);
        item.MouseDown([this](ObjectLocalPtr<dom::Event> event) { OnItemMouseDown(event); });
        listFrame_.Append(item);
    }
    listFrame_.Height(FormControls::ListHeight(texts_.size(), maxVisible_, itemHeight_));
}

void DropDown::SelectItem(const std::wstring& id, const std::wstring& text, const std::wstring& type)
{
    Part(kText).Text(text).RemoveClass(kHintClass);
    // SelectStep looks this text up to find where to step from; no index is kept, since the list
    // may be replaced in between.
    SetData(L"val", text);
    // The receivers expect exactly one blank, before the closing brace.
    std::wstring param = FormControls::ObjectText({{L"select-text", text}, {L"select-id", id}, {L"select-type", type}});
    param.insert(param.size() - 1, L" ");
    SendEvent(kSelectChange, param, true);
}

void DropDown::SetArrow(bool open)
{
    Part(kIcon).Text(open ? FormControls::kArrowOpen : FormControls::kArrowClosed);
}

void DropDown::OnFrameClick(const ObjectLocalPtr<dom::Event>& event)
{
    event->StopPropagation();
    // With no rows there is nothing to show, so the click is swallowed as it is for a disabled
    // control.
    if (IsDisabled() || listFrame_.Children().GetLength() == 0) {
        return;
    }
    open_ ? CloseList() : OpenList();
}

void DropDown::OpenList()
{
    const Query frame = Part(kFrame);
    tessel::Offset at = frame.Offset();
    // The offset is the frame's top left corner, so adding its height puts the list right below: a
    // frame at 100 with height 24 opens it at 124.
    at.y += frame.Height();
    ui::Popup popup(listFrame_);
    popup.Build(GetDocument(), GetShadowRoot(), true).SetOffset(at).Open([this](ObjectLocalPtr<dom::Event> event) {
        OnListClosed(event);
    });
    open_ = true;
    listFrame_.ScrollTop(0);
    SetArrow(true);
}

void DropDown::CloseList()
{
    open_ = false;
    Part(kHoverSelector).RemoveClass(kHoverClass);
    SetArrow(false);
    // The Popup object that opened the list was local to OpenList, so a new one is made on the
    // same frame to close it.
    ui::Popup(listFrame_).Close(true);
}

void DropDown::OnListClosed(const ObjectLocalPtr<dom::Event>& event)
{
    // A press on the control's own frame, text or icon also ends up here, before its click.
    // Returning with open_ still true lets OnFrameClick see an open list and close it; with open_
    // cleared, that same click would open it again.
    if (event->GetType() == dom::EventType::MouseDown) {
        const std::wstring target = Query(event->GetTarget()).Uuid();
        for (const wchar_t* own : {kText, kIcon, kFrame}) {
            if (Part(own).Uuid() == target) {
                return;
            }
        }
    }
    open_ = false;
    Part(kFrame).RemoveClass(kHoverClass);
    SetArrow(false);
}

void DropDown::OnItemMouseDown(const ObjectLocalPtr<dom::Event>& event)
{
    event->StopPropagation();
    // The current target is the row holding the handler, even when the press hit something inside
    // it.
    Query item(event->GetCurrentTarget());
    item.RemoveClass(L"drop-down-pop-item-key-down");
    Part(kHoverSelector).RemoveClass(kHoverClass);
    SetArrow(false);
    // Cleared before SelectItem sends its event, so that its receivers meet a control already
    // marked closed.
    open_ = false;
    SelectItem(item.Data(L"id").GetString(), item.Text(), item.Data(L"type").GetString());
    ui::UI::ClosePopup(item, 1);
}

void DropDown::OnFrameKeyDown(const ObjectLocalPtr<dom::Event>& event)
{
    event->StopPropagation();
    const auto* key = dynamic_cast<const dom::KeyboardEvent*>(event.Get());
    if (key == nullptr) {
        return;
    }
    // The codes arrive as decimal text: 38 is up, 40 down, 32 space, 13 enter and 9 tab. The
    // arrows select at once and send an event per step, so enter and tab merely close the list.
    const std::wstring code = key->GetCode();
    if (code == L"38") {
        SelectStep(-1);
    } else if (code == L"40") {
        SelectStep(1);
    } else if (code == L"32") {
        open_ ? CloseList() : OpenList();
    } else if ((code == L"13" || code == L"9") && open_) {
        CloseList();
    }
}

void DropDown::SelectStep(int step)
{
    const int count = static_cast<int>(texts_.size());
    if (!open_ || count == 0) {
        return;
    }
    const std::wstring last = GetData(L"val").GetString();
    const auto found = std::find(texts_.begin(), texts_.end(), last);
    // A text no longer in the list counts as position 0, so down leads to the second entry and up
    // to the last.
    const int current = found != texts_.end() ? static_cast<int>(found - texts_.begin()) : 0;
    // Adding count keeps the left side from going negative, where % would give a negative result:
    // with three entries, up from 0 gives (0 - 1 + 3) % 3 = 2, and down from 2 gives (2 + 1 + 3) %
    // 3 = 0.
    const auto next = static_cast<std::size_t>((current + step + count) % count);
    SelectItem(ids_[next], texts_[next], types_[next]);
}

void DropDown::OnFrameBlur(const ObjectLocalPtr<dom::Event>& event)
{
    event->StopPropagation();
    // A blur whose target is the frame itself leaves the list open; one with another target closes
    // it.
    if (open_ && Query(event->GetTarget()).Uuid() != Part(kFrame).Uuid()) {
        CloseList();
    }
}

void DropDown::OnCall(const std::wstring& name, const std::wstring& param, const Reply&)
{
    if (name != L"/drop-down/SetText") {
        return;
    }
    const std::shared_ptr<Json> json = Json::Parse(param);
    // The pair is not looked up in the list, so a page can show an entry the list lacks. The event
    // then carries an empty type, and no reply is given.
    SelectItem(json->GetString(L"/set-key", L""), json->GetString(L"/set-text", L""), std::wstring());
}

}  // namespace norvane::tessel::test
