#pragma once

#include "dataservice/service/BackendFactory.h"
#include "varselex/testing/FakeLoginBackend.h"
#include "varselex/testing/FakeMarketBackend.h"
#include "varselex/testing/FakeUpdateBackend.h"

#include <atomic>
#include <memory>
#include <string>

namespace norvane::tessel::test {

// Serves the fakes for the program's backend ids, "backend.market.dorn", "backend.login.dorn" and
// "backend.update.qx", exactly, and nothing for any other id or kind; without an update fake it serves
// no update backend.
class FakeBackendFactory : public dataservice::BackendFactory {
public:
    FakeBackendFactory(std::shared_ptr<FakeMarketBackend> market, std::shared_ptr<FakeLoginBackend> login,
                       std::shared_ptr<FakeUpdateBackend> update);

    std::shared_ptr<dataservice::MarketBackend> CreateMarketBackend(const std::wstring& uri,
                                                                    const std::wstring& name) override;
    std::shared_ptr<dataservice::LoginBackend> CreateLoginBackend(const std::wstring& uri,
                                                                  const std::wstring& name) override;
    std::shared_ptr<dataservice::UpdateBackend> CreateUpdateBackend(const std::wstring& uri,
                                                                    const std::wstring& name) override;

private:
    std::shared_ptr<FakeMarketBackend> market_;
    std::shared_ptr<FakeLoginBackend> login_;
    std::shared_ptr<FakeUpdateBackend> update_;
};

// The program's backends replaced by fakes for one test: the data service starts afresh with a factory
// that serves them, and is shut down again at the end, so that no backend, handler or storage item
// reaches the next test. The update backend can be the program's own instead (ThirdBackendFactory's);
// the fake then stays unserved.
class FakeBackends {
public:
    enum class UpdateBackendKind { Fake, Program };

    explicit FakeBackends(UpdateBackendKind updateKind = UpdateBackendKind::Fake);
    ~FakeBackends();
    FakeBackends(const FakeBackends&) = delete;
    FakeBackends& operator=(const FakeBackends&) = delete;

    const std::shared_ptr<FakeMarketBackend> market = std::make_shared<FakeMarketBackend>();
    const std::shared_ptr<FakeLoginBackend> login = std::make_shared<FakeLoginBackend>();
    const std::shared_ptr<FakeUpdateBackend> update = std::make_shared<FakeUpdateBackend>();
    const std::shared_ptr<FakeBackendFactory> factory;
};

}  // namespace norvane::tessel::test
