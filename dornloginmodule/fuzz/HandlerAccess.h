#pragma once
// The test-only friend through which the fuzz targets reach the SDK's private and protected
// handlers.

#include "dornloginmodule/CServiceClient.h"
#include "dornloginmodule/DornLoginModule.h"

#include <string>

namespace Dorn_SDK::testing {

struct HandlerAccess {
    static void onGetPinData(DornLoginModule& sdk, const bson::BSONObj& result, const bson::BSONObj& error) {
        sdk.onGetPinData(result, error, false);
    }
    static void notify(CServiceClient& service, const std::string& name, const bson::BSONObj& document) {
        service.notify(name, document);
    }
    // The folder that the configuration reads, without the rest of init.
    static void setConfigDir(DornLoginModule& sdk, const std::string& dir) {
        const std::lock_guard<std::mutex> lock(sdk.m_mutex);
        sdk.m_strConfigDir = dir;
    }
};

}  // namespace Dorn_SDK::testing
