/*
 * Runs the search box of the top bar. Text in the box is looked up in the backend's code table, an
 * empty box brings up the search history, and both end as rows of one drop-down that
 * ShowFuzzySearchResult rebuilds from scratch. The cells of the highlighted row are copied into
 * the selected* members, and Enter hands those members to SubscribeCode, while a double click
 * hands over the row's own texts. InitTemplate has to run before the drop-down is used, because it
 * takes the sample rows out of the template that later rows are cloned from.
 */
#include "varselex/bars/HeadMenu.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "tesselcore/dom/KeyboardEvent.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/WindowThreadContext.h"
#include "tesselcore/ui/Popup.h"
#include "varselex/bars/FormControls.h"
#include "varselex/shell/TimestampLog.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <exception>

namespace norvane::tessel::test {

namespace {

constexpr const wchar_t* kBackendUri = L"backend.market.dorn";
constexpr const wchar_t* kNoBackend = L"ptrDornMarketbackEnd is empty!";
constexpr const wchar_t* kItemClass = L".quick-macro-dropdown-multiple-options-account-item";
constexpr const wchar_t* kItemSelectClass = L"quick-macro-search-frame-content-history-item-select";
constexpr float kItemHeight = 26;
constexpr const wchar_t* kNoResult = L"暂无搜索结果";

// Asks the data service anew at each call, whereas marketBackend_ keeps what the latest
// construction found. The result can be null, so callers test it.
std::shared_ptr<dataservice::MarketBackend> ServiceBackend()
{
    return dataservice::GetDataService()->GetMarketBackend(kBackendUri, std::wstring());
}

std::wstring LocalItem(const wchar_t* key)
{
    return dataservice::GetDataService()->GetLocalStorageItem(key);
}

// The history length that "ShowHistory_Subscribe_Num" stands for: 0, empty and anything that is not a
// non-negative decimal number give 5, 1 gives 10, 2 gives 20, any other number is itself the length.
std::size_t HistoryLength(const std::wstring& setting)
{
    long value = 0;
    if (!setting.empty() && std::all_of(setting.begin(), setting.end(), [](wchar_t c) { return std::iswdigit(c); })) {
        value = std::wcstol(setting.c_str(), nullptr, 10);
        // Caps the length at a million; ShowFuzzySearchResult then lowers it to the entries that
        // exist, so a setting of "7" with 3 entries shows 3.
        value = std::min(value, 1000000L);
    }
    switch (value) {
    case 0:
        return 5;
    case 1:
        return 10;
    case 2:
        return 20;
    default:
        return static_cast<std::size_t>(value);
    }
}

}  // namespace

std::weak_ptr<dataservice::MarketBackend> HeadMenu::marketBackend_;

HeadMenu::HeadMenu(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText)
    : HtmlCustomElement(tag, styleText, templateText, false)
{
    const std::shared_ptr<dataservice::MarketBackend> backend = ServiceBackend();
    // The weak pointer does not keep the backend alive. After a null lookup it is empty, its
    // lock() gives null, and the element is still built.
    marketBackend_ = backend;
    if (backend == nullptr) {
        TESSEL_LOG(Error) << kNoBackend;
    }
}

HeadMenu::~HeadMenu() = default;

ObjectLocalPtr<dom::HtmlCustomElement> HeadMenu::CreateInstance(const std::wstring& tag)
{
    const std::wstring style = FormControls::StyleText(L"/client/custom-element/head-menu.css");
    return ObjectLocalPtr<HeadMenu>(new HeadMenu(tag, style, Utility::LoadTextFile(L"/client/custom-element/head-menu.html")));
}

// The copy reuses the sheet and template texts already held, so no file is read again. Its rows,
// keys and selection are not copied.
ObjectLocalPtr<dom::Element> HeadMenu::CloneElement() const
{
    return ObjectLocalPtr<HeadMenu>(new HeadMenu(GetNodeName(), GetStyleString(), GetTemplateString()));
}

void HeadMenu::OnConnected()
{
    // The template goes into the shadow root before Initialize, whose lookups search that root.
    // The handlers below are set on each connection, not just the first.
    if (!IsInitialized()) {
        GetShadowRoot().Append(GetTemplate());
        Initialize();
    }
    dataservice::GetDataService()->SetBroadcastEventHandler(
        GetUuid(), WindowThreadContext<HeadMenu>::Wrap<void(const std::wstring&, const std::wstring&)>(
                       this, [this](const std::wstring& uri, const std::wstring& parameter) { OnBroadcast(uri, parameter); }));
    if (const std::shared_ptr<dataservice::MarketBackend> backend = ServiceBackend()) {
        backend->SetConnectEventHandler(
            GetUuid(), WindowThreadContext<HeadMenu>::Wrap<void(std::shared_ptr<dataservice::ConnectResponseInfo>&)>(
                           this, [this](std::shared_ptr<dataservice::ConnectResponseInfo>& event) { OnCodeTableLoaded(event); }));
    }
}

// InitTemplate comes first: RestoreSubscriptions clones rowTemplate_, appends to subscriptionList_
// and empties searchInput_, and all three are set there.
void HeadMenu::Initialize()
{
    InitTemplate();
    ShowSnapshotGearTitle();
    // The timestamp log stays the stream the shell opened at start-up; the incomplete-selection lines
    // reach it through TimestampLog.
    RestoreSubscriptions();
}

void HeadMenu::InitTemplate()
{
    const Query root = GetShadowRoot();
    searchInput_ = root.Find(L".quick-macro-content-center-input");
    // The pieces are detached from the outside in, so each is looked up in the part that held it.
    // Once they are out, the drop-down and its list can be emptied without losing the sample row
    // or the clear button.
    dropDown_ = root.Find(L".quick-macro-dropdown").Detach();
    optionsList_ = dropDown_.Find(L".code-options").Detach();
    itemTemplate_ = optionsList_.Find(L".code-item").Detach();
    clearHistoryButton_ = dropDown_.Find(L".clear-button").Detach();
    // Detaching the sample keeps ListRows, which searches the shadow root, from finding it among
    // the subscribed rows.
    rowTemplate_ = root.Find(L".top-right-list-row").Detach();
    subscriptionList_ = root.Find(L".top-right-list");
    root.Find(L".setting-confirm-dialog").Detach().Hide();

    rowTemplate_.Click([this](EventHandle event) { OnListRowClick(event); });
    searchInput_.MouseDown([this](EventHandle event) { OnSearchMouseDown(event); });
    searchInput_.Input([this](EventHandle event) { OnSearchInput(event); });
    // The drop-down's own clear button was detached above, so this lookup reaches just what is
    // left in the root. The two buttons have different handlers: this one empties a stored item,
    // the other goes through the backend.
    root.Find(L".clear-button").Click([this](EventHandle event) { OnClearStoredHistoryClick(event); });
    searchInput_.KeyDown([this](EventHandle event) { OnSearchEnter(event); });
    itemTemplate_.Click([this](EventHandle event) { OnResultClick(event); });
    itemTemplate_.DblClick([this](EventHandle event) { OnResultDblClick(event); });
    clearHistoryButton_.Click([this](EventHandle event) { OnClearHistoryClick(event); });
    searchInput_.KeyDown([this](EventHandle event) { OnSearchListKey(event); }, false, GetUuid());
    searchInput_.DblClick([this](EventHandle) { searchInput_.Select(); });
}

// Can be called when nothing is open: the popup is closed just when the drop-down has a parent,
// and detaching follows in either case.
void HeadMenu::CloseDropDown()
{
    if (dropDown_.Parent()) {
        ui::Popup(dropDown_).Close(true);
    }
    dropDown_.Detach();
}

// The old content is removed and the popup closed before any lookup, so each early return (no
// backend, no history, history switched off) leaves the drop-down closed and without old rows.
void HeadMenu::ShowFuzzySearchResult(bool skipHistory)
{
    optionsList_.Empty();
    dropDown_.Empty();
    CloseDropDown();
    lastSearchText_ = searchInput_.Val();
    const std::size_t historyLength = HistoryLength(LocalItem(L"ShowHistory_Subscribe_Num"));

    bool anyRow = false;
    if (!lastSearchText_.empty()) {
        const std::shared_ptr<dataservice::MarketBackend> backend = ServiceBackend();
        if (backend == nullptr) {
            TESSEL_LOG(Error) << kNoBackend;
            return;
        }
        const std::vector<dataservice::CodeTableItem> found =
            backend->SearchCodeTable(Utility::ConvertString(lastSearchText_), 10, std::string(),
                                     dataservice::MarketBackend::kOneFrame);
        for (const dataservice::CodeTableItem& item : found) {
            AppendItem(item);
        }
        // The "no result" row carries its text in the code cell, where OnCodeTableLoaded looks for
        // it. It does not count for anyRow, so it is not highlighted and OnSearchInput clears the
        // stored selection instead of taking this row.
        if (found.empty()) {
            Query none = itemTemplate_.Clone(true, true, true);
            none.Children().Eq(0).Text(kNoResult);
            none.Children().Eq(3).Hide();
            optionsList_.Append(none);
        }
        anyRow = !found.empty();
        // The list is as high as its rows, and at least one row high for the "no result" text: 3
        // matches give 78, none gives 26.
        optionsList_.Height(kItemHeight * static_cast<float>(std::max<std::size_t>(found.size(), 1)));
        dropDown_.Append(optionsList_);
    } else {
        const std::shared_ptr<dataservice::MarketBackend> backend = marketBackend_.lock();
        if (backend == nullptr) {
            TESSEL_LOG(Error) << kNoBackend;
            return;
        }
        const std::vector<dataservice::CodeTableItem> history = backend->GetSearchHistory();
        if (history.empty() || LocalItem(L"DisplaySet_History_Subscrible_Records") == L"0") {
            return;
        }
        // The history holds its newest entry last, so it is read backwards. With 12 entries and a
        // length of 5, the rows show entries 11, 10, 9, 8 and 7.
        const std::size_t shown = std::min(historyLength, history.size());
        if (!skipHistory) {
            for (std::size_t n = 0; n < shown; ++n) {
                AppendItem(history[history.size() - 1 - n]);
            }
            anyRow = shown > 0;
        }
        optionsList_.Height(kItemHeight * static_cast<float>(shown));
        dropDown_.Append(optionsList_);
        dropDown_.Append(clearHistoryButton_.Clone(true, true, true));
    }

    const tessel::Offset box = searchInput_.Offset();
    const tessel::Offset at{box.x + 1, box.y + 27};
    dropDown_.Offset(at);
    Query owner = GetShadowRoot();
    ui::Popup popup(dropDown_);
    popup.Build(GetDocument(), owner, true).SetOffset(at).Open([](EventHandle) {});
    if (anyRow) {
        ItemRows().Eq(0).AddClass(kItemSelectClass);
    }
}

// The cell order is a contract with StoreSelection: code, name, market sign, registration. The
// last cell is hidden and exists to carry the flag as text until the row is chosen. A market other
// than "SZ" is shown as Shanghai.
void HeadMenu::AppendItem(const dataservice::CodeTableItem& item)
{
    Query row = itemTemplate_.Clone(true, true, true);
    const Query cells = row.Children();
    cells.Eq(0).Text(Utility::ConvertString(std::string(item.code)));
    cells.Eq(1).Text(Utility::ConvertStringWidthEncoding(std::string(item.name), L"GBK"));
    cells.Eq(2).Text(std::string_view(item.market) == "SZ" ? L"深" : L"沪");
    cells.Eq(3).Text(item.isReg ? L"true" : L"false").Hide();
    optionsList_.Append(row);
}

Query HeadMenu::ItemRows() const
{
    return optionsList_.Find(kItemClass);
}

// The highlight class on the row is the record of what is selected. With no highlighted row the
// result is an empty Query, which callers test as false.
Query HeadMenu::SelectedItem() const
{
    const Query rows = ItemRows();
    for (int n = 0; n < rows.GetLength(); ++n) {
        if (rows.Eq(n).HasClass(kItemSelectClass)) {
            return rows.Eq(n);
        }
    }
    return Query();
}

void HeadMenu::SelectItem(Query row)
{
    ItemRows().RemoveClass(kItemSelectClass);
    row.AddClass(kItemSelectClass);
}

void HeadMenu::StoreSelection(const Query& row)
{
    const Query cells = row.Children();
    selectedCode_ = cells.Eq(0).Text();
    selectedName_ = cells.Eq(1).Text();
    selectedMarket_ = cells.Eq(2).Text();
    selectedRegistration_ = cells.Eq(3).Text();
}

// Setting searchOpened_ lets a following Enter on the still empty box subscribe the newest history
// entry. The highlighted first row is not stored here; an arrow key stores a row and puts its code
// into the box.
void HeadMenu::OnSearchMouseDown(const EventHandle&)
{
    searchOpened_ = true;
    searchInput_.Val(std::wstring());
    ShowFuzzySearchResult(false);
    if (!SelectedItem()) {
        ItemRows().Eq(0).AddClass(kItemSelectClass);
    }
}

// The first match is highlighted by the rebuild and stored here, so typing part of a code and
// pressing Enter subscribes the first match. Without a match all four members are cleared, which
// keeps Enter from using the previous selection.
void HeadMenu::OnSearchInput(const EventHandle&)
{
    searchOpened_ = true;
    ShowFuzzySearchResult(false);
    if (const Query selected = SelectedItem()) {
        StoreSelection(selected);
    } else {
        selectedCode_.clear();
        selectedName_.clear();
        selectedMarket_.clear();
        selectedRegistration_.clear();
    }
}

void HeadMenu::OnCodeTableLoaded(const std::shared_ptr<dataservice::ConnectResponseInfo>& event)
{
    // Searches again just when the drop-down is open, the box has text and the first row is the
    // "no result" one, so a list with matches keeps the user's highlight.
    if (event == nullptr || !dataservice::MarketBackend::EndsCodeTableLoad(*event) || !dropDown_.Parent() ||
        searchInput_.Val().empty() || ItemRows().Eq(0).Children().Eq(0).Text() != kNoResult) {
        return;
    }
    OnSearchInput(EventHandle());
}

void HeadMenu::OnResultClick(const EventHandle& event)
{
    const Query row(event->GetCurrentTarget());
    SelectItem(row);
    StoreSelection(row);
    searchInput_.Val(selectedCode_).Focus();
}

// Takes the highlighted row rather than the event's target; the single-click handler on the same
// rows sets that highlight. The texts are read before the drop-down is closed.
void HeadMenu::OnResultDblClick(const EventHandle&)
{
    const Query row = SelectedItem();
    const std::wstring code = row.Find(L".quick-macro-frame-content-history-security-code").Text();
    const std::wstring name = row.Find(L".quick-macro-frame-content-history-security-name").Text();
    std::wstring market = row.Find(L".quick-macro-frame-content-history-security-market").Text();
    const std::wstring registration = row.Find(L".isreg").Text();
    if (code.empty() || name.empty() || market.empty()) {
        Hint(L"获取证券代码信息失败！");
        return;
    }
    market = market == L"深" ? L"SZ" : L"SH";
    CloseDropDown();
    searchInput_.Val(std::wstring());
    SubscribeCode(code, name, market, registration == L"true");
}

// Shares the box's key-down event with OnSearchEnter, and the two act on different keys: Escape,
// 38 (up) and 40 (down) here, 13 there. At either end of the list there is no neighbour and the
// selection stays.
void HeadMenu::OnSearchListKey(const EventHandle& event)
{
    event->StopPropagation();
    const std::wstring key = FormControls::KeyCode(event);
    if (key == FormControls::kEscape) {
        CloseDropDown();
        return;
    }
    const bool up = key == L"38";
    if (!up && key != L"40") {
        return;
    }
    const Query selected = SelectedItem();
    if (!selected) {
        const Query first = ItemRows().Eq(0);
        if (first) {
            SelectItem(first);
            StoreSelection(first);
        }
        return;
    }
    const Query next = up ? selected.Prev(kItemClass) : selected.Next(kItemClass);
    if (!next) {
        return;
    }
    SelectItem(next);
    const tessel::Offset position = next.Position();
    if (up) {
        // Scrolls just as far as needed to show the row. Going down to a 26 high row at y 130
        // gives a bottom of 155; in a list 130 high and not yet scrolled, 130 is less than 155, so
        // it scrolls to 25.
        if (optionsList_.ScrollTop() > position.y - 1) {
            optionsList_.ScrollTop(position.y - 1);
        }
    } else {
        const float bottom = position.y + next.Height() - 1;
        if (optionsList_.ContentHeight() < bottom - optionsList_.ScrollTop()) {
            optionsList_.ScrollTop(bottom - optionsList_.ContentHeight());
        }
    }
    StoreSelection(next);
    // The box now holds the code, so Enter takes the path for a non-empty text and uses the
    // selection stored on the line before.
    searchInput_.Val(selectedCode_);
}

void HeadMenu::OnSearchEnter(const EventHandle& event)
{
    if (FormControls::KeyCode(event) != L"13") {
        return;
    }
    CloseDropDown();
    const std::wstring text = searchInput_.Val();
    // An empty box counts just after a mouse press or input has set searchOpened_. The flag is
    // reset below, so a second Enter on the empty box does nothing.
    if (!searchOpened_ && text.empty()) {
        return;
    }
    searchOpened_ = false;
    const std::shared_ptr<dataservice::MarketBackend> backend = ServiceBackend();
    if (backend == nullptr) {
        TESSEL_LOG(Error) << kNoBackend;
        return;
    }
    searchInput_.Val(std::wstring());
    if (!text.empty()) {
        // What gets subscribed is the stored selection, so one missing part stops the request. The
        // box has been emptied by then, and the text survives in the local copy.
        if (selectedCode_.empty() || selectedName_.empty() || selectedMarket_.empty() || selectedRegistration_.empty()) {
            TimestampLog::Instance().WriteLine("选择订阅的证券代码信息不完整" + Utility::ConvertString(selectedCode_));
            return;
        }
        const std::wstring market = selectedMarket_ == L"深" ? L"SZ" : selectedMarket_ == L"沪" ? L"SH" : L"";
        SubscribeCode(selectedCode_, selectedName_, market, selectedRegistration_ == L"true");
        // SubscribeCode received these members by reference, so they are cleared after it returns.
        // An empty code or market is enough for the check above to reject the old selection.
        selectedCode_.clear();
        selectedMarket_.clear();
        searchInput_.Val(std::wstring());
        return;
    }
    const std::vector<dataservice::CodeTableItem> history = backend->GetSearchHistory();
    if (history.empty()) {
        return;
    }
    // The history's last entry is its newest. It comes straight from the backend, so its market is
    // passed on as stored, without the sign conversion the row texts need.
    const dataservice::CodeTableItem& newest = history.back();
    const std::wstring code = Utility::ConvertString(std::string(newest.code));
    if (!code.empty()) {
        SubscribeCode(code, Utility::ConvertStringWidthEncoding(std::string(newest.name), L"GBK"),
                      Utility::ConvertString(std::string(newest.market)), newest.isReg);
    }
}

void HeadMenu::OnClearHistoryClick(const EventHandle&)
{
    if (const std::shared_ptr<dataservice::MarketBackend> backend = marketBackend_.lock()) {
        backend->AddSearchHistory(std::wstring(), std::wstring(), std::wstring(), false, true);
    } else {
        TESSEL_LOG(Error) << kNoBackend;
    }
    // The rebuild drops the old rows but may open the popup again, for example when the box holds
    // text, so closing comes last.
    ShowFuzzySearchResult(true);
    CloseDropDown();
}

void HeadMenu::OnClearStoredHistoryClick(const EventHandle&)
{
    const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
    service->SetLocalStorageItem(L"QuickMacroSearchHistory", std::wstring());
    // A local storage that cannot be written keeps the emptied item in memory until the next flush.
    try {
        // The guard lives until the end of the try block, so it covers the flush and is released
        // even when the flush throws. The item was emptied before, outside the try block.
        const FileEncrypter guard("local-storage");
        service->FlushLocalStorage();
    } catch (const std::exception& error) {
        TESSEL_LOG(Error) << L"local storage not flushed: " << Utility::ConvertString(std::string(error.what()));
    }
}

}  // namespace norvane::tessel::test
