/*
 * Shows index quotes in rotation, the state of the login and quote servers and the account's
 * expiry on a bottom bar. The first connect builds the shadow tree and its listeners; each connect
 * then subscribes and registers handlers, which disconnecting takes down again. Login statuses
 * start or stop the index subscriptions, while quote connection events only drive an indicator and
 * its hints. A pushed quote is turned into text and stored in indexTable_, and a timer reads that
 * table to show one slot at a time, so arrival and display meet only there.
 */
#include "varselex/bars/BottomMenu.h"

#include "dataservice/service/DataService.h"
#include "dataservice/service/LoginBackend.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/WindowThreadContext.h"
#include "tesselcore/ui/UI.h"
#include "varselex/bars/RealTimeHint.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace norvane::tessel::test {

namespace {

constexpr const wchar_t* kMarketUri = L"backend.market.dorn";
constexpr const wchar_t* kLoginUri = L"backend.login.dorn";
// Read in two ways: the expiry reminder shows unless the item is "false", while connection hints
// show only when it is "true". With the item unset, the reminder comes and the hints do not.
constexpr const wchar_t* kShowTipsItem = L"DisplaySet_Is_Show_Tips";
constexpr const wchar_t* kLoginStatusEvent = L"/bottom-menu/login-status-change";
// Serves both as the subscribed kind and as the kind in the handler keys, and OnIndexPush drops a
// push whose key has another.
constexpr int kIndexKind = 6;
// The two login statuses that OnLoginStatus acts on; it ignores other values.
constexpr int kStatusLost = 1;
constexpr int kStatusConnected = 12;
// Quote connection statuses: this one clears the count of lost sites, the next two raise and lower
// it by one.
constexpr int kQuoteConnected = 2;
constexpr int kQuoteSiteLost = 3;
constexpr int kQuoteSiteBack = 4;
constexpr int kIndexRotationPeriod = 2000;
constexpr int kNoticeTickerPeriod = 3000;
constexpr int kReminderDays = 30;

// One index of the strip, by slot.
struct IndexSlot {
    const char* code;
    const char* market;
    const wchar_t* name;
};

// The position here is the slot number that indexIds_ and indexTable_ share, so reordering also
// changes the order of rotation. PushData and UnSubScribeData index this table by positions in
// indexIds_, which must therefore have no more entries than this has.
constexpr IndexSlot kIndexSlots[] = {
    {"000001", "SH", L"上证综指"}, {"399001", "SZ", L"深证成指"}, {"399006", "SZ", L"创业板指"},
    {"000688", "SH", L"科创板指"}, {"399005", "SZ", L"中小100指"},
};

// Can be null, so callers test the result before using it.
std::shared_ptr<dataservice::MarketBackend> ProgramMarketBackend()
{
    return dataservice::GetDataService()->GetMarketBackend(kMarketUri, L"");
}

// Eight digits YYYYMMDD; the level-2 expiry text is read by position only then.
bool IsPackedDate(const std::string& text)
{
    // The digits keep std::stoi in ShowValidity from throwing. Ranges are not checked: a month of
    // 13 passes, and mktime rolls it into the next year. The unsigned char parameter matters
    // because isdigit is undefined for negative values.
    return text.size() == 8 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

BottomMenu::BottomMenu(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText)
    : HtmlCustomElement(tag, styleText, templateText, false)
{
}

BottomMenu::~BottomMenu() = default;

ObjectLocalPtr<dom::HtmlCustomElement> BottomMenu::CreateInstance(const std::wstring& tag)
{
    // The common rules come after the element's own, so they win where both have the same
    // specificity.
    const std::wstring style = Utility::LoadTextFile(L"/client/custom-element/bottom-menu.css") +
                               Utility::LoadTextFile(L"/tessel/ui/common.css");
    return ObjectLocalPtr<BottomMenu>(new BottomMenu(tag, style, Utility::LoadTextFile(L"/client/custom-element/bottom-menu.html")));
}

// Hands on the tag, style and template texts without loading the files again. Quotes,
// subscriptions and counters are not copied.
ObjectLocalPtr<dom::Element> BottomMenu::CloneElement() const
{
    return ObjectLocalPtr<BottomMenu>(new BottomMenu(GetNodeName(), GetStyleString(), GetTemplateString()));
}

// The order matters: InitControl fills the shadow root that BindEvents and ShowValidity search,
// and ChooseMarketBackend comes before SetAuthServerStatus, whose PushData subscribes through
// market_ and does nothing while that is null.
void BottomMenu::OnConnected()
{
    if (!IsInitialized()) {
        InitControl();
        BindEvents();
        ShowValidity();
        GetShadowRoot().Find(L".menu-bottom-account").Text(dataservice::GetDataService()->GetSessionStorageItem(L"login-account"));
    } else {
        // The window dropped the element's timers when it left the document.
        StartIntervals();
    }
    ChooseMarketBackend();
    ListenToQuoteConnection();
    SetAuthServerStatus(true);
    ListenToQuotStatus();
    using Context = WindowThreadContext<BottomMenu>;
    // Registered under the element's uuid, like the login and quote connection handlers, the same
    // id that OnDisconnected passes to RemoveGroup. The index subscriptions have ids of their own
    // and are ended separately.
    dataservice::GetDataService()->SetBroadcastEventHandler(
        GetUuid(), Context::Wrap<void(const std::wstring&, const std::wstring&)>(
                       this, [this](const std::wstring& name, const std::wstring& message) { OnBroadcast(name, message); }));
    StartClockWatch();
}

void BottomMenu::OnDisconnected()
{
    dataservice::GetDataService()->RemoveGroup(GetUuid());
    UnSubScribeData();
    UnSubScribeNotifyData();
    // The window drops the element's timers now: a schedule or a watch under way ends with them, and
    // the next connect may start them afresh.
    resubscriptionCount_ = 0;
    resubscriptionRunning_ = false;
    clockWatching_ = false;
}

// Appends the template only to an empty root, so a second call does not double the content.
// marketData_ is looked up after that, since RotateIndexData reuses the result instead of
// searching again.
void BottomMenu::InitControl()
{
    Query root = GetShadowRoot();
    if (root.Children().GetLength() == 0) {
        root.Append(GetTemplate());
    }
    marketData_ = root.Find(L".menu-bottom-market-item").Find(L".menu-bottom-market-data");
}

void BottomMenu::BindEvents()
{
    Query root = GetShadowRoot();
    noticeTemplate_ = root.Find(L".bottom-setting-confirm-dialog");
    Query infos = root.Find(L".infos");
    infos.Click([this](ObjectLocalPtr<dom::Event>) { OpenNoticeDialog(); });
    // The dialog shows a clone of the template, listeners included: the click closes the dialog that
    // holds the clicked button.
    noticeTemplate_.Find(L"#confirm-button1").Click([](ObjectLocalPtr<dom::Event> click) {
        ui::UI::CloseDialogExtend(Query(click->GetCurrentTarget()));
    });
    // Hovering only flips the flag; the interval set by StartIntervals keeps running.
    infos.MouseEnter([this](ObjectLocalPtr<dom::Event>) { tickerRunning_.exchange(false); });
    infos.MouseLeave([this](ObjectLocalPtr<dom::Event>) { tickerRunning_.exchange(true); });
    root.Find(L".setting-frame").Click([this](ObjectLocalPtr<dom::Event>) {
        SendEvent(L"/bottom-menu/route-table-change", std::wstring(), true);
    });
    StartIntervals();
}

// Call once per connect: a second call while the timers live would add another pair, and the strip
// would advance twice as often.
void BottomMenu::StartIntervals()
{
    SetInterval([this] { ScrollNotice(); }, kNoticeTickerPeriod);
    SetInterval([this] { RotateIndexData(); }, kIndexRotationPeriod);
}

void BottomMenu::ShowValidity()
{
    const std::shared_ptr<dataservice::LoginBackend> login = dataservice::GetDataService()->GetLoginBackend(kLoginUri, L"");
    if (login == nullptr) {
        return;
    }
    // Zero-filled, so that it reads as empty text if nothing is written, and strnlen stops at its
    // end if the date leaves no room for a terminator.
    char buffer[dataservice::LoginBackend::kL2ExpireDateSize] = {};
    login->GetL2ExpireDate(buffer);
    const std::string text(buffer, strnlen(buffer, sizeof(buffer)));
    Query validity = GetShadowRoot().Find(L".menu-bottom-validity");
    // Anything but eight digits, empty text included, leaves the label without a date and raises
    // no reminder.
    if (!IsPackedDate(text)) {
        validity.Text(L"账号有效期：");
        return;
    }
    const std::wstring date = Utility::ConvertString(text);
    validity.Text(L"有效期：" + date.substr(0, 4) + L"-" + date.substr(4, 2) + L"-" + date.substr(6, 2));

    std::tm expiry{};
    expiry.tm_year = std::stoi(text.substr(0, 4)) - 1900;
    expiry.tm_mon = std::stoi(text.substr(4, 2)) - 1;
    expiry.tm_mday = std::stoi(text.substr(6, 2));
    expiry.tm_isdst = 0;
    // The timestamp is divided from milliseconds to the seconds that time_t counts.
    const std::time_t now = static_cast<std::time_t>(Utility::GetCurrentTimestamp() / 1000);
    // Counts the expiry day itself as a remaining day. At noon on that day the difference from its
    // midnight is -0.5 days, which ceil makes 0 and the added one makes 1; at noon a day later
    // -1.5 gives -1, then 0, and the reminder says expired.
    const int days = static_cast<int>(std::ceil(std::difftime(std::mktime(&expiry), now) / 86400.0)) + 1;
    // Reminders start at 29 days; 30 or more stay silent.
    if (days >= kReminderDays) {
        return;
    }
    const std::wstring reminder = days < 1 ? std::wstring(L"您的账号L2行情授权已过期，请尽快续费!")
                                           : L"您的账号L2行情授权有效期剩余" + std::to_wstring(days) + L"天，请尽快续费!";
    // Captures the document and the text but not the element, so the task does not depend on the
    // element still being there. The setting is read when the task runs.
    Post([document = GetDocument(), reminder] {
        if (dataservice::GetDataService()->GetLocalStorageItem(kShowTipsItem) != L"false") {
            RealTimeHint::Show(document, L"警告", reminder, 2);
        }
    }, false);
}

void BottomMenu::ChooseMarketBackend()
{
    const std::wstring site = dataservice::GetDataService()->GetLocalStorageItem(L"LOGIN_QUOTE_SITE_SHOW");
    // An unset site counts as the program's own; for another name market_ stays as it was.
    if (site.empty() || site == L"霁舟行情") {
        market_ = ProgramMarketBackend();
    }
}

void BottomMenu::SetAuthServerStatus(bool connected)
{
    Query root = GetShadowRoot();
    Query text = root.Find(L".bottom-net-status-data");
    Query indicator = root.Find(L".bottom-net-status");
    if (connected) {
        // The disconnect class is put on beside bottom-net-status and never replaces it, because
        // the lookup above finds the indicator by that class.
        indicator.RemoveClass(L"bottom-net-status-disconnect").AddClass(L"bottom-net-status");
        text.Text(L"鉴权服务器已连接");
        PushData();
        SubScribeNotifyData();
    } else {
        // Must come before market_ is assigned below, so that the unsubscribing goes to the
        // backend held until now.
        UnSubScribeData();
        UnSubScribeNotifyData();
        text.Text(L"鉴权服务器已断开");
        indicator.AddClass(L"bottom-net-status-disconnect");
        root.Find(L".menu-bottom-market-code").Show();
    }
    market_ = ProgramMarketBackend();
    if (market_ != nullptr) {
        market_->ResetToken();
    }
}

void BottomMenu::ListenToQuotStatus()
{
    const std::shared_ptr<dataservice::LoginBackend> login = dataservice::GetDataService()->GetLoginBackend(kLoginUri, L"");
    if (login == nullptr) {
        return;
    }
    using Context = WindowThreadContext<BottomMenu>;
    login->SetLoginMsgEventHandler(GetUuid(), Context::Wrap<void(int, std::string)>(this, [this](int status, std::string) {
        OnLoginStatus(status);
    }));
}

void BottomMenu::OnLoginStatus(int status)
{
    // Repeats are dropped as well as unknown statuses: otherwise each repeat of the connected
    // status would show another hint and have PushData subscribe again under new ids.
    if ((status != kStatusLost && status != kStatusConnected) || status == lastLoginStatus_) {
        return;
    }
    const bool connected = status == kStatusConnected;
    const std::wstring text = connected ? L"鉴权服务器已连接" : L"鉴权服务器已断开";
    TESSEL_LOG(Info) << text;
    SendEvent(kLoginStatusEvent, std::to_wstring(status), true);
    if (connected) {
        ShowConnectionHint(L"提示：", text, 4);
    } else {
        ShowConnectionHint(L"错误：", text, 3);
    }
    SetAuthServerStatus(connected);
    lastLoginStatus_ = status;
}

void BottomMenu::ShowConnectionHint(const std::wstring& title, const std::wstring& text, int type)
{
    if (dataservice::GetDataService()->GetLocalStorageItem(kShowTipsItem) == L"true") {
        RealTimeHint::Show(GetDocument(), title, text, type);
    }
}

void BottomMenu::ListenToQuoteConnection()
{
    const std::shared_ptr<dataservice::MarketBackend> market = ProgramMarketBackend();
    if (market == nullptr) {
        return;
    }
    // Shows the count as it stands before the first event arrives; lostQuoteSites_ is not reset on
    // disconnecting, so a reconnected element starts from its earlier count.
    SetQuoteServerStatus();
    using Context = WindowThreadContext<BottomMenu>;
    using Handler = void(std::shared_ptr<dataservice::ConnectResponseInfo>&);
    market->SetConnectEventHandler(GetUuid(), Context::Wrap<Handler>(this, [this](std::shared_ptr<dataservice::ConnectResponseInfo>& info) {
        OnQuoteConnectEvent(info);
    }));
}

void BottomMenu::OnQuoteConnectEvent(const std::shared_ptr<dataservice::ConnectResponseInfo>& info)
{
    // Only events of market 0 count; others change neither the count nor the indicator.
    if (info == nullptr || info->market != 0) {
        return;
    }
    const std::wstring message = Utility::ConvertString(info->MessageText());
    if (info->status == kQuoteSiteLost) {
        TESSEL_LOG(Warn) << message;
        ++lostQuoteSites_;
        ShowConnectionHint(L"错误：", message, 3);
    } else if (info->status == kQuoteSiteBack) {
        TESSEL_LOG(Info) << message;
        // With two sites lost, the first return leaves 1 and the indicator stays on disconnected;
        // the second brings 0. The floor matters for a return without a counted loss: -1 would
        // show as disconnected, since SetQuoteServerStatus tests for exactly 0.
        lostQuoteSites_ = std::max(lostQuoteSites_ - 1, 0);
        ShowConnectionHint(L"提示：", message, 4);
    } else if (info->status == kQuoteConnected) {
        // Clears the whole count at once, however many sites were lost, and shows no hint.
        lostQuoteSites_ = 0;
    } else {
        return;
    }
    SetQuoteServerStatus();
}

// Green while every site the client reported lost is back.
void BottomMenu::SetQuoteServerStatus()
{
    Query root = GetShadowRoot();
    Query indicator = root.Find(L".bottom-quote-status");
    if (lostQuoteSites_ == 0) {
        indicator.RemoveClass(L"bottom-net-status-disconnect");
        root.Find(L".bottom-quote-status-data").Text(L"行情服务器已连接");
    } else {
        indicator.AddClass(L"bottom-net-status-disconnect");
        root.Find(L".bottom-quote-status-data").Text(L"行情服务器已断开，正在重连");
    }
}

// Gives each slot a fresh id, subscribes it and sets a handler for it. The ids are overwritten, so
// those of an earlier round must be unsubscribed before this runs; afterwards they are gone.
void BottomMenu::PushData()
{
    if (market_ == nullptr) {
        return;
    }
    indexSubscribers_.clear();
    for (std::wstring& id : indexIds_) {
        id = Utility::GetUuid();
        indexSubscribers_.push_back(id);
    }
    for (std::size_t slot = 0; slot < indexIds_.size(); ++slot) {
        market_->SubscribeTickData({indexIds_[slot], kIndexKind}, kIndexKind, kIndexSlots[slot].market, kIndexSlots[slot].code);
    }
    using Context = WindowThreadContext<BottomMenu>;
    using Handler = void(dataservice::UI_Key, std::shared_ptr<dataservice::QXIndexSnapShot>&);
    for (const std::wstring& id : indexSubscribers_) {
        market_->SetQXIndexEventHandler({id, kIndexKind}, Context::Wrap<Handler>(this, [this](dataservice::UI_Key key, std::shared_ptr<dataservice::QXIndexSnapShot>& record) {
            OnIndexPush(key, record);
        }));
    }
}

void BottomMenu::UnSubScribeData()
{
    if (market_ == nullptr) {
        return;
    }
    // The id, market and code must be those PushData subscribed with, hence the same walk over the
    // slots.
    for (std::size_t slot = 0; slot < indexIds_.size(); ++slot) {
        market_->UnsubscribeTickData({indexIds_[slot], kIndexKind}, kIndexKind, kIndexSlots[slot].market, kIndexSlots[slot].code);
    }
}

void BottomMenu::OnIndexPush(const dataservice::UI_Key& key, const std::shared_ptr<dataservice::QXIndexSnapShot>& record)
{
    if (key.kind != kIndexKind) {
        return;
    }
    if (record == nullptr) {
        TESSEL_LOG(Error) << L"eIndexSnapShot is empty!";
        return;
    }
    AnalysisIndexSnapShotData(*record);
}

void BottomMenu::AnalysisIndexSnapShotData(const dataservice::QXIndexSnapShot& record)
{
    // strnlen bounds the read when the code fills its field without a terminator.
    const std::string code(record.key.code, strnlen(record.key.code, sizeof(record.key.code)));
    const double last = record.data.lastPrice;
    const double pre = record.data.preClosePrice;
    // Matches by code alone; a code outside the table is ignored.
    const auto slot = std::find_if(std::begin(kIndexSlots), std::end(kIndexSlots),
                                   [&code](const IndexSlot& index) { return code == index.code; });
    if (slot == std::end(kIndexSlots)) {
        return;
    }
    const int number = static_cast<int>(slot - std::begin(kIndexSlots));
    // Both prices must be positive, which also keeps the division from a zero close. A last price
    // of 2970 against a close of 3000 gives a change of -30 and a percentage of 1: the percentage
    // is stored without its sign, which RotateIndexData adds. Without a last price the previous
    // close stands in, unchanged.
    if (last > 0 && pre > 0) {
        const double change = last - pre;
        StoreIndexData(Utility::RoundString(last, 2), Utility::RoundString(change, 2),
                       Utility::RoundString(std::fabs(change / pre * 100), 2), number);
    } else {
        StoreIndexData(Utility::RoundString(pre, 2), L"0.00", L"0.00", number);
    }
}

void BottomMenu::StoreIndexData(std::wstring price, std::wstring change, std::wstring percent, int slot)
{
    indexTable_[slot] = {std::move(price), std::move(change), std::move(percent)};
}

// Shows one slot per call and moves on only after showing it. The table's size grows as quotes
// arrive: if slot 2 alone has one, the size is 1 and slot 0 is looked up, created empty and waited
// for, even though slot 2 could be shown.
void BottomMenu::RotateIndexData()
{
    const int count = static_cast<int>(indexTable_.size());
    if (count == 0) {
        return;
    }
    // With five slots, a counter of 5 gives slot 0 here, is set back to 0 below and ends the call
    // at 1, so the next call shows slot 1.
    const int current = indexCounter_ % count;
    if (indexCounter_ == count) {
        indexCounter_ = 0;
    }
    // A slot without a quote yet is created empty, and the strip waits on it.
    const std::vector<std::wstring>& entry = indexTable_[current];
    if (entry.empty()) {
        return;
    }
    // The sign comes from the rounded text, so a change that rounds to zero is treated as no
    // change.
    const double value = std::wcstod(entry[1].c_str(), nullptr);
    Query price = marketData_.Find(L".menu-bottom-market-price").Eq(0);
    Query diff = marketData_.Find(L".menu-bottom-market-diff").Eq(0);
    Query percent = marketData_.Find(L".menu-bottom-market-percent").Eq(0);
    GetShadowRoot().Find(L".menu-bottom-market-name").Text(kIndexSlots[current].name);
    price.Text(entry[0]);
    // A negative change already carries its minus in the text, so only the percentage gets one
    // here; a rise needs a plus on both.
    if (value < 0) {
        diff.Text(entry[1]);
        percent.Text(L"-" + entry[2] + L"%");
    } else if (value == 0) {
        diff.Text(entry[1]);
        percent.Text(entry[2]);
    } else {
        diff.Text(L"+" + entry[1]);
        percent.Text(L"+" + entry[2] + L"%");
    }
    SetIndexColor(value, GetShadowRoot().Find(L".menu-bottom-market-data").Eq(0));
    ++indexCounter_;
}

void BottomMenu::SetIndexColor(double change, Query block)
{
    // The block is shared by all slots and still has the colour of the one shown before, so each
    // colour goes before one is added. Red marks a rise and green a fall, as is usual on Chinese
    // markets.
    block.RemoveClass(L"font-color-red").RemoveClass(L"font-color-green").RemoveClass(L"font-color-white");
    block.AddClass(change < 0 ? L"font-color-green" : change == 0 ? L"font-color-white" : L"font-color-red");
}

}  // namespace norvane::tessel::test
