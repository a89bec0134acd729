#pragma once

#include "dataservice/service/BackendFactory.h"

#include <memory>
#include <string>

namespace norvane::tessel::marketDORN {

// Makes a new DornMarketBackend for the uri "backend.market.dorn" and nothing for any other; keeps
// no reference to what it made.
class DornMarketBackendFactory : public dataservice::BackendFactory {
public:
    DornMarketBackendFactory();
    DornMarketBackendFactory(const DornMarketBackendFactory&);
    DornMarketBackendFactory(DornMarketBackendFactory&&) noexcept;
    DornMarketBackendFactory& operator=(const DornMarketBackendFactory&);
    DornMarketBackendFactory& operator=(DornMarketBackendFactory&&) noexcept;
    ~DornMarketBackendFactory() override;

    std::shared_ptr<dataservice::MarketBackend> CreateMarketBackend(const std::wstring& uri,
                                                                    const std::wstring& name) override;
};

}  // namespace norvane::tessel::marketDORN
