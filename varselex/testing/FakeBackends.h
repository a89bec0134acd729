#pragma once

#include "dataservice/service/BackendFactory.h"
#include "varselex/testing/FakeLoginBackend.h"
#include "varselex/testing/FakeMarketBackend.h"

#include <atomic>
#include <memory>
#include <string>

namespace norvane::tessel::test {

// Serves the fakes for the program's backend ids, "backend.market.dorn" and "backend.login.dorn",
// exactly, and nothing for any other id or kind.
class FakeBackendFactory : public dataservice::BackendFactory {
public:
    FakeBackendFactory(std::shared_ptr<FakeMarketBackend> market, std::shared_ptr<FakeLoginBackend> login);

    std::shared_ptr<dataservice::MarketBackend> CreateMarketBackend(const std::wstring& uri,
                                                                    const std::wstring& name) override;
    std::shared_ptr<dataservice::LoginBackend> CreateLoginBackend(const std::wstring& uri,
                                                                  const std::wstring& name) override;

private:
    std::shared_ptr<FakeMarketBackend> market_;
    std::shared_ptr<FakeLoginBackend> login_;
};

// The program's market and login backends replaced by fakes for one test: the data service starts
// afresh with a factory that serves them, and is shut down again at the end, so that no backend,
// handler or storage item reaches the next test.
class FakeBackends {
public:
    FakeBackends();
    ~FakeBackends();
    FakeBackends(const FakeBackends&) = delete;
    FakeBackends& operator=(const FakeBackends&) = delete;

    const std::shared_ptr<FakeMarketBackend> market = std::make_shared<FakeMarketBackend>();
    const std::shared_ptr<FakeLoginBackend> login = std::make_shared<FakeLoginBackend>();
    const std::shared_ptr<FakeBackendFactory> factory = std::make_shared<FakeBackendFactory>(market, login);
};

}  // namespace norvane::tessel::test
