// The bottom bar's exchange notices: their subscriptions, the ticker, the notice dialog and the timed
// re-subscriptions.
#include "varselex/bars/BottomMenu.h"

#include "tesselcore/dom/CssPropertyName.h"
#include "tesselcore/runtime/Color.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/Variant.h"
#include "tesselcore/runtime/WindowThreadContext.h"

#include <algorithm>
#include <cstring>

namespace norvane::tessel::test {

namespace {

constexpr int kNoticeKind = 7;
// Counted per market, so the ticker runs through 20 notices at most.
constexpr std::size_t kKeptNotices = 10;
// A notice needs more content than this, in bytes.
constexpr std::size_t kShortestContent = 45;
constexpr int kResubscriptionPeriod = 180000;
// Eight rounds of 180000 ms spread the re-subscriptions over 24 minutes.
constexpr int kResubscriptions = 8;
constexpr int kClockWatchPeriod = 1000;
constexpr int kResubscriptionPause = 500;
// HHMMSS.
constexpr long long kWatchFrom = 90000;
constexpr long long kWatchUntil = 90006;

// The notice feeds in the order of the subscriber ids: SH first.
struct NoticeFeed {
    const char* market;
    const char* code;
};
constexpr NoticeFeed kNoticeFeeds[] = {{"SH", "000001"}, {"SZ", "399001"}};

// Reads the clock as one number of the form YYYYMMDDHHMMSSmmm. Dividing by 1000 drops the
// milliseconds, and subtracting the date part times 1000000 leaves HHMMSS, so 08:59:59 comes out
// as 85959 and compares as a plain number with kWatchFrom.
long long TimeOfDay()
{
    const long long now = Utility::GetCurrentDateTime();
    return now / 1000 - (now / 1000000000) * 1000000;
}

}  // namespace

// Each call draws new ids and overwrites the old ones in noticeIds_, so a running subscription has
// to be ended with UnSubScribeNotifyData first; afterwards its ids are no longer known here.
// noticeSubscribers_ gets the same ids for PushNotifyData.
void BottomMenu::SubScribeNotifyData()
{
    if (market_ == nullptr) {
        return;
    }
    noticeSubscribers_.clear();
    for (std::wstring& id : noticeIds_) {
        id = Utility::GetUuid();
        noticeSubscribers_.push_back(id);
    }
    for (std::size_t feed = 0; feed < noticeIds_.size(); ++feed) {
        market_->SubscribeTickData({noticeIds_[feed], kNoticeKind}, kNoticeKind, kNoticeFeeds[feed].market, kNoticeFeeds[feed].code);
    }
    PushNotifyData();
}

void BottomMenu::UnSubScribeNotifyData()
{
    if (market_ == nullptr) {
        return;
    }
    // Ids, kind, market and code must be the same as in SubScribeNotifyData, or the call would
    // name a different subscription.
    for (std::size_t feed = 0; feed < noticeIds_.size(); ++feed) {
        market_->UnsubscribeTickData({noticeIds_[feed], kNoticeKind}, kNoticeKind, kNoticeFeeds[feed].market, kNoticeFeeds[feed].code);
    }
}

// Needs market_ to be set, which SubScribeNotifyData checks before it calls this. The handler is
// wrapped in the window thread's context because it changes the notice lists and the ticker's
// counter without a lock.
void BottomMenu::PushNotifyData()
{
    using Context = WindowThreadContext<BottomMenu>;
    using Handler = void(dataservice::UI_Key, std::shared_ptr<dataservice::QXNotice>&);
    for (const std::wstring& id : noticeSubscribers_) {
        TESSEL_LOG(Info) << L"[PushNotifyData] SetPushNotifySnapshotEventHandler: " << id;
        market_->SetPushNotifySnapshotEventHandler({id, kNoticeKind}, Context::Wrap<Handler>(this, [this](dataservice::UI_Key key, std::shared_ptr<dataservice::QXNotice>& record) {
            OnNoticePush(key, record);
        }));
    }
}

void BottomMenu::OnNoticePush(const dataservice::UI_Key& key, const std::shared_ptr<dataservice::QXNotice>& record)
{
    if (key.kind != kNoticeKind) {
        return;
    }
    if (record == nullptr) {
        TESSEL_LOG(Error) << L"eIndexSnapShot is empty!";
        return;
    }
    AnalysisNotifySnapShotData(*record);
}

void BottomMenu::AnalysisNotifySnapShotData(const dataservice::QXNotice& record)
{
    // The length is bounded by the field's size, so a field filled to its last byte without a
    // terminator is not read past its end.
    const std::string market(record.key.exchange, strnlen(record.key.exchange, sizeof(record.key.exchange)));
    const std::string code(record.key.code, strnlen(record.key.code, sizeof(record.key.code)));
    // Content of 45 bytes is rejected, content of 46 is kept. The size is that of the text before
    // its conversion, so it counts bytes, not characters.
    const bool valid = !record.data.headline.empty() && record.data.content.size() > kShortestContent;
    const Notice entry = {Utility::ConvertString(record.data.headline), Utility::ConvertString(record.data.content)};
    if (valid) {
        std::vector<Notice>* kept = market == "SH" ? &shNotices_ : market == "SZ" ? &szNotices_ : nullptr;
        if (kept != nullptr) {
            // Drops the oldest until nine are left, so that the new one makes ten at most.
            while (kept->size() > kKeptNotices - 1) {
                kept->erase(kept->begin());
            }
            kept->push_back(entry);
        }
        // Rebuilt from both lists and then reversed, so each market runs newest first and SZ comes
        // before SH: SH {a, b} and SZ {c, d} give d, c, b, a.
        displayNotices_ = shNotices_;
        displayNotices_.insert(displayNotices_.end(), szNotices_.begin(), szNotices_.end());
        std::reverse(displayNotices_.begin(), displayNotices_.end());
        // The positions have shifted, so the ticker starts again at the front. This also keeps the
        // counter from exceeding the new count, which ScrollNotice relies on.
        noticeCounter_ = 0;
    }
    TESSEL_LOG(Info) << L"[AnalysisNotifySnapShotData][bIsValid = " << (valid ? 1 : 0) << L"] size = " << displayNotices_.size()
                     << L" [" << Utility::ConvertString(market) << L" " << Utility::ConvertString(code) << L"] time: "
                     << record.data.time << L" level: " << record.data.level << L" headline: " << entry[0] << L" ["
                     << (valid ? Utility::ConvertString(record.data.content.substr(0, kShortestContent)) : std::wstring()) << L"]";
}

Query BottomMenu::NoticeStrip() const
{
    return marketData_.Find(L".menu-bottom-market-price").Eq(1);
}

void BottomMenu::ScrollNotice()
{
    if (!tickerRunning_ || displayNotices_.empty()) {
        return;
    }
    const int count = static_cast<int>(displayNotices_.size());
    // With three notices the counter shows 0, 1, 2 and then stands at 3; the remainder makes that
    // 0 again, and the reset below lets the next tick go on with 1.
    const int current = noticeCounter_ % count;
    if (noticeCounter_ == count) {
        noticeCounter_ = 0;
    }
    Query strip = NoticeStrip();
    if (!displayNotices_[current][0].empty()) {
        strip.Text(displayNotices_[current][0]);
    }
    strip.Css(cssom::CssPropertyName::Color, Variant(Color(245, 246, 247, 0.8f)));
    ++noticeCounter_;
}

// Finds the notice by the headline the strip shows at the moment, not by noticeCounter_, which
// already points past it. When two share a headline, the one earlier in the display order opens; a
// text that is no headline opens nothing.
void BottomMenu::OpenNoticeDialog()
{
    const std::wstring shown = NoticeStrip().Text();
    const auto found = std::find_if(displayNotices_.begin(), displayNotices_.end(),
                                    [&shown](const Notice& notice) { return notice[0] == shown; });
    if (found == displayNotices_.end()) {
        return;
    }
    // The content goes into the template before the cloning, so that the clone given to the dialog
    // carries it.
    noticeTemplate_.Find(L".text").Text((*found)[1]);
    Query clone = noticeTemplate_.Clone(true, true, true);
    noticeDialog_.Attach(clone).Build(GetDocument()).SetSize(800, 600).SetModal(true).SetTitle(L"公告").Open();
}

void BottomMenu::ResubscribeNotices()
{
    // Must come first, while noticeIds_ still holds the ids of the running subscriptions.
    UnSubScribeNotifyData();
    Utility::Sleep(kResubscriptionPause);
    SubScribeNotifyData();
}

void BottomMenu::OnBroadcast(const std::wstring& name, const std::wstring& message)
{
    if (message.empty() || name != L"/BottomMenu/trade-date-change") {
        return;
    }
    TESSEL_LOG(Info) << L"[BottomMenu]recv trade-date-change...";
    // A further broadcast during a running series neither adds a second timer nor restarts the
    // count. The first round comes one period after the broadcast, not at once.
    if (!resubscriptionRunning_) {
        resubscriptionTimer_ = SetInterval([this] { OnResubscriptionTick(); }, kResubscriptionPeriod);
        resubscriptionRunning_ = true;
    }
}

void BottomMenu::OnResubscriptionTick()
{
    TESSEL_LOG(Info) << L"[BottomMenu][SetInterval] start UnSubScribeNotifyData...";
    ResubscribeNotices();
    ++resubscriptionCount_;
    TESSEL_LOG(Info) << L"[BottomMenu][SetInterval] SubScribeNotifyData end...[" << resubscriptionCount_ << L"]";
    // Clearing the count and the flag lets a later broadcast start a full series again.
    if (resubscriptionCount_ == kResubscriptions) {
        resubscriptionCount_ = 0;
        resubscriptionRunning_ = false;
        ClearInterval(resubscriptionTimer_);
        TESSEL_LOG(Info) << L"[BottomMenu][SetInterval] ClearInterval.";
    }
}

void BottomMenu::StartClockWatch()
{
    // From 09:00:00 on there is nothing to wait for, so no timer is started; at 85959 one still
    // is.
    if (TimeOfDay() >= kWatchFrom || clockWatching_) {
        return;
    }
    TESSEL_LOG(Info) << L"[BottomMenu][SetInterval2] start...";
    clockWatchTimer_ = SetInterval([this] { OnClockWatchTick(); }, kClockWatchPeriod);
    clockWatching_ = true;
}

void BottomMenu::OnClockWatchTick()
{
    const long long time = TimeOfDay();
    // Ticks go by unused up to 90005; the first one at 90006 or later subscribes again and ends
    // the watch.
    if (time < kWatchUntil) {
        return;
    }
    TESSEL_LOG(Info) << L"[BottomMenu][SetInterval2] end... nTime = " << time;
    ResubscribeNotices();
    ClearInterval(clockWatchTimer_);
    clockWatching_ = false;
}

}  // namespace norvane::tessel::test
