/*
 * Puts fake backends in place of the program's for the lifetime of one object. The constructor
 * restarts the data service and registers a factory, which hands out the shared fakes when asked
 * for their exact ids. Tests hold the same fakes through the public members, so they can raise
 * events and read logs of the very objects that the pages use.
 */
#include "varselex/testing/FakeBackends.h"

#include "backendthird/ThirdBackendFactory.h"
#include "dataservice/service/DataService.h"

namespace norvane::tessel::test {

FakeBackendFactory::FakeBackendFactory(std::shared_ptr<FakeMarketBackend> market, std::shared_ptr<FakeLoginBackend> login,
                                       std::shared_ptr<FakeUpdateBackend> update)
    : market_(std::move(market)), login_(std::move(login)), update_(std::move(update))
{
}

std::shared_ptr<dataservice::MarketBackend> FakeBackendFactory::CreateMarketBackend(const std::wstring& uri,
                                                                                    const std::wstring&)
{
    return uri == market_->GetUri() ? market_ : nullptr;
}

std::shared_ptr<dataservice::LoginBackend> FakeBackendFactory::CreateLoginBackend(const std::wstring& uri,
                                                                                  const std::wstring&)
{
    return uri == login_->GetUri() ? login_ : nullptr;
}

std::shared_ptr<dataservice::UpdateBackend> FakeBackendFactory::CreateUpdateBackend(const std::wstring& uri,
                                                                                    const std::wstring&)
{
    // The null check comes first, since there is no update fake to ask for its id when the
    // program's backend is used.
    return update_ != nullptr && uri == update_->GetUri() ? update_ : nullptr;
}

// The factory copies the three pointers, so it must stay declared after them.
FakeBackends::FakeBackends(UpdateBackendKind updateKind)
    : factory(std::make_shared<FakeBackendFactory>(market, login, updateKind == UpdateBackendKind::Fake ? update : nullptr))
{
    dataservice::ShutdownLibrary();
    // Fetched only after the shutdown, so that the factories are registered with the new service
    // and not with one left by earlier code.
    const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
    service->RegisterBackendFactory(factory);
    if (updateKind == UpdateBackendKind::Program) {
        service->RegisterBackendFactory(std::make_shared<thirdbackend::ThirdBackendFactory>());
    }
}

FakeBackends::~FakeBackends()
{
    dataservice::ShutdownLibrary();
}

}  // namespace norvane::tessel::test
