#pragma once

#include "dataservice/service/MarketBackend.h"
#include "dataservice/service/MarketRecords.h"
#include "tesselcore/docking/DialogExtend.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// The main form's status bar ("bottom-menu"): the account, the authentication and quote servers' state, a strip
// rotating through five index quotes, the level-2 entitlement's validity with its reminder, and a
// ticker of exchange notices that open in a dialog and are subscribed again after nine o'clock and
// after a change of trade date. Window thread only: backend pushes and broadcasts reach it posted.
class BottomMenu : public dom::HtmlCustomElement {
public:
    BottomMenu(const std::wstring& tag, const std::wstring& styleText, const std::wstring& templateText);
    ~BottomMenu() override;

    // The element of the tag with its own sheet, the shared sheet and its template.
    static ObjectLocalPtr<dom::HtmlCustomElement> CreateInstance(const std::wstring& tag);

    ObjectLocalPtr<dom::Element> CloneElement() const override;

protected:
    void OnConnected() override;
    // Leaves the broadcasts and unsubscribes; the backends keep the handlers.
    void OnDisconnected() override;

private:
    // {headline, content}.
    using Notice = std::vector<std::wstring>;

    void InitControl();
    void BindEvents();
    // The notice ticker and the index rotation, for as long as the element stays in the document.
    void StartIntervals();
    void ShowValidity();
    void ChooseMarketBackend();

    void SetAuthServerStatus(bool connected);
    void ListenToQuotStatus();
    void OnLoginStatus(int status);
    // The connection hint, shown only when the user asked for hints.
    void ShowConnectionHint(const std::wstring& title, const std::wstring& text, int type);
    void ListenToQuoteConnection();
    // A quote site lost (code 3), back (code 4) or both connected (code 2), as the market-data client reports it.
    void OnQuoteConnectEvent(const std::shared_ptr<dataservice::ConnectResponseInfo>& info);
    void SetQuoteServerStatus();

    void PushData();
    void UnSubScribeData();
    void OnIndexPush(const dataservice::UI_Key& key, const std::shared_ptr<dataservice::QXIndexSnapShot>& record);
    void AnalysisIndexSnapShotData(const dataservice::QXIndexSnapShot& record);
    void StoreIndexData(std::wstring price, std::wstring change, std::wstring percent, int slot);
    void RotateIndexData();
    void SetIndexColor(double change, Query block);

    void SubScribeNotifyData();
    void UnSubScribeNotifyData();
    void PushNotifyData();
    void OnNoticePush(const dataservice::UI_Key& key, const std::shared_ptr<dataservice::QXNotice>& record);
    void AnalysisNotifySnapShotData(const dataservice::QXNotice& record);
    void ScrollNotice();
    void OpenNoticeDialog();
    void ResubscribeNotices();

    void OnBroadcast(const std::wstring& name, const std::wstring& message);
    void OnResubscriptionTick();
    void StartClockWatch();
    void OnClockWatchTick();

    // The notice strip: the second price element of the market-data blocks.
    Query NoticeStrip() const;

    Query marketData_;
    Query noticeTemplate_;
    ui::DialogExtend noticeDialog_;
    std::shared_ptr<dataservice::MarketBackend> market_;
    std::array<std::wstring, 5> indexIds_;
    // SH, then SZ.
    std::array<std::wstring, 2> noticeIds_;
    std::vector<std::wstring> indexSubscribers_;
    std::vector<std::wstring> noticeSubscribers_;
    std::map<int, std::vector<std::wstring>> indexTable_;
    std::vector<Notice> shNotices_;
    std::vector<Notice> szNotices_;
    std::vector<Notice> displayNotices_;
    std::atomic<bool> tickerRunning_{true};
    std::int32_t indexCounter_ = 0;
    std::int32_t noticeCounter_ = 0;
    std::int32_t lastLoginStatus_ = 14;
    // The quote sites lost and not yet back.
    std::int32_t lostQuoteSites_ = 0;
    std::int32_t resubscriptionCount_ = 0;
    std::int32_t resubscriptionTimer_ = 0;
    bool resubscriptionRunning_ = false;
    std::int32_t clockWatchTimer_ = 0;
    bool clockWatching_ = false;
};

}  // namespace norvane::tessel::test
