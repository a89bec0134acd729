/*
 * Default answers of a factory that serves nothing: the three create operations ignore uri and
 * name, so a kind that a derived class leaves alone yields an empty pointer.
 */
#include "dataservice/service/BackendFactory.h"

namespace norvane::tessel::dataservice {

BackendFactory::BackendFactory() = default;

BackendFactory::~BackendFactory() = default;

std::shared_ptr<MarketBackend> BackendFactory::CreateMarketBackend(const std::wstring&, const std::wstring&)
{
    return nullptr;
}

std::shared_ptr<LoginBackend> BackendFactory::CreateLoginBackend(const std::wstring&, const std::wstring&)
{
    return nullptr;
}

std::shared_ptr<UpdateBackend> BackendFactory::CreateUpdateBackend(const std::wstring&, const std::wstring&)
{
    return nullptr;
}

}  // namespace norvane::tessel::dataservice
