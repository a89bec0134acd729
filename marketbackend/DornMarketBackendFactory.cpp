/*
 * Supplies a new market backend, owned through a shared_ptr, to callers that ask by uri; the class
 * adds no fields, so one instance serves as well as another.
 */
#include "marketbackend/DornMarketBackendFactory.h"

#include "marketbackend/DornMarketBackend.h"

namespace norvane::tessel::marketDORN {

DornMarketBackendFactory::DornMarketBackendFactory() = default;
DornMarketBackendFactory::DornMarketBackendFactory(const DornMarketBackendFactory&) = default;
DornMarketBackendFactory::DornMarketBackendFactory(DornMarketBackendFactory&&) noexcept = default;
DornMarketBackendFactory& DornMarketBackendFactory::operator=(const DornMarketBackendFactory&) = default;
DornMarketBackendFactory& DornMarketBackendFactory::operator=(DornMarketBackendFactory&&) noexcept = default;
DornMarketBackendFactory::~DornMarketBackendFactory() = default;

std::shared_ptr<dataservice::MarketBackend> DornMarketBackendFactory::CreateMarketBackend(const std::wstring& uri,
                                                                                          const std::wstring& name)
{
    // The comparison is exact, case included. Callers must test for null, which is the sole sign
    // that the uri is not served here.
    if (uri != L"backend.market.dorn") {
        return nullptr;
    }
    // The backend's posting calls shared_from_this(), which needs an object already owned by a
    // shared_ptr.
    return std::make_shared<DornMarketBackend>(name);
}

}  // namespace norvane::tessel::marketDORN
