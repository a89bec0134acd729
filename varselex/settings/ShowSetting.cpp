/*
 * Fills the display page from local storage on first connection and keeps the edited values in the
 * controls themselves: "select-id" on the drop-downs, "select-color" on the colour items and the
 * text of the big-order input. Two tables drive setup, restore and save, so a row added there goes
 * through all three, except that the drop-down handlers are attached by row number. Storage
 * changes only in SaveSetting; after it OnSave tells the listeners, asks for the dialog to close
 * and shows the hint.
 */
#include "varselex/settings/ShowSetting.h"

#include "dataservice/service/DataService.h"
#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/runtime/Color.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/Variant.h"
#include "varselex/bars/FormControls.h"
#include "varselex/quoteboard/DropListText.h"
#include "varselex/quoteboard/SettingKeys.h"
#include "varselex/settings/SettingsShared.h"

#include <memory>
#include <vector>

using norvane::tessel::Color;
using norvane::tessel::ObjectLocalPtr;
using norvane::tessel::Query;
using norvane::tessel::Utility;
using norvane::tessel::Variant;
using norvane::tessel::cssom::CssPropertyName;
namespace dom = norvane::tessel::dom;
namespace keys = norvane::tessel::test::quoteboard;
namespace settings = norvane::tessel::test::settings;

namespace {

// A drop-down of the page: the key it edits, its choices, whose index is stored, and the index that an
// empty key and a restore select.
struct DropDownRow {
    const wchar_t* key;
    // Setup, restore and save find the drop-down by this id, while InitEvent attaches the change
    // handler through className; both must lead to the same element.
    const wchar_t* selector;
    const wchar_t* className;
    std::vector<std::wstring> choices;
    // An index held as text, because it goes straight into "select-id" and into storage: "1" in
    // the font size row selects 15, the second choice.
    const wchar_t* defaultIndex;
};

// InitEvent names rows 0 and 1 directly. Storage holds positions, so reordering the choices
// changes what saved settings mean: a stored font size of "2" stands for 14 only while 14 is
// third.
const DropDownRow kDropDowns[] = {
    {keys::kWordType, L"#show-setting-font-type-drop-down", L".show-setting-font-type-drop-down",
     {L"微软雅黑", L"仿宋", L"楷体", L"新宋体", L"华文楷体"}, L"0"},
    {keys::kFontSize, L"#show-setting-font-size-drop-down", L".show-setting-font-size-drop-down",
     {L"16", L"15", L"14", L"13", L"12"}, L"1"},
};

// A colour item: its id (also its class), the key it edits, the default, and the preview elements that
// show the colour through the property.
struct ColorRow {
    const wchar_t* itemId;
    const wchar_t* key;
    const wchar_t* defaultColor;
    // Either the background or the text colour of the preview elements; only the first row of the
    // table uses the background.
    CssPropertyName property;
    std::vector<const wchar_t*> preview;
};

// Each itemId must match both the id and the class of its element in the template: clicks are
// attached by class, while colours are applied and saved by id.
const ColorRow kColors[] = {
    {L"color-setting-item-background-color", keys::kBackgroundColor, keys::kDefaultBackgroundColor,
     CssPropertyName::BackgroundColor, {L".color-setting-right"}},
    {L"color-setting-item-label", keys::kLabelColor, keys::kDefaultLabelColor, CssPropertyName::Color,
     {L".case-line-two-1-1", L".case-line-three-1-1", L".case-line-four-1-1", L".case-line-five-1-1"}},
    {L"color-setting-item-rise", keys::kGrowColor, keys::kDefaultGrowColor, CssPropertyName::Color,
     {L".case-line-two-1-2", L".case-line-two-1-4", L".case-line-three-3", L".case-line-four-3", L".case-line-four-4"}},
    {L"color-setting-item-fall", keys::kDropColor, keys::kDefaultDropColor, CssPropertyName::Color,
     {L".case-line-four-1-2", L".case-line-four-1-4", L".case-line-five-3"}},
    {L"color-setting-item-big-buy", keys::kBigBuyColor, keys::kDefaultBigBuyColor, CssPropertyName::Color,
     {L".case-line-five-4"}},
    {L"color-setting-item-big-sell", keys::kBigSellColor, keys::kDefaultBigSellColor, CssPropertyName::Color,
     {L".case-line-one-4"}},
    {L"color-setting-item-steady", keys::kEqualColor, keys::kDefaultEqualColor, CssPropertyName::Color,
     {L".case-line-three-1-2", L".case-line-three-1-3", L".case-line-three-4", L".case-line-four-1-3",
      L".case-line-one-3", L".case-line-two-3"}},
    {L"color-setting-item-stock-name", keys::kStockNameColor, keys::kDefaultStockNameColor, CssPropertyName::Color,
     {L".case-line-one-1"}},
    {L"color-setting-item-total", keys::kTotalMoneyColor, keys::kDefaultTotalMoneyColor, CssPropertyName::Color,
     {L".case-line-five-1-2"}},
    {L"color-setting-item-time", keys::kTimeColor, keys::kDefaultTimeColor, CssPropertyName::Color,
     {L".case-line-one-2", L".case-line-two-2", L".case-line-three-2", L".case-line-four-2", L".case-line-five-2"}},
};

constexpr const wchar_t* kBigOrder = L".color-setting-big-hands";
constexpr const wchar_t* kSelectChange = L"/drop-down/event-select-change";
// Eight digits allow at most 99999999, which still fits a 32-bit signed integer.
constexpr std::size_t kBigOrderDigits = 8;

std::wstring WithHash(const wchar_t* id)
{
    return std::wstring(L"#") + id;
}

std::wstring WithPoint(const wchar_t* id)
{
    return std::wstring(L".") + id;
}

}  // namespace

ShowSetting::ShowSetting(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText)
    : HtmlCustomElement(tag, styleText, templateText, false)
{
}

ShowSetting::~ShowSetting() = default;

ObjectLocalPtr<dom::HtmlCustomElement> ShowSetting::CreateInstance(const std::wstring& tag)
{
    const std::wstring style = norvane::tessel::test::FormControls::StyleText(L"/client/custom-element/show-setting.css");
    return ObjectLocalPtr<ShowSetting>(
        new ShowSetting(tag, style, Utility::LoadTextFile(L"/client/custom-element/show-setting.html")));
}

ObjectLocalPtr<dom::Element> ShowSetting::CloneElement() const
{
    // Choices that were not saved stay behind: the clone is given only the tag and the texts, and
    // reads storage when it sets itself up.
    return ObjectLocalPtr<ShowSetting>(new ShowSetting(GetNodeName(), GetStyleString(), GetTemplateString()));
}

void ShowSetting::OnConnected()
{
    // Returning here on a later connection keeps edits that are not saved yet, as
    // ApplyStoredSetting would overwrite them.
    if (IsInitialized()) {
        return;
    }
    // The template comes first because the later steps look their elements up in it.
    InitTemplate();
    InitDropDown();
    InitEvent();
    ApplyStoredSetting();
}

void ShowSetting::OnCall(const std::wstring& uri, const std::wstring&, const Reply&)
{
    // The uri must match in full; any other call is ignored without a reply.
    if (uri == L"/restore-default/show-setting") {
        RestoreDefault();
    } else if (uri == L"/save/show-setting") {
        OnSave();
    }
}

void ShowSetting::InitTemplate()
{
    Query root = GetShadowRoot();
    root.Append(GetTemplate());
    root.Find(L".show-setting-frame-right-page").Hide();
    const std::wstring page = root.Find(L".show-setting-frame-left-label-select").Attr(L"page-select");
    if (!page.empty()) {
        // "page-select" holds the start of a selector, with its point or hash if it needs one:
        // ".font" would show the elements matching ".font-page".
        root.Find(page + L"-page").Show();
    }
}

void ShowSetting::InitDropDown()
{
    const Query root = GetShadowRoot();
    for (const DropDownRow& row : kDropDowns) {
        Query dropDown = root.Find(row.selector);
        dropDown.Attr(L"drop-list", norvane::tessel::test::BuildDropListJson(row.choices));
        const std::wstring stored = settings::Stored(row.key);
        // An empty setting shows the default without storing it; it reaches storage at the next
        // save.
        dropDown.Attr(L"select-id", stored.empty() ? row.defaultIndex : stored);
    }
}

void ShowSetting::InitEvent()
{
    const Query root = GetShadowRoot();
    root.Find(L".show-setting-checkbox").Click([this](EventHandle event) { OnCheckboxClick(event); });
    for (const ColorRow& row : kColors) {
        const std::wstring itemClass = WithPoint(row.itemId);
        // The handler keeps its own copy of itemClass, since the loop's variable is gone by the
        // time a click comes.
        root.Find(itemClass).Click([this, itemClass](EventHandle) { OnColorItemClick(itemClass); });
    }
    // Both drop-downs share one handler, which tells them apart by the event's current target.
    root.Find(kDropDowns[0].className).Custom(kSelectChange, [this](EventHandle event) { OnDropDownChange(event); });
    root.Find(kBigOrder).Input([this](EventHandle event) { OnBigOrderInput(event); });
    root.Find(kDropDowns[1].className).Custom(kSelectChange, [this](EventHandle event) { OnDropDownChange(event); });
}

void ShowSetting::OnCheckboxClick(const EventHandle& event)
{
    Query checkbox(event->GetCurrentTarget());
    // The class on the checkbox is its state; the inner mark is only shown or hidden to agree with
    // it.
    if (checkbox.HasClass(L"show-setting-checkbox-select")) {
        checkbox.RemoveClass(L"show-setting-checkbox-select");
        checkbox.Find(L".checkbox-select").Hide();
    } else {
        checkbox.AddClass(L"show-setting-checkbox-select");
        checkbox.Find(L".checkbox-select").Show();
    }
}

void ShowSetting::OnColorItemClick(const std::wstring& itemClass)
{
    // The id is copied into the reply below, so the colour reaches the item that was clicked even
    // if another one is clicked before the reply comes.
    const std::wstring id = GetShadowRoot().Find(itemClass).Attr(L"id");
    if (id.empty()) {
        return;
    }
    // The reply comes later as a task of its own: it finds the page only while the page lives.
    const std::weak_ptr<norvane::tessel::Object> page = GetObjectWeakPtr();
    NativeCall(L"/open-color-dialog", std::wstring(), [this, page, id](const std::wstring& colorText) {
        if (!page.expired()) {
            ApplyColor(id, colorText);
        }
    });
}

void ShowSetting::ApplyColor(const std::wstring& itemId, const std::wstring& colorText)
{
    // The colour is set twice: as the item's background for the eye, and as unchanged text in
    // "select-color", which SaveSetting reads. An item given only the background would be saved
    // with its earlier colour.
    GetShadowRoot()
        .Find(L"#" + itemId)
        .Css(CssPropertyName::BackgroundColor, Variant(Color(colorText)))
        .Attr(L"select-color", colorText);
    SetPreviewColor(itemId, colorText);
}

void ShowSetting::SetPreviewColor(const std::wstring& itemId, const std::wstring& colorText)
{
    const Query root = GetShadowRoot();
    for (const ColorRow& row : kColors) {
        // An id found in no row changes nothing. "color-setting-item-label" sets the text colour
        // of four preview elements, "color-setting-item-background-color" the background of one.
        if (itemId != row.itemId) {
            continue;
        }
        for (const wchar_t* preview : row.preview) {
            root.Find(preview).Css(row.property, Variant(Color(colorText)));
        }
    }
}

void ShowSetting::OnDropDownChange(const EventHandle& event)
{
    const std::shared_ptr<norvane::tessel::Json> param = norvane::tessel::Json::Parse(settings::ParamOf(event));
    // The choice stays on the drop-down until a save; if it is empty, SaveSetting stores the row's
    // default index instead.
    Query(event->GetCurrentTarget()).Attr(L"select-id", param->GetString(L"/select-id", L""));
}

void ShowSetting::OnBigOrderInput(const EventHandle& event)
{
    // The text is rebuilt from its ASCII digits, so signs, points and spaces drop out, and digits
    // after the eighth are cut: "12a3456789" becomes "12345678".
    std::wstring digits;
    for (const wchar_t c : GetShadowRoot().Find(kBigOrder).Val()) {
        if (c >= L'0' && c <= L'9' && digits.size() < kBigOrderDigits) {
            digits += c;
        }
    }
    Query(event->GetCurrentTarget()).Val(digits);
}

void ShowSetting::ApplyStoredSetting()
{
    // Going through ApplyColor gives each item a "select-color" at setup, so SaveSetting can store
    // all the rows, including those the user did not touch.
    for (const ColorRow& row : kColors) {
        const std::wstring stored = settings::Stored(row.key);
        ApplyColor(row.itemId, stored.empty() ? row.defaultColor : stored);
    }
    const std::wstring bigOrder = settings::Stored(keys::kLargeOrderNumber);
    GetShadowRoot().Find(kBigOrder).Val(bigOrder.empty() ? keys::kDefaultLargeOrderNumber : bigOrder);
}

// Only the controls and the preview change here; closing the dialog without a save leaves the
// stored settings as they were.
void ShowSetting::RestoreDefault()
{
    const Query root = GetShadowRoot();
    for (const DropDownRow& row : kDropDowns) {
        Query dropDown = root.Find(row.selector);
        dropDown.Attr(L"drop-list", norvane::tessel::test::BuildDropListJson(row.choices));
        dropDown.Attr(L"select-id", row.defaultIndex);
    }
    for (const ColorRow& row : kColors) {
        ApplyColor(row.itemId, row.defaultColor);
    }
    GetShadowRoot().Find(kBigOrder).Val(keys::kDefaultLargeOrderNumber);
}

void ShowSetting::SaveSetting()
{
    const Query root = GetShadowRoot();
    for (const DropDownRow& row : kDropDowns) {
        const std::wstring chosen = root.Find(row.selector).Attr(L"select-id");
        settings::Store(row.key, chosen.empty() ? row.defaultIndex : chosen);
    }
    for (const ColorRow& row : kColors) {
        settings::Store(row.key, root.Find(WithHash(row.itemId)).Attr(L"select-color"));
    }
    settings::Store(keys::kLargeOrderNumber, root.Find(kBigOrder).Val());
    // One flush after the last store covers all the keys, so a key added to this method must be
    // stored above it.
    settings::Flush();
}

void ShowSetting::OnSave()
{
    // Storage is written before the broadcast, which carries no values, so a listener that reads
    // the settings on hearing it finds the new ones.
    SaveSetting();
    norvane::tessel::dataservice::GetDataService()->BroadcastMessage(keys::kSettingChange, std::wstring());
    SendEvent(settings::kCloseDialog, std::wstring(), true);
    // The hint goes on the document and not into the dialog, which has just been asked to close.
    settings::ShowSavedHint(GetDocument(), L"显示设置保存成功！");
}
