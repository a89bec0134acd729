/*
 * Turns a backend uri into an update backend by one exact, case-sensitive comparison; a match
 * hands name to QxUpdateBackend::Create, and a mismatch is answered with a null pointer, not an
 * exception.
 */
#include "backendthird/ThirdBackendFactory.h"

#include "backendthird/QxUpdateBackend.h"

namespace norvane::tessel::thirdbackend {

ThirdBackendFactory::ThirdBackendFactory() = default;

ThirdBackendFactory::~ThirdBackendFactory() = default;

std::shared_ptr<dataservice::UpdateBackend> ThirdBackendFactory::CreateUpdateBackend(const std::wstring& uri,
                                                                                     const std::wstring& name)
{
    if (uri != L"backend.update.qx") {
        return nullptr;
    }
    return QxUpdateBackend::Create(name);
}

}  // namespace norvane::tessel::thirdbackend
