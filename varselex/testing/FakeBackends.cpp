#include "varselex/testing/FakeBackends.h"

#include "dataservice/service/DataService.h"

namespace norvane::tessel::test {

FakeBackendFactory::FakeBackendFactory(std::shared_ptr<FakeMarketBackend> market, std::shared_ptr<FakeLoginBackend> login)
    : market_(std::move(market)), login_(std::move(login))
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

FakeBackends::FakeBackends()
{
    dataservice::ShutdownLibrary();
    dataservice::GetDataService()->RegisterBackendFactory(factory);
}

FakeBackends::~FakeBackends()
{
    dataservice::ShutdownLibrary();
}

}  // namespace norvane::tessel::test
