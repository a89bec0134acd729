// The SDK's readers of what the login server answers. The bytes after the first go through the
// checks of the RPC stand-in's frame reader (bson::documentFromBytes, and the nesting that a
// frame leaves a body); the first byte picks the reader:
//   0 the "getIdentifyingCode" reply as its result, 1 as its error,
//   2 the password reply as its result, 3 as its error,
//   4 a push through notify (the second byte picks its name),
//   5 the reading of the "getUserInfo" reply, 6 of the "queryGlobalFeaturePermissionInfo" reply.

#include "HandlerAccess.h"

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

constexpr int readers = 7;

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

Dorn_SDK::CServiceClient& service() {
    static Dorn_SDK::CServiceClient* const made = [] {
        auto* const client = new Dorn_SDK::CServiceClient();
        client->start();
        for (const char* push : {"kickOut", "notifyAlluser", "pushStopUseLevel2"}) {
            client->addPushFunction(push, Dorn_SDK::PushHandler());
        }
        client->setNotificationFunc([](std::string, bson::BSONObj document) { kestu::bsonToString(document); });
        return client;
    }();
    return *made;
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
    default: {
        boost::shared_ptr<rqservice::CGlobalFeaturePermissionInfo> info;
        Dorn_SDK::readGlobalFeaturePermissionReply(*body, info);
        break;
    }
    }
    return 0;
}
