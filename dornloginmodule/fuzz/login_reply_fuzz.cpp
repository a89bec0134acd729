// The SDK's readers of what the login server answers. The bytes after the first go through the
// checks of the RPC stand-in's frame reader (bson::documentFromBytes, and the nesting that a
// frame leaves a body); the first byte picks the reader:
//   0 the "getIdentifyingCode" reply as its result, 1 as its error,
//   2 the password reply as its result, 3 as its error,
//   4 a push through notify to the session's handlers (the second byte picks its name),
//   5 the reading of the "getUserInfo" reply, 6 of the "queryGlobalFeaturePermissionInfo" reply,
//   7 the login reply of a first login (an odd second byte: as the error document), 8 of a re-login,
//   9 the session list of a full user, 10 the level-2 right,
//   11 the "loginoffline" reply (an odd second byte: as the error document), 12 the "kickUser" reply.

#include "dornloginmodule/testing/HandlerAccess.h"

#include "dornloginmodule/CServiceClient.h"
#include "dornloginmodule/DornLoginModule.h"

#include <wirro/Frame.h>

#include <registration/regist.h>
#include <tallbook/regist.h>

#include <bsoncompat/peer.h>

#include <kestu/BsonText.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using Dorn_SDK::testing::HandlerAccess;

constexpr int readers = 13;

Dorn_SDK::DornLoginModule& sdk() {
    static Dorn_SDK::DornLoginModule* const made = [] {
        rqservice::regist_StructsBase();
        rqservice::regist_Structs();
        rqservice::regist_ClientTraderCommon();
        Dorn_SDK::DornLoginModule* const facade = Dorn_SDK::DornLoginModule::getIns();
        facade->registerLoginMsgCb([](int status, std::string text) {
            if (status <= 0 || text.size() > 64) {
                std::abort();
            }
        });
        facade->registerGetPinDataCb([](const char* data, int length) {
            if (length < 0 || (length > 0 && !data)) {
                std::abort();
            }
            for (int index = 0; index < length; ++index) {
                static_cast<void>(*static_cast<const volatile char*>(data + index));
            }
        });
        return facade;
    }();
    return *made;
}

// A session of its own, outside the facade: what its replies start finds no service client.
Dorn_SDK::CProxyClient& session() {
    static Dorn_SDK::CProxyClient* const made = [] {
        auto* const proxy = new Dorn_SDK::CProxyClient();
        proxy->m_sigLoginStatus.connect([](Dorn_SDK::EProxyConnectionStatus status, std::string) {
            if (status < Dorn_SDK::PROXY_DISCONNECTED || status > Dorn_SDK::PROXY_LEVEL2_REVOKED) {
                std::abort();
            }
        });
        return proxy;
    }();
    return *made;
}

Dorn_SDK::CServiceClient& service() {
    static Dorn_SDK::CServiceClient* const made = [] {
        auto* const client = new Dorn_SDK::CServiceClient();
        client->start();
        HandlerAccess::registerPushes(session(), *client);
        client->setNotificationFunc([](std::string, bson::BSONObj document) { kestu::bsonToString(document); });
        return client;
    }();
    return *made;
}

void loginReply(bool relogin, bool asError, const bson::BSONObj& body) {
    Dorn_SDK::CProxyClient& proxy = session();
    proxy.setProxyLoginStatus(Dorn_SDK::PROXY_LOGGING_IN, std::string());
    const bson::BSONObj empty;
    HandlerAccess::onLogin(proxy, relogin, "u", asError ? empty : body, asError ? body : empty);
    // The post-login checks that a result 0 posted run before the next input.
    HandlerAccess::drainLoop(proxy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const int reader = data[0] % readers;
    const std::optional<bson::BSONObj> body =
        bson::documentFromBytes(reinterpret_cast<const char*>(data + 2), size - 2);
    if (!body || bson::nestingDepth(*body, wirro::maxFrameNesting - 1) > wirro::maxFrameNesting - 1) {
        return 0;
    }
    switch (reader) {
    case 0:
        HandlerAccess::onGetPinData(sdk(), *body, bson::BSONObj());
        break;
    case 1:
        HandlerAccess::onGetPinData(sdk(), bson::BSONObj(), *body);
        break;
    case 2:
    case 3: {
        const boost::function<void(bool, std::string)> handler = [](bool ok, std::string text) {
            if (ok && !text.empty()) {
                std::abort();
            }
        };
        const bson::BSONObj empty;
        service().on_updateDornUserPassword(reader == 2 ? *body : empty, reader == 3 ? *body : empty, false,
                                            const_cast<boost::function<void(bool, std::string)>*>(&handler));
        break;
    }
    case 4: {
        const char* const names[] = {"kickOut", "notifyAlluser", "pushStopUseLevel2", "other"};
        HandlerAccess::notify(service(), names[data[1] % 4], *body);
        break;
    }
    case 5: {
        kestu::RQError error;
        boost::shared_ptr<rqservice::IData> record;
        Dorn_SDK::readUserInfoReply(*body, error, record);
        break;
    }
    case 6: {
        boost::shared_ptr<rqservice::CGlobalFeaturePermissionInfo> info;
        Dorn_SDK::readGlobalFeaturePermissionReply(*body, info);
        break;
    }
    case 7:
    case 8:
        loginReply(reader == 8, reader == 7 && (data[1] & 1) != 0, *body);
        break;
    case 9:
        HandlerAccess::parseAddressList(session(), *body);
        break;
    case 10:
        HandlerAccess::parseLevel2Auth(session(), *body);
        break;
    case 11: {
        const bool asError = (data[1] & 1) != 0;
        session().setProxyLoginStatus(Dorn_SDK::PROXY_LOGGING_IN, std::string());
        HandlerAccess::onLoginOffline(session(), asError ? bson::BSONObj() : *body, asError ? *body : bson::BSONObj());
        break;
    }
    default:
        HandlerAccess::onKickedUser(session(), *body, bson::BSONObj());
        break;
    }
    return 0;
}
