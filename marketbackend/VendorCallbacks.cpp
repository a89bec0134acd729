#include "marketbackend/VendorCallbacks.h"

#include "marketbackend/DornMarketBackend.h"
#include "marketbackend/VendorSubscriptionRegistry.h"
#include "tesselcore/runtime/LogRecord.h"

#include <algorithm>
#include <cstring>

namespace norvane::tessel::marketDORN {

namespace {

std::shared_ptr<DornMarketBackend> Target()
{
    return VendorSubscriptionRegistry::Instance().GetCallbackTarget();
}

// A zero-filled event; the message is cut to fit its field.
std::shared_ptr<ConnectResponseInfo> MakeEvent(int status, int market, int value, const std::string& message)
{
    auto event = std::make_shared<ConnectResponseInfo>();
    event->status = status;
    event->market = market;
    event->value = value;
    std::memcpy(event->message, message.data(), std::min(message.size(), sizeof event->message - 1));
    return event;
}

}  // namespace

void ConnectCallBack(int code, std::string message)
{
    TESSEL_LOG(Trace) << L"DORN ConnectCallBack Message: " << code << L", " << message;
    const std::shared_ptr<DornMarketBackend> backend = Target();
    if (backend == nullptr) {
        TESSEL_LOG(Error) << L"DORNBackend pointer in InitCallBack() is NULL ";
        return;
    }
    std::shared_ptr<ConnectResponseInfo> event = MakeEvent(code, 0, 0, message);
    if (code == tolm::kConnected) {
        backend->m_IsConnected = true;
        if (!backend->m_IsStopping) {
            backend->PostConnectCallback(event);
        }
    }
    backend->PostConnectEvent(std::move(event));
}

}  // namespace norvane::tessel::marketDORN
