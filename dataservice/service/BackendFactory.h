#pragma once

#include <memory>
#include <string>

namespace norvane::tessel::dataservice {

class LoginBackend;
class MarketBackend;
class UpdateBackend;

// Makes backends for a backend id ("backend.market.dorn", "backend.login.dorn", "backend.update.qx");
// a concrete factory overrides the operation of its kind and answers an empty pointer for any uri it
// does not serve.
class BackendFactory {
public:
    BackendFactory();
    BackendFactory(const BackendFactory&) = default;
    BackendFactory& operator=(const BackendFactory&) = default;
    virtual ~BackendFactory();

    virtual std::shared_ptr<MarketBackend> CreateMarketBackend(const std::wstring& uri, const std::wstring& name);
    virtual std::shared_ptr<LoginBackend> CreateLoginBackend(const std::wstring& uri, const std::wstring& name);
    virtual std::shared_ptr<UpdateBackend> CreateUpdateBackend(const std::wstring& uri, const std::wstring& name);
};

}  // namespace norvane::tessel::dataservice
