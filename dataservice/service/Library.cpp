#include "dataservice/service/DataService.h"

#include <openssl/crypto.h>

#include <mutex>

namespace norvane::tessel::dataservice {

namespace {

// The process-wide holder of the instance. Made on first use, so that it is ready even when another
// library's static initialiser asks for the instance before this library's own initialisers ran.
struct Holder {
    std::mutex mutex;
    std::shared_ptr<DataService> instance;
};

Holder& InstanceHolder()
{
    static Holder holder;
    return holder;
}

// The crypto library is set up once and never cleaned up: the process keeps using it after shutdown.
void InitialiseCrypto()
{
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS,
                        nullptr);
}

// The instance exists as soon as the library is loaded.
__attribute__((constructor)) void CreateInstanceAtLoad()
{
    DataService::GetInstance();
}

}  // namespace

std::shared_ptr<DataService> DataService::GetInstance()
{
    Holder& holder = InstanceHolder();
    std::lock_guard lock(holder.mutex);
    if (holder.instance == nullptr) {
        InitialiseCrypto();
        holder.instance.reset(new DataService());
    }
    return holder.instance;
}

std::shared_ptr<DataService> GetDataService()
{
    return DataService::GetInstance();
}

// The protobuf runtime is not shut down: a later GetInstance makes a fresh data service, and other
// libraries of the process use the same runtime.
void ShutdownLibrary()
{
    Holder& holder = InstanceHolder();
    std::shared_ptr<DataService> instance;
    {
        std::lock_guard lock(holder.mutex);
        instance = std::move(holder.instance);
    }
    if (instance != nullptr) {
        instance->Close();
    }
}

}  // namespace norvane::tessel::dataservice
