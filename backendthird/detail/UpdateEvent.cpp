/*
 * Builds the event record handed to update handlers. The narrow texts all pass through the same
 * conversion, while the code and the size are copied unchanged. Each call allocates a fresh
 * response, so changing one event cannot affect another.
 */
#include "backendthird/detail/UpdateEvent.h"

#include "tesselcore/runtime/Utility.h"

namespace norvane::tessel::thirdbackend::detail {

std::shared_ptr<dataservice::UpdateResponse> MakeUpdateResponse(int code, const std::string& message,
                                                                 const UpdateEventTexts& texts,
                                                                 std::int32_t reportedSize)
{
    auto response = std::make_shared<dataservice::UpdateResponse>();
    response->code = code;
    response->current_version = Utility::ConvertString(texts.currentVersion);
    response->new_version = Utility::ConvertString(texts.newVersion);
    response->status = Utility::ConvertString(texts.status);
    response->message = Utility::ConvertString(message);
    response->downloaded_size = reportedSize;
    return response;
}

}  // namespace norvane::tessel::thirdbackend::detail
