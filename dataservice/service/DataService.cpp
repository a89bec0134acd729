/*
 * Makes, caches and hands out the market, login and update backends, and shuts the service down. A
 * Get operation runs through GetCached, which calls the matching Create operation only on a miss;
 * that one asks the registered factories through AskFactories. A factory must therefore be
 * registered before the first request it is to serve, and is not consulted once a backend of that
 * kind is cached. Close drops the handlers first and the clients second.
 */
#include "dataservice/service/DataService.h"

#include "dataservice/service/DataServiceImpl.h"
#include "tesselcore/runtime/LogRecord.h"

namespace norvane::tessel::dataservice {

namespace {

template <typename Backend>
using CreateOperation = std::shared_ptr<Backend> (BackendFactory::*)(const std::wstring&, const std::wstring&);

// The first non-empty answer of the factories, asked in set order under the factory lock.
template <typename Backend>
std::shared_ptr<Backend> AskFactories(std::shared_mutex& lock, const std::set<std::shared_ptr<BackendFactory>>& factories,
                                      CreateOperation<Backend> create, const std::wstring& uri, const std::wstring& name)
{
    // Held while the factories run: threads may create side by side, but registration waits, so a
    // factory must not register another from inside its create operation.
    std::shared_lock shared(lock);
    for (const std::shared_ptr<BackendFactory>& factory : factories) {
        if (std::shared_ptr<Backend> backend = (*factory.*create)(uri, name)) {
            return backend;
        }
    }
    return nullptr;
}

// The cached backend, made by `create` under the cache's exclusive lock when there is none yet.
template <typename Backend, typename Create>
std::shared_ptr<Backend> GetCached(std::shared_mutex& lock, std::shared_ptr<Backend>& cache, Create create)
{
    {
        std::shared_lock shared(lock);
        if (cache != nullptr) {
            return cache;
        }
    }
    std::unique_lock exclusive(lock);
    // Checked again because another thread may have filled the cache between the release of the
    // shared lock and this one. If create throws or gives an empty pointer, the cache stays empty
    // and the next call tries again.
    if (cache == nullptr) {
        cache = create();
    }
    return cache;
}

}  // namespace

// Before C++20 a default-constructed atomic has no defined value, and SetConnectEventHandler may
// read the flags before a client has ever reported.
DataService::Impl::Impl()
{
    for (std::atomic<bool>& flag : connected) {
        flag.store(false);
    }
}

// A client still held here was never closed by Close; a started one must be closed before it goes.
DataService::Impl::~Impl()
{
    for (const std::shared_ptr<comm::CommClient>& client : clients) {
        if (client != nullptr) {
            client->Close();
        }
    }
}

DataService::DataService()
    : impl_(std::make_unique<Impl>())
{
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that class.
DataService::~DataService() = default;

void DataService::Init()
{
    std::unique_lock lock(impl_->storageLock);
    impl_->LoadLocalStorage();
}

void DataService::RegisterBackendFactory(std::shared_ptr<BackendFactory> factory)
{
    // AskFactories dereferences each element of the set unchecked.
    if (factory == nullptr) {
        return;
    }
    std::unique_lock lock(impl_->factoryLock);
    impl_->factories.insert(std::move(factory));
}

std::shared_ptr<MarketBackend> DataService::CreateMarketBackend(const std::wstring& uri, const std::wstring& name)
{
    std::shared_ptr<MarketBackend> backend =
        AskFactories(impl_->factoryLock, impl_->factories, &BackendFactory::CreateMarketBackend, uri, name);
    if (backend == nullptr) {
        TESSEL_LOG(Trace) << L"Cannot create backend, market backend uri: " << uri;
    }
    return backend;
}

std::shared_ptr<LoginBackend> DataService::CreateLoginBackend(const std::wstring& uri, const std::wstring& name)
{
    std::shared_ptr<LoginBackend> backend =
        AskFactories(impl_->factoryLock, impl_->factories, &BackendFactory::CreateLoginBackend, uri, name);
    if (backend == nullptr) {
        TESSEL_LOG(Trace) << L"Cannot create backend, dornlogin backend uri: " << uri;
    }
    return backend;
}

std::shared_ptr<UpdateBackend> DataService::CreateUpdateBackend(const std::wstring& uri, const std::wstring& name)
{
    std::shared_ptr<UpdateBackend> backend =
        AskFactories(impl_->factoryLock, impl_->factories, &BackendFactory::CreateUpdateBackend, uri, name);
    if (backend == nullptr) {
        TESSEL_LOG(Trace) << L"Cannot create backend, market backend uri: " << uri;
    }
    return backend;
}

std::shared_ptr<MarketBackend> DataService::GetMarketBackend(const std::wstring& uri, const std::wstring& name)
{
    // Takes marketBackendLock first and factoryLock inside it, so a factory must not call this
    // getter while it creates a market backend.
    return GetCached(impl_->marketBackendLock, impl_->marketBackend, [&] { return CreateMarketBackend(uri, name); });
}

std::shared_ptr<LoginBackend> DataService::GetLoginBackend(const std::wstring& uri, const std::wstring& name)
{
    return GetCached(impl_->loginBackendLock, impl_->loginBackend, [&] { return CreateLoginBackend(uri, name); });
}

std::shared_ptr<UpdateBackend> DataService::GetUpdateBackend(const std::wstring& uri, const std::wstring& name)
{
    return GetCached(impl_->updateBackendLock, impl_->updateBackend, [&] { return CreateUpdateBackend(uri, name); });
}

void DataService::Close()
{
    // Moving the handlers to displaced puts off their destruction until handlerLock is free, since
    // what they captured may call back into the service when destroyed.
    impl_->ChangeHandlers([this](std::vector<std::shared_ptr<const void>>& displaced) {
        impl_->ForEachHandlerMap([&displaced](auto& map) {
            for (auto& [group, handler] : map) {
                displaced.push_back(std::move(handler));
            }
            map.clear();
        });
    });
    std::array<std::shared_ptr<comm::CommClient>, 3> closing;
    {
        std::lock_guard lock(impl_->clientLock);
        // The slots are emptied under the lock and the clients closed after it, because a push
        // client's connection report takes clientLock through Client.
        closing.swap(impl_->clients);
    }
    for (const std::shared_ptr<comm::CommClient>& client : closing) {
        if (client != nullptr) {
            client->Close();
        }
    }
}

void DataService::OnPushErrorEvent(int, int, unsigned int)
{
}

}  // namespace norvane::tessel::dataservice
