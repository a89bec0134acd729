/*
 * Turns a uri into a login backend, comparing the whole text, so another case or an extra blank
 * gives null. The factory has no data of its own, so its copies are interchangeable.
 */
#include "loginbridge/backend/DornLoginBackendFactory.h"

#include "loginbridge/backend/DORNLoginBackend.h"

namespace norvane::tessel::dornlogin {

DornLoginBackendFactory::DornLoginBackendFactory() = default;
DornLoginBackendFactory::DornLoginBackendFactory(const DornLoginBackendFactory&) = default;
DornLoginBackendFactory& DornLoginBackendFactory::operator=(const DornLoginBackendFactory&) = default;
DornLoginBackendFactory::~DornLoginBackendFactory() = default;

std::shared_ptr<dataservice::LoginBackend> DornLoginBackendFactory::CreateLoginBackend(const std::wstring& uri,
                                                                                       const std::wstring& name)
{
    if (uri != L"backend.login.dorn") {
        return nullptr;
    }
    // Shared ownership from the start is what lets the backend hand weak references to the SDK's
    // callbacks.
    return std::make_shared<DORNLoginBackend>(name);
}

}  // namespace norvane::tessel::dornlogin
