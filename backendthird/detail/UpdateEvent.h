#pragma once

#include "dataservice/service/ValueRecords.h"

#include <cstdint>
#include <memory>
#include <string>

namespace norvane::tessel::thirdbackend::detail {

// The codes of the backend's events.
enum UpdateEventCode : int {
    kNewVersion = 0,
    kFailure = 2,
    kNoNewVersion = 3,
    kProgress = 4,
    kPackageVerified = 99,
};

// The backend's narrow texts that every event carries, UTF-8 as the service sent them.
struct UpdateEventTexts {
    std::string currentVersion;
    std::string newVersion;
    std::string status;
};

// One event for the handlers, its texts decoded from UTF-8 with invalid sequences replaced.
std::shared_ptr<dataservice::UpdateResponse> MakeUpdateResponse(int code, const std::string& message,
                                                                 const UpdateEventTexts& texts,
                                                                 std::int32_t reportedSize);

}  // namespace norvane::tessel::thirdbackend::detail
