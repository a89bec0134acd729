/*
 * Connects the login form to the quote servers and turns what comes back into the form's tip and
 * progress. ConnectToHqServer reads the configuration, hands over the server list, sees to the
 * bond table and then starts the connection. The answer to the request goes to OnConnectResult,
 * later reports to OnConnectEvent, both through WindowThreadContext because they change the form.
 * They share marketConnected_ and lastFeedReport_, from which ShowConnectingTip decides whether
 * and what to show.
 */
#include "varselex/login/LoginElement.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "dataservice/service/QuoteServerInfo.h"
#include "dataservice/service/ValueRecords.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/runtime/WindowThreadContext.h"
#include "varselex/bonds/BondTable.h"
#include "varselex/login/WholeNumber.h"

#include <exception>
#include <optional>
#include <vector>

namespace norvane::tessel::test {

namespace {

// OnConnectResult takes this status as success, and OnConnectEvent keeps it out of the feed
// reports.
constexpr int kConnected = 2;
constexpr int kLevelOne = 101;
constexpr int kLevelTwo = 102;
constexpr int kTradeDateChange = 200;

// The quote servers of the configuration's first site, in order. Every entry carries the token of
// the first server object; an object without a usable port is left out with an error line.
std::vector<dataservice::QuoteServerInfo> ServerList(const std::shared_ptr<Json>& config)
{
    std::vector<dataservice::QuoteServerInfo> servers;
    const std::shared_ptr<Json> objects = config->Get(L"/Servers/0/server");
    if (objects == nullptr) {
        return servers;
    }
    const std::int32_t count = static_cast<std::int32_t>(objects->GetLength(L""));
    std::string token;
    // Read before the loop, so the token reaches every entry even when the first object itself is
    // skipped for its port.
    if (const std::shared_ptr<Json> first = objects->Get(0)) {
        token = Utility::ConvertString(first->GetString(L"/token", L""));
    }
    for (std::int32_t i = 0; i < count; ++i) {
        const std::shared_ptr<Json> object = objects->Get(i);
        const std::string portText = Utility::ConvertString(object->GetString(L"/port", L""));
        // Ports "8001", "abc" and "8003" give two servers, in that order, and one error line.
        const std::optional<std::int32_t> port = WholeNumber(portText);
        if (!port) {
            TESSEL_LOG(Error) << L"quote server " << i << L" of config.json has no whole-number port: skipped";
            continue;
        }
        dataservice::QuoteServerInfo server;
        server.port = *port;
        server.ip = Utility::ConvertString(object->GetString(L"/ip", L""));
        server.username = Utility::ConvertString(object->GetString(L"/username", L""));
        server.password = Utility::ConvertString(object->GetString(L"/password", L""));
        server.token = token;
        servers.push_back(std::move(server));
    }
    return servers;
}

// The configuration, in clear while the guard lives; an empty document when it cannot be read.
std::shared_ptr<Json> LoadConfig()
{
    try {
        const FileEncrypter guard("");
        // The file is read before the guard is destroyed at the end of the block, so it must stay
        // inside the try.
        return Json::Load(L"/config/config.json");
    } catch (const std::exception& failure) {
        TESSEL_LOG(Error) << L"config.json: " << std::string(failure.what());
    }
    return Json::Create();
}

}  // namespace

// Each early return leaves an error line and no connection. marketConnected_ then stays as it was,
// and OnSettingButton keeps refusing to open the dialog while it is false.
void LoginElement::ConnectToHqServer(const std::wstring& uri, const std::wstring& site)
{
    ShowTip(L"正在连接行情服务器");
    const std::shared_ptr<Json> config = LoadConfig();
    if (!config->Exist(L"/Servers")) {
        TESSEL_LOG(Error) << L"config.json has no /Servers: no quote server to connect to";
        return;
    }
    std::vector<dataservice::QuoteServerInfo> servers;
    // Any other site leaves the list empty, and the empty list is still handed to the backend.
    if (site == L"dorn") {
        servers = ServerList(config);
    }
    const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
    std::shared_ptr<dataservice::MarketBackend> market = service->GetMarketBackend(uri, L"");
    if (market == nullptr) {
        TESSEL_LOG(Error) << L"ptrDornMarketbackEnd is empty!";
        return;
    }
    market->SetServerAddressList(servers);
    // The table is downloaded only while it is empty. If it is still empty afterwards, that is
    // logged and the connection goes ahead.
    if (BondTable::Empty()) {
        BondTable::Download();
        if (BondTable::Empty()) {
            TESSEL_LOG(Error) << L"债券基本信息BondsInfo获取失败！";
        }
    }
    market = service->GetMarketBackend(uri, L"");
    if (market == nullptr) {
        TESSEL_LOG(Error) << L"ptrDornMarketbackEnd is empty!";
        return;
    }
    using Context = WindowThreadContext<LoginElement>;
    using Handler = void(std::shared_ptr<dataservice::ConnectResponseInfo>&);
    market->EnableBondsInfo();
    market->Start();
    market->Connect(std::make_shared<dataservice::ConnectRequestInfo>(),
                    Context::Wrap<Handler>(this, [this](std::shared_ptr<dataservice::ConnectResponseInfo>& info) {
                        OnConnectResult(info);
                    }));
    market->SetConnectEventHandler(GetUuid(), Context::Wrap<Handler>(this, [this](std::shared_ptr<dataservice::ConnectResponseInfo>& info) {
        OnConnectEvent(info);
    }));
}

// Another status than connected is passed over here; the tip for a connection still under way
// comes from OnConnectEvent. The flag is set before the closing check, and from then on
// ShowConnectingTip stays silent.
void LoginElement::OnConnectResult(std::shared_ptr<dataservice::ConnectResponseInfo> info)
{
    if (info == nullptr) {
        TESSEL_LOG(Error) << L"ptrConnectResponseInfo is empty!";
        return;
    }
    if (info->status != kConnected) {
        return;
    }
    marketConnected_ = true;
    ShowTip(L"");
    SetProgress(kFullProgress);
    CloseWhenBothSucceeded();
}

// Sorts reports by market and status. Market 0 with status 5 is a feed report and goes into the
// connecting tip. Market 1 with 101 is logged and shown, market 2 with 102 is only logged, and
// market 0 with 101 is dropped.
void LoginElement::OnConnectEvent(std::shared_ptr<dataservice::ConnectResponseInfo> info)
{
    if (info == nullptr) {
        return;
    }
    const std::wstring message = Utility::ConvertString(info->MessageText());
    const bool levelSwitch = info->status == kLevelOne || info->status == kLevelTwo;
    if (info->market == 0 && !levelSwitch && info->status != kTradeDateChange && info->status != kConnected) {
        // A report without text keeps the previous one, so the tip does not lose its detail.
        if (!message.empty()) {
            lastFeedReport_ = message;
        }
        ShowConnectingTip();
        return;
    }
    if (!levelSwitch || (info->market != 1 && info->market != 2)) {
        return;
    }
    TESSEL_LOG(Trace) << message << L"(nError = " << info->status << L")";
    if (info->status == kLevelOne) {
        ShowTip(message);
    }
}

// The tip belongs to the time between a successful login and the market connection. Outside it, a
// feed report is kept but not shown, so it does not overwrite the login's own messages.
void LoginElement::ShowConnectingTip()
{
    if (!loginSucceeded_ || marketConnected_) {
        return;
    }
    ShowTip(lastFeedReport_.empty() ? L"正在连接行情服务器" : L"正在连接行情服务器：" + lastFeedReport_);
}

}  // namespace norvane::tessel::test
