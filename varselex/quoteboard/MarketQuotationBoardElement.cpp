/*
 * Builds and runs one quote board: it fills a shadow tree from a template, styles it from stored
 * settings and subscribes the instrument named by its attributes. The first connection runs
 * Initialize, which finds the parts, wires the events, reads the settings and blanks the quote, in
 * that order, since later steps use the parts found first. After that, attribute changes drive the
 * board: a new code drops the old subscription, replaces the code members and subscribes again.
 * The trade rows on screen and m_stepTradeItems describe the same trades, so they are cleared and
 * trimmed together. Layout steps may also reach other boards in the document.
 */
#include "varselex/quoteboard/MarketQuotationBoardElement.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "tesselcore/dom/Length.h"
#include "tesselcore/runtime/Color.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/WindowThreadContext.h"
#include "varselex/quoteboard/BoardText.h"
#include "varselex/quoteboard/SettingKeys.h"

#include <exception>
#include <iterator>
#include <mutex>
#include <optional>

namespace norvane::tessel::test {

namespace keys = quoteboard;
using boardtext::Item;
using boardtext::ItemOr;

namespace {

using cssom::CssPropertyName;

// The backend that the boards' code-entry search uses; every board construction stores it again. It is
// held weakly: the data service keeps the backend until its shut-down, and a strong hold here would
// release it during static destruction, after the vendor libraries it calls have gone.
std::mutex g_backendMutex;
std::weak_ptr<dataservice::MarketBackend> g_marketBackend;

// Marks a top button as switched on; the layout code adds or removes it along with showing or
// hiding the pane that the button stands for.
constexpr const wchar_t* kSelected = L"market-quotation-panel-opt-selected";

Variant Px(double pixels)
{
    return Variant(cssom::Length(static_cast<float>(pixels), cssom::Unit::Pixels));
}

// A CSS length written as the settings write them ("480.000000", "58%").
Variant LengthOf(const std::wstring& text)
{
    return Variant(cssom::Length(text));
}

// The snapshot period of an index item "0" to "7"; none for any other text.
std::optional<std::int32_t> PeriodOf(const std::wstring& index)
{
    const std::optional<std::int32_t> parsed = boardtext::ParseDecimal(index);
    // The length test refuses a text such as "07", whose number would be in range. The emptiness
    // test must come before the value is read, and the upper bound follows the size of the table.
    if (index.size() != 1 || !parsed || *parsed < 0 || *parsed >= static_cast<std::int32_t>(std::size(keys::kRefreshPeriods))) {
        return std::nullopt;
    }
    return keys::kRefreshPeriods[*parsed];
}

}  // namespace

MarketQuotationBoardElement::MarketQuotationBoardElement(const std::wstring& tag, const std::wstring& styleText,
                                                         const std::wstring& templateText)
    : HtmlCustomElement(tag, styleText, templateText, false)
{
    // The lookup happens before the mutex is taken, so the lock covers just the assignment. The
    // lock is declared later and so is released first, and this strong pointer is dropped outside
    // it.
    std::shared_ptr<dataservice::MarketBackend> backend =
        dataservice::GetDataService()->GetMarketBackend(keys::kMarketBackend, L"");
    // A missing backend is logged and construction goes on. The null is stored as well, so
    // SharedMarketBackend then returns null.
    if (backend == nullptr) {
        TESSEL_LOG(Error) << L"ptrDornMarketbackEnd is empty!";
    }
    const std::lock_guard lock(g_backendMutex);
    g_marketBackend = std::move(backend);
}

MarketQuotationBoardElement::~MarketQuotationBoardElement() = default;

ObjectLocalPtr<dom::Element> MarketQuotationBoardElement::CloneElement() const
{
    // Hands over just the three constructor texts. The code, the settings read so far and the
    // trade items of this board are not passed to the new one.
    return ObjectLocalPtr<MarketQuotationBoardElement>(
        new MarketQuotationBoardElement(GetNodeName(), GetStyleString(), GetTemplateString()));
}

std::shared_ptr<dataservice::MarketBackend> MarketQuotationBoardElement::SharedMarketBackend()
{
    const std::lock_guard lock(g_backendMutex);
    // Gives null if no backend was stored or the stored one has gone, so callers must test the
    // result. While they hold it, the backend stays alive.
    return g_marketBackend.lock();
}

void MarketQuotationBoardElement::OnConnected()
{
    // The tree, events and settings are set up while the element is not yet initialized; a later
    // connection skips this block and goes straight to the code-table call below.
    if (!IsInitialized()) {
        Initialize();
        InputWidgetInitTemplate();
        PushData();
    }
    InputWidgetListenForCodeTable();
}

void MarketQuotationBoardElement::Initialize()
{
    // InitTemplate must come first because the steps after it work on the parts it stores.
    // MigrateRefreshSetting must precede ReadGeneralSetting, which reads the refresh keys that it
    // fills.
    InitTemplate();
    InitEvents();
    MigrateRefreshSetting();
    ReadGeneralSetting();
    ApplyDisplaySetting();
    ClearQuote();
    // A storage that cannot be written now is written by the next flush; the board goes on.
    try {
        // The guard lives for the whole try block, so it is still held while the storage is
        // flushed and is released even if the flush throws.
        const FileEncrypter guard("local-storage");
        dataservice::GetDataService()->FlushLocalStorage();
    } catch (const std::exception& failure) {
        TESSEL_LOG(Error) << L"local storage not flushed: " << Utility::ConvertString(std::string(failure.what()));
    }
    using Context = WindowThreadContext<MarketQuotationBoardElement>;
    // Registered under this element's uuid, the same key that OnDisconnected passes when it
    // removes its group.
    dataservice::GetDataService()->SetBroadcastEventHandler(
        GetUuid(), Context::Wrap<void(const std::wstring&, const std::wstring&)>(
                       this, [this](const std::wstring& uri, const std::wstring& param) { OnBroadcast(uri, param); }));
}

void MarketQuotationBoardElement::InitTemplate()
{
    Query root = GetShadowRoot();
    // The template is added only to an empty shadow root, so content that is already there is not
    // doubled.
    if (root.Children().GetLength() == 0) {
        root.Append(GetTemplate());
    }
    // The first list row is taken out of the tree and kept in the member, so it does not stand in
    // the list as if it were a trade.
    m_rowTemplate = Part(L".market-quotation-panel-content-right-list-row").Eq(0).Detach();
    m_positionOptions = Part(L".market-quotation-panel-selected-position-options");
    m_positionButton = Part(L"#position");
    m_tradeButton = Part(L"#trade");
    m_queueButton = Part(L"#queue");
    m_bondsButton = Part(L"#bonds");
    m_helpButton = Part(L"#help");
    m_filterCheckbox = Part(L".market-quotation-panel-content-right-filter-checkbox");
    m_leftQueueHead = Part(L".market-quotation-panel-bottom-left-top");
    m_rightQueueHead = Part(L".market-quotation-panel-bottom-right-top");
    m_leftQueueCells = Part(L".market-quotation-panel-bottom-left-queue").Children();
    m_rightQueueCells = Part(L".market-quotation-panel-bottom-right-queue").Children();
    m_tradePane = Part(L".market-quotation-panel-content-right");
    m_filterInput = Part(L".market-quotation-panel-content-right-input");
    m_tradeList = Part(L".market-quotation-panel-content-right-list");
    m_contentPane = Part(L".market-quotation-panel-content");

    // Both buttons start as selected; ApplyDisplaySetting, later in Initialize, takes the mark off
    // the queue button and sets the trade button by the stored setting.
    m_tradeButton.AddClass(kSelected);
    m_queueButton.AddClass(kSelected);
    m_helpButton.AddClass(L"market-quotation-panel-top-right");
    m_filterInput.Width(1);
    // The content pane takes the full height when the queue pane is hidden and 70% when both are
    // shown. The flag and the two styles must agree, as TrimStepTradeList works from the flag
    // alone.
    if (m_queuePaneHidden) {
        Part(L".market-quotation-panel-bottom").Hide();
        m_contentPane.Css(CssPropertyName::Height, LengthOf(L"100%"));
    } else {
        Part(L".market-quotation-panel-bottom").Show();
        m_contentPane.Css(CssPropertyName::Height, LengthOf(L"70%"));
    }
    Part(L".market-quotation-panel-content-left-top").Children().Eq(2).Text(L"注");
    FindSnapshotView();
}

void MarketQuotationBoardElement::FindSnapshotView()
{
    // The values are matched to the members by position, so their order must follow the
    // declaration of SnapshotView. The template has to be in the tree by now, or these lookups
    // have nothing to find.
    m_snapshotView = SnapshotView{
        Left(L".market-quotation-panel-content-time-label"),
        Left(L".avgsellvalue"),
        Left(L".totalsellvalue"),
        Left(L".avgbuyvalue"),
        Left(L".totalbuyvalue"),
        Left(L".market-quotation-panel-content-left-pankou-sell").Children(),
        Left(L".market-quotation-panel-content-left-pankou-buy").Children(),
        Left(L"#newest-data").Children(),
        Left(L"#positive-stock-money-volume").Children(),
        Left(L"#limit-price").Children(),
        Left(L"#max-min-price").Children(),
        Left(L"#open-close-price").Children(),
        Left(L"#positive-stock-premium-rate").Children(),
    };
}

void MarketQuotationBoardElement::InitEvents()
{
    // The handlers capture this element by raw pointer, so they must not run after it is
    // destroyed.
    m_positionButton.Click([this](EventHandle event) { OnPositionClick(event); });
    m_tradeButton.Click([this](EventHandle event) { OnTradeClick(event); });
    m_queueButton.Click([this](EventHandle event) { OnQueueClick(event); });
    m_bondsButton.Click([this](EventHandle event) { OnBondsClick(event); });
    // The help button does two things per click, in this order: its own action, then the
    // announcement about focused boards.
    m_helpButton.Click([this](EventHandle event) {
        OnHelpBtnClick(event);
        AnnounceFocusedBoards(event);
    });
    m_contentPane.MouseDown([this](EventHandle event) { OnContentMouseDown(event); });
    Part(L".market-quotation-panel-selected-position-item").Click([this](EventHandle event) { OnPositionItemClick(event); });
    m_filterCheckbox.Click([this](EventHandle event) { OnFilterCheckboxClick(event); });
    m_filterInput.Custom([this](EventHandle event) { OnFilterInputChange(event); }, false, GetUuid());
    m_filterInput.Attr(L"data-type", L"int");
}

void MarketQuotationBoardElement::OnDisconnected()
{
    // Undoes the registrations made under this uuid, first with the data service and then with the
    // backend, before the current subscription is ended. The backend is asked for again here and
    // may be null, in which case its part is skipped.
    dataservice::GetDataService()->RemoveGroup(GetUuid());
    if (const std::shared_ptr<dataservice::MarketBackend> backend =
            dataservice::GetDataService()->GetMarketBackend(keys::kMarketBackend, L"")) {
        backend->RemoveEventHandlers(GetUuid());
    }
    UnsubscribeCurrent();
    m_stepTradeItems.clear();
}

void MarketQuotationBoardElement::OnAttributeChanged(const std::set<std::wstring>& names)
{
    // The branches exclude each other. A change that includes param-key is handled here alone, and
    // this branch reads param-market itself, so the code and the market are taken together.
    if (names.count(L"param-key") != 0) {
        // The old subscription is ended while m_marketText and m_codeText still name the old
        // instrument; once they are overwritten below, it could no longer be named. On the first
        // key there is no old code and nothing to clear.
        if (!m_codeText.empty()) {
            UnsubscribeCode(m_marketText, m_codeText);
            m_tradeList.Empty();
            Part(L".market-quotation-panel-bottom-queue-number").Text(L"");
            m_stepTradeItems.clear();
        }
        const std::wstring key = GetAttribute(L"param-key");
        m_marketText = GetAttribute(L"param-market");
        m_subscribedMarket = m_displayMarket = Utility::ConvertString(m_marketText);
        // Only the first six characters of the key count as the code. It is kept both as wide text
        // and as narrow text, and the two forms must be set together.
        m_codeText = boardtext::FirstSix(key);
        m_subscribedCode = m_displayCode = boardtext::FirstSix(Utility::ConvertString(key));
        OnCodeChanged();
    } else if (names.count(L"focus-symbol") != 0) {
        // Only the exact text "false" takes the focus away; another value, even an empty one,
        // gives it.
        if (GetAttribute(L"focus-symbol") == L"false") {
            Part(L"#selected-symbol").RemoveClass(L"selected-symbol-selected");
            Part(L".market-quotation-panel-frame").RemoveClass(L"market-quotation-panel-frame-border");
        } else {
            Part(L"#selected-symbol").AddClass(L"selected-symbol-selected");
            Part(L".market-quotation-panel-frame").AddClass(L"market-quotation-panel-frame-border");
            if (const ObjectLocalPtr<dom::Document> document = GetDocument()) {
                // The mark is first cleared on the boards of the document and then set on this
                // one. In the opposite order, this board's own mark could be wiped as well.
                Query(document, L".market-quotation-board-add").RemoveClass(L"market-quotation-board-add-selected");
                Query(document, L"market-quotation-board").Attr(L"is-focus", L"false");
            }
            SetAttribute(L"is-focus", L"true");
        }
    } else if (names.count(L"param-market") != 0) {
        m_subscribedMarket = Utility::ConvertString(GetAttribute(L"param-market"));
    } else if (names.count(L"param-name") != 0) {
        m_stockName = GetAttribute(L"param-name");
    } else if (names.count(L"param-remarks") != 0) {
        m_remarks = GetAttribute(L"param-remarks");
        const Query mark = Part(L".market-quotation-panel-content-stock-name-remarks");
        // Just the exact text "true" shows the mark; other values hide it.
        if (m_remarks == L"true") {
            Query(mark).Show();
        } else {
            Query(mark).Hide();
        }
    } else if (names.count(L"param-avgbid") != 0) {
        Query lines = Part(L".market-quotation-panel-content-left-sale").Add(Part(L".market-quotation-panel-content-left-buy"));
        // ApplyAvgBidSetting writes this attribute from the stored setting. Here "false" hides
        // both the sale and the buy line, and other values show them.
        if (GetAttribute(L"param-avgbid") == L"false") {
            lines.Hide();
        } else {
            lines.Show();
        }
    }
}

void MarketQuotationBoardElement::OnCodeChanged()
{
    // With an empty key the method stops before it writes labels or subscribes.
    if (boardtext::FirstSix(GetAttribute(L"param-key")).empty()) {
        return;
    }
    const Query top = Part(L".market-quotation-panel-content-left-top").Children();
    // Market and code are joined without a separator: "SH" and "600000" give "SH600000".
    Query(top.Eq(0)).Text(boardtext::Widen(m_subscribedMarket) + Utility::ConvertString(boardtext::FirstSix(m_subscribedCode)));
    Query(top.Eq(1)).Text(m_stockName);
    if (IsDornQuoteSite()) {
        SubscribeDornQuatation();
    }
}

void MarketQuotationBoardElement::MigrateRefreshSetting()
{
    const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
    const std::wstring old = service->GetLocalStorageItem(keys::kRefreshOld);
    for (const wchar_t* key : {keys::kRefreshSH, keys::kRefreshSZ}) {
        // Only empty keys are filled, so a choice already stored for one market survives. With an
        // old value of "3", an empty SH key and "1" for SZ, SH becomes "3" and SZ stays "1".
        // Without an old value, the empty key gets "0".
        if (service->GetLocalStorageItem(key).empty()) {
            service->SetLocalStorageItem(key, old.empty() ? L"0" : old);
        }
    }
    if (service->GetLocalStorageItem(keys::kRefreshStepTrade).empty()) {
        service->SetLocalStorageItem(keys::kRefreshStepTrade, keys::kDefaultRefreshStepTrade);
    }
}

void MarketQuotationBoardElement::ReadGeneralSetting()
{
    Post([this] { ApplyAvgBidSetting(); }, false);
    m_quoteSite = ItemOr(keys::kQuoteSite, keys::kDornQuoteSite);

    const std::wstring wordType = ItemOr(keys::kWordType, keys::kDefaultWordType);
    // The setting holds either a one-digit index into kFontFamilies or a family name. A digit
    // inside the table picks its entry; a longer text, or a digit past the end, is used as the
    // name itself.
    const std::optional<std::int32_t> familyIndex = wordType.size() == 1 ? boardtext::ParseDecimal(wordType) : std::nullopt;
    const bool listed = familyIndex && *familyIndex >= 0 && *familyIndex < static_cast<std::int32_t>(std::size(keys::kFontFamilies));
    SetFontFamily(listed ? std::wstring(keys::kFontFamilies[*familyIndex]) : wordType);
    ApplyColors();

    const std::int64_t s = boardtext::FontScale();
    SetFontSize(static_cast<int>(s), static_cast<int>(s));

    m_largeOrderNumber = ItemOr(keys::kLargeOrderNumber, keys::kDefaultLargeOrderNumber);
    // The limit is on the number of characters, not on the value: "999999" has six and is kept,
    // "1000000" has seven and is replaced by the cap.
    if (m_largeOrderNumber.size() > 6) {
        m_largeOrderNumber = keys::kLargeOrderCap;
    }
    m_bigBuyColor = ItemOr(keys::kBigBuyColor, keys::kDefaultBigBuyColor);
    m_bigSellColor = ItemOr(keys::kBigSellColor, keys::kDefaultBigSellColor);
    const std::wstring quantity = ItemOr(keys::kEntrustedQuantity, keys::kDefaultEntrustedQuantity);
    // The setting is a choice, not an amount: "0" means a depth of 20 and "1" means 50. Other
    // values leave the depth text as it was.
    if (quantity == L"0") {
        m_queueDepthText = L"20";
    } else if (quantity == L"1") {
        m_queueDepthText = L"50";
    }
    const std::wstring depth = L"前" + m_queueDepthText + L"笔";
    Query(m_leftQueueHead.Children().Eq(3)).Text(depth);
    Query(m_rightQueueHead.Children().Eq(3)).Text(depth);

    // A text that is no valid index gives SH a period of 0, and SZ falls back to the period just
    // found for SH, so SH has to be read first.
    m_refreshPeriodSH = PeriodOf(Item(keys::kRefreshSH)).value_or(0);
    m_refreshPeriodSZ = PeriodOf(Item(keys::kRefreshSZ)).value_or(m_refreshPeriodSH);
    // A period is a number of milliseconds: a negative one or a text that is no number takes the default.
    const std::optional<std::int32_t> stepTrade = boardtext::ParseDecimal(Item(keys::kRefreshStepTrade));
    m_refreshPeriodStepTrade = stepTrade && *stepTrade >= 0 ? *stepTrade : 10;
    TESSEL_LOG(Info) << L"[" << GetUuid() << L"] " << L"DisplaySet_RefreshStepTradeFrequency = " << m_refreshPeriodStepTrade;

    // The gear button names the gear that the board subscribes, not the template's.
    m_positionButton.Text(StoredSnapshotKind() == 2 ? keys::kTenGears : keys::kThousandGears);

    // The periods are set before the subscription below is renewed, so that it starts with the new
    // values. The step-trade period cannot be negative here, which keeps its conversion to
    // unsigned exact.
    SetSnapshotRefreshFreqency(L"SH", static_cast<std::uint32_t>(m_refreshPeriodSH));
    SetSnapshotRefreshFreqency(L"SZ", static_cast<std::uint32_t>(m_refreshPeriodSZ));
    SetSnapshotRefreshFreqency(L"STEP_TRADE", static_cast<std::uint32_t>(m_refreshPeriodStepTrade));

    // A board that already has a code is unsubscribed and subscribed again, so changed settings
    // reach it. If the quote site has changed to another one, the board is left unsubscribed.
    if (!m_subscribedCode.empty()) {
        UnsubscribeCurrent();
        if (IsDornQuoteSite()) {
            SubscribeDornQuatation();
        }
    }
}

void MarketQuotationBoardElement::ApplyAvgBidSetting()
{
    const std::wstring show = Item(keys::kShowAvgBid);
    // An empty setting counts as "false". A text other than "true" or "false" leaves the attribute
    // unchanged.
    if (show.empty() || show == L"false") {
        SetAttribute(L"param-avgbid", L"false");
    } else if (show == L"true") {
        SetAttribute(L"param-avgbid", L"true");
    }
}

void MarketQuotationBoardElement::ApplyDisplaySetting()
{
    const std::int64_t s = boardtext::FontScale();
    SetInputWidths(static_cast<int>(s));

    // SetContentHeight acts only if some board counts as focused, so the pane's height is set
    // again below without that condition.
    SetContentHeight(L"100%");
    Part(L".market-quotation-panel-bottom").Hide();
    m_contentPane.Css(CssPropertyName::Height, LengthOf(L"100%"));
    m_queueButton.RemoveClass(kSelected);
    // The queue pane starts hidden whatever was shown before; the flag is set together with the
    // styles and the button mark so that later layout steps see the same state.
    m_queuePaneHidden = true;

    const std::wstring stepTrade = Item(keys::kShowStepTrade);
    // A setting that was never stored shows the trade pane, just as "1" does.
    const bool show = stepTrade.empty() || stepTrade == L"1";
    ShowTradePaneLayout(show, true, static_cast<int>(s));
    SetListRowHeight(show ? L"4.0%" : L"2.5%");
    if (show) {
        m_tradeButton.AddClass(kSelected);
    } else {
        m_tradeButton.RemoveClass(kSelected);
    }
}

void MarketQuotationBoardElement::ShowTradePaneLayout(bool show, bool allBoards, int s)
{
    const Query headButton = Part(L".market-quotation-panel-content-left-head-button");
    if (show) {
        // With s = 15 the board is 15 * 32 = 480 wide when the trade pane is shown and 15 * 282 /
        // 15 = 282 when it is not. The product is taken in 64 bits and the division drops the
        // fraction: s = 16 gives 300.
        SetBoardWidth(boardtext::FixedText(static_cast<double>(static_cast<std::int64_t>(s) * 32)), L"58%", allBoards);
        Query(headButton).Hide();
        m_tradePane.Show();
    } else {
        SetBoardWidth(boardtext::FixedText(static_cast<double>(static_cast<std::int64_t>(s) * 282 / 15)), L"100%", allBoards);
        Query(headButton).Show();
        m_tradePane.Hide();
    }
    m_tradePaneHidden = !show;
}

bool MarketQuotationBoardElement::IsFocusedForLayout() const
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    if (!document) {
        return false;
    }
    const Query boards(document, L"market-quotation-board");
    // One focused board anywhere in the document is enough, and it need not be this one. An empty
    // focus-symbol counts as focused; without a document the answer is false.
    for (int index = 0; index < boards.GetLength(); ++index) {
        const std::wstring focus = boards.Eq(index).Attr(L"focus-symbol");
        if (focus.empty() || focus == L"true") {
            return true;
        }
    }
    return false;
}

void MarketQuotationBoardElement::SetInputWidths(int s)
{
    // The division is done in whole numbers before the conversion to double: s = 15 gives 2910 /
    // 16 = 181, not 181.875.
    const double width = static_cast<double>(static_cast<std::int64_t>(s) * 194 / 16);
    Part(L".quick-macro-content-center-input1").Css(CssPropertyName::Width, Px(width));
    Part(L".quick-macro-input-content").Css(CssPropertyName::Width, Px(width));
    m_filterInput.Css(CssPropertyName::Width, Variant(static_cast<float>(s * 0.4 * 0.0625)));
}

void MarketQuotationBoardElement::SetContentHeight(const std::wstring& height)
{
    if (IsFocusedForLayout()) {
        // Add joins the trade list to the content pane for this one call, so both get the same
        // height.
        m_contentPane.Add(m_tradeList).Css(CssPropertyName::Height, LengthOf(height));
    }
}

void MarketQuotationBoardElement::SetListRowHeight(const std::wstring& height)
{
    if (IsFocusedForLayout()) {
        Part(L".market-quotation-panel-content-right-list-row").Css(CssPropertyName::Height, LengthOf(height));
    }
}

void MarketQuotationBoardElement::SetBoardWidth(const std::wstring& width, const std::wstring& leftWidth, bool allBoards)
{
    const ObjectLocalPtr<dom::Document> document = GetDocument();
    if (!document) {
        return;
    }
    const Query boards(document, L"market-quotation-board");
    for (int index = 0; index < boards.GetLength(); ++index) {
        Query board = boards.Eq(index);
        if (!allBoards) {
            const std::wstring focus = board.Attr(L"focus-symbol");
            // Unless all boards are meant, unfocused ones are passed over, and the break at the
            // end of the loop stops after the first focused one.
            if (!focus.empty() && focus != L"true") {
                continue;
            }
        }
        // Filter reaches a board that carries the class itself. The switch to shadow-root mode
        // must come before Find, which then looks for the class inside the board's shadow tree.
        board.Filter(L".market-quotation-board").Css(CssPropertyName::Width, LengthOf(width));
        board.SetShadowRootMode(true);
        board.Find(L".market-quotation-board").Css(CssPropertyName::Width, LengthOf(width));
        Part(L".market-quotation-panel-content-left").Css(CssPropertyName::Width, LengthOf(leftWidth));
        if (!allBoards) {
            break;
        }
    }
}

void MarketQuotationBoardElement::SetFontSize(int orderBookSize, int listSize)
{
    // The two general classes are set first, so an element that also matches a selector below ends
    // with the more specific size. With a list size of 15, the top line gets 16, the order-book
    // frame 12 and the trade list 13.
    Part(L".pankou-font-change").Css(CssPropertyName::FontSize, Px(orderBookSize));
    Part(L".list-font-change").Css(CssPropertyName::FontSize, Px(listSize));
    Part(L".market-quotation-panel-content-left-top").Css(CssPropertyName::FontSize, Px(listSize + 1));
    Part(L".market-quotation-panel-content-left-pankou-frame").Css(CssPropertyName::FontSize, Px(listSize - 3));
    Part(L".market-quotation-panel-content-right-list").Css(CssPropertyName::FontSize, Px(listSize - 2));
}

void MarketQuotationBoardElement::SetFontFamily(const std::wstring& family)
{
    // These are the same five selectors that SetFontSize uses, so family and size cover the same
    // parts.
    for (const wchar_t* selector :
         {L".pankou-font-change", L".list-font-change", L".market-quotation-panel-content-left-top",
          L".market-quotation-panel-content-left-pankou-frame", L".market-quotation-panel-content-right-list"}) {
        Part(selector).Css(CssPropertyName::FontFamily, Variant(family));
    }
}

void MarketQuotationBoardElement::ApplyColors()
{
    // Takes the stored colour text, or the fallback if there is none, and wraps it as a style
    // value.
    const auto colour = [](const wchar_t* key, const wchar_t* fallback) { return Variant(Color(ItemOr(key, fallback))); };
    Part(L".market-quotation-panel-frame")
        .Css(CssPropertyName::BackgroundColor, colour(keys::kBackgroundColor, keys::kDefaultBackgroundColor));
    const Variant label = colour(keys::kLabelColor, keys::kDefaultLabelColor);
    Part(L".market-quotation-panel-content-left-pankou-label").Css(CssPropertyName::Color, label);
    Part(L".market-quotation-panel-content-left-pankou-label-right").Css(CssPropertyName::Color, label);
    const Variant name = colour(keys::kStockNameColor, keys::kDefaultStockNameColor);
    Part(L".market-quotation-panel-content-stock-code").Css(CssPropertyName::Color, name);
    Part(L".market-quotation-panel-content-stock-name").Css(CssPropertyName::Color, name);
    Part(L".total").Css(CssPropertyName::Color, colour(keys::kTotalMoneyColor, keys::kDefaultTotalMoneyColor));
}

void MarketQuotationBoardElement::TrimStepTradeList()
{
    // Cap and row height belong together: 40 rows of 2.5% or 25 rows of 4.0% both fill 100% of the
    // list. Changing one means changing the other.
    m_stepTradeCap = m_queuePaneHidden ? 40 : 25;
    Part(L".market-quotation-panel-content-right-list-row")
        .Css(CssPropertyName::Height, LengthOf(m_queuePaneHidden ? L"2.5%" : L"4.0%"));
    const Query rows = m_tradeList.Children();
    const int surplus = rows.GetLength() - m_stepTradeCap;
    if (surplus <= 0) {
        return;
    }
    // The oldest rows stand at the front and go first: 43 rows with a cap of 40 lose rows 0 to 2.
    // The rising index relies on the collection staying as it was taken while its rows are
    // detached.
    for (int index = 0; index < surplus; ++index) {
        Query(rows.Eq(index)).Detach();
    }
    // The items are cut to the same newest entries as the rows. The size test is needed because
    // stepping back from the end by more than the size would be invalid.
    if (m_stepTradeItems.size() > static_cast<std::size_t>(m_stepTradeCap)) {
        m_stepTradeItems.erase(m_stepTradeItems.begin(), m_stepTradeItems.end() - m_stepTradeCap);
    }
    if (!m_stepTradeItems.empty()) {
        // An item's displayed time can differ from its real time. The entry that is now first has
        // no row above it, so its full time is put back, both in the item and in the first cell of
        // its row.
        m_stepTradeItems.front().displayTimeText = m_stepTradeItems.front().timeText;
        Query(m_tradeList.Children().Eq(0).Children().Eq(0)).Text(m_stepTradeItems.front().displayTimeText);
    }
}

void MarketQuotationBoardElement::ClearQuote()
{
    ClearSnapshotView();
    for (Query* head : {&m_rightQueueHead, &m_leftQueueHead}) {
        const Query children = head->Children();
        // Only children 1 and 2 are blanked; child 3 holds the depth text that ReadGeneralSetting
        // has written and must survive.
        Query(children.Eq(1)).Text(L"");
        Query(children.Eq(2)).Text(L"");
    }
    m_rightQueueCells.Text(L"");
    m_leftQueueCells.Text(L"");
    m_bidLevels.clear();
    m_askLevels.clear();
    // Rows and items are emptied together, because TrimStepTradeList takes the first row and the
    // first item to be the same trade.
    m_tradeList.Empty();
    m_stepTradeItems.clear();
}

void MarketQuotationBoardElement::ClearSnapshotView()
{
    const Query left = Part(L".market-quotation-panel-content-left");
    for (const wchar_t* selector : {L".market-quotation-panel-content-time-label", L".avgsellvalue", L".totalsellvalue",
                                    L".avgbuyvalue", L".totalbuyvalue"}) {
        left.Find(selector).Text(L"");
    }
    for (const wchar_t* block : {L".market-quotation-panel-content-left-pankou-sell", L".market-quotation-panel-content-left-pankou-buy"}) {
        const Query rows = left.Find(block).Children();
        for (int index = 0; index < rows.GetLength(); ++index) {
            const Query cells = rows.Eq(index).Children();
            Query(cells.Eq(1)).Text(L"");
            Query(cells.Eq(2)).Text(L"");
            // The fourth cell has elements of its own, so their texts are cleared one level down;
            // setting the text on the cell itself would replace them.
            cells.Eq(3).Children().Text(L"");
        }
    }
    const Query newest = left.Find(L"#newest-data").Children();
    for (int index = 1; index <= 3; ++index) {
        Query(newest.Eq(index)).Text(L"");
    }
    for (const wchar_t* line : {L"#limit-price", L"#max-min-price", L"#open-close-price", L"#positive-stock-premium-rate",
                                L"#positive-stock-money-volume"}) {
        // Children 1 and 3 of these lines are blanked, while 0 and 2 keep their text.
        const Query children = left.Find(line).Children();
        Query(children.Eq(1)).Text(L"");
        Query(children.Eq(3)).Text(L"");
    }
}

bool MarketQuotationBoardElement::IsDornQuoteSite() const
{
    // Compares the setting that ReadGeneralSetting stored, where an unset value counts as this
    // site. OnCodeChanged and ReadGeneralSetting subscribe only if this is true.
    return m_quoteSite == keys::kDornQuoteSite;
}

}  // namespace norvane::tessel::test
