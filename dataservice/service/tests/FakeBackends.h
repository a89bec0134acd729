/*
 * Supplies market, login and update backends with fixed uris, and a factory that hands out the
 * first two. A caller gives CountingFactory a uri; the factory counts the request, compares the
 * uri and returns a new fake or null. Apart from GetUri, the fakes consist of gMock methods
 * without behaviour of their own: unless a test sets an action, a call does nothing and returns
 * the default of its type, such as 0, false or an empty container.
 */
#pragma once

#include "dataservice/service/BackendFactory.h"
#include "dataservice/service/LoginBackend.h"
#include "dataservice/service/MarketBackend.h"
#include "dataservice/service/UpdateBackend.h"

#include <gmock/gmock.h>

#include <atomic>
#include <string>

namespace norvane::tessel::dataservice::test {

// Backends that only answer their uri; the registry never calls anything else.
class FakeMarketBackend : public MarketBackend {
public:
    // Written as a plain override and not a mock, so the uri is there without any setup in a test.
    // It equals the literal that CreateMarketBackend compares with, and the two have to change
    // together.
    std::wstring GetUri() override { return L"backend.market.dorn"; }
    MOCK_METHOD(void, Start, (), (override));
    MOCK_METHOD(void, Stop, (), (override));
    MOCK_METHOD(void, SetConnectEventHandler, (std::wstring, ConnectEventHandler), (override));
    MOCK_METHOD(void, SetExtraEventHandler, (UI_Key, ExtraEventHandler), (override));
    MOCK_METHOD(void, SetQXSnapShotEventHandler, (UI_Key, RecordEventHandler<QXSnapShot>), (override));
    MOCK_METHOD(void, SetQXStepTradeEventHandler, (UI_Key, RecordEventHandler<QXStepTrade>), (override));
    MOCK_METHOD(void, SetQXStepTradeQueueEventHandler, (UI_Key, RecordEventHandler<QXStepTradeQueue>), (override));
    MOCK_METHOD(void, SetQXOrderQueueEventHandler, (UI_Key, RecordEventHandler<QXOrderQueue>), (override));
    MOCK_METHOD(void, SetQXIndexEventHandler, (UI_Key, RecordEventHandler<QXIndexSnapShot>), (override));
    MOCK_METHOD(void, SetPushNotifySnapshotEventHandler, (UI_Key, RecordEventHandler<QXNotice>), (override));
    MOCK_METHOD(void, SetServerAddress, (const QuoteServerInfo&), (override));
    MOCK_METHOD(void, SetServerAddressList, (const std::vector<QuoteServerInfo>&), (override));
    // The default action drops both arguments: the connect handler is not called, and IsConnected
    // keeps answering false until a test gives it an action.
    MOCK_METHOD(void, Connect, (std::shared_ptr<ConnectRequestInfo>, ConnectEventHandler), (override));
    MOCK_METHOD(void, DisConnect, (), (override));
    MOCK_METHOD(bool, IsConnected, (), (override));
    MOCK_METHOD(void, GetCommodityInfo, (std::shared_ptr<GetCommodityInfoRequest>, CommodityInfoCallback), (override));
    MOCK_METHOD(std::vector<CodeTableItem>, SearchCodeTable, (std::string, int, std::string, std::chrono::milliseconds),
                (override));
    MOCK_METHOD(int, SubscribeTickData, (UI_Key, int, const std::string&, const std::string&), (override));
    MOCK_METHOD(int, UnsubscribeTickData, (UI_Key, int, const std::string&, const std::string&), (override));
    MOCK_METHOD(void, RemoveEventHandlers, (std::wstring), (override));
    // By default the out arguments here and in GetServerAddressList keep what the caller put in
    // them.
    MOCK_METHOD(void, GetServerAddress, (QuoteServerInfo&), (override));
    MOCK_METHOD(void, GetServerAddressList, (std::vector<QuoteServerInfo>&), (override));
    MOCK_METHOD(void, SetRefreshFrequency, (const std::wstring&, std::uint32_t), (override));
    MOCK_METHOD(std::uint32_t, GetRefreshFrequency, (const std::wstring&), (override));
    // The parameter types have to match the interface exactly, down to const bool& beside bool, or
    // override fails to compile.
    MOCK_METHOD(void, AddSearchHistory, (const std::wstring&, const std::wstring&, const std::wstring&, const bool&, bool), (override));
    MOCK_METHOD(std::vector<CodeTableItem>, GetSearchHistory, (), (override));
    MOCK_METHOD(void, EnableBondsInfo, (), (override));
    MOCK_METHOD(bool, ChangeServer, (const std::wstring&, const std::wstring&), (override));
    using ConnectionStatus = std::map<std::string, std::string>;
    // The map type goes in through an alias because the preprocessor would split
    // std::map<std::string, std::string> at its comma into two macro arguments. ServerList exists
    // for the same reason.
    MOCK_METHOD(ConnectionStatus, GetCurrentConnectionStatus, (), (override));
    using ServerList = std::map<std::string, std::set<std::string>>;
    MOCK_METHOD(ServerList, GetAvailableServerList, (), (override));
    MOCK_METHOD(void, NotifyRemoteLogin, (), (override));
    MOCK_METHOD(void, ResetToken, (), (override));
    MOCK_METHOD(void, GetBondsInfo, (), (override));
};

class FakeLoginBackend : public LoginBackend {
public:
    std::wstring GetUri() override { return L"backend.login.dorn"; }
    MOCK_METHOD(void, SetExtraEventHandler1, (std::wstring, ExtraEventHandler), (override));
    MOCK_METHOD(void, SetExtraEventHandler2, (std::wstring, ExtraEventHandler), (override));
    MOCK_METHOD(void, SetLoginMsgEventHandler, (std::wstring, LoginMsgHandler), (override));
    MOCK_METHOD(void, SetPinDataEventHandler, (std::wstring, PinDataHandler), (override));
    MOCK_METHOD(void, SetChangePwdMsgEventHandler, (std::wstring, ChangePwdMsgHandler), (override));
    MOCK_METHOD(int, Init, (const char*, const char*), (override));
    MOCK_METHOD(bool, InitSdk, (const char*), (override));
    MOCK_METHOD(void, SetSdkVersion, (const char*), (override));
    MOCK_METHOD(int, RegisterLoginMsgCallback, (), (override));
    MOCK_METHOD(int, RegisterPinDataCallback, (), (override));
    MOCK_METHOD(int, RegisterChangePwdMsgCallback, (), (override));
    // Returns 0 by default and writes nothing to the buffer, so its content is whatever the caller
    // put there.
    MOCK_METHOD(int, GetL2ExpireDate, (char*), (override));
    MOCK_METHOD(int, ChangePassword, (const char*, const char*, const char*), (override));
    MOCK_METHOD(void, RefreshPin, (), (override));
    MOCK_METHOD(int, Login, (const char*, const char*, const char*), (override));
    MOCK_METHOD(void, Logout, (), (override));
    MOCK_METHOD(void, Close, (), (override));
};

// CountingFactory overrides no method that would make this one.
class FakeUpdateBackend : public UpdateBackend {
public:
    std::wstring GetUri() override { return L"backend.update.qx"; }
    MOCK_METHOD(void, Start, (), (override));
    MOCK_METHOD(void, Stop, (), (override));
    MOCK_METHOD(bool, IsStarted, (), (override));
    MOCK_METHOD(bool, SetUpdateRequest, (std::shared_ptr<UpdateRequest>), (override));
    MOCK_METHOD(void, CheckVersion, (), (override));
    MOCK_METHOD(void, StartDownload, (), (override));
    MOCK_METHOD(void, SetUpdateEventHandler, (const std::wstring&, UpdateEventHandler), (override));
    MOCK_METHOD(int, GetUpdateFileSize, (), (override));
    MOCK_METHOD(std::string, GetUpdateVersionInfo, (), (override));
    MOCK_METHOD(void, CancelDownload, (), (override));
};

// Serves its kinds for the uris of this system, exactly, and counts what it is asked.
class CountingFactory : public BackendFactory {
public:
    // Counts before comparing, so a refused uri raises marketCalls as well. The whole string must
    // match, including case: backend.market.dorn gives a new fake on each call,
    // backend.market.dorn2 gives null.
    std::shared_ptr<MarketBackend> CreateMarketBackend(const std::wstring& uri, const std::wstring& name) override
    {
        ++marketCalls;
        lastName = name;
        return uri == L"backend.market.dorn" ? std::make_shared<FakeMarketBackend>() : nullptr;
    }
    // Works like the market method with its own counter but ignores the name, so lastName holds
    // the name from the latest market request.
    std::shared_ptr<LoginBackend> CreateLoginBackend(const std::wstring& uri, const std::wstring&) override
    {
        ++loginCalls;
        return uri == L"backend.login.dorn" ? std::make_shared<FakeLoginBackend>() : nullptr;
    }

    // Atomic, so that calls arriving on several threads are all counted. lastName is a plain
    // string, to be read when no create call can be running.
    std::atomic<int> marketCalls{0};
    std::atomic<int> loginCalls{0};
    std::wstring lastName;
};

}  // namespace norvane::tessel::dataservice::test
