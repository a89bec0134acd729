/*
 * Keeps two key-value stores for DataService, a session store held in memory and a local store
 * that is also saved to a file. One shared mutex guards both: reads share it, changes take it
 * exclusively. Loading and flushing go through the storage file and format helpers, and their
 * framework exceptions are logged here instead of reaching the caller.
 */
#include "dataservice/service/DataService.h"

#include "dataservice/service/DataServiceImpl.h"
#include "dataservice/service/LocalStorageFile.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Utility.h"

namespace norvane::tessel::dataservice {

namespace {

const std::wstring kLocalStoragePath = L"/local-storage";

// Returns a copy made under the shared lock, so the result stays valid when the item is later
// changed. A missing key and a stored empty value both give an empty string.
std::wstring ItemOf(std::shared_mutex& lock, const StorageMap& storage, const std::wstring& key)
{
    std::shared_lock shared(lock);
    const auto found = storage.find(key);
    return found != storage.end() ? found->second : std::wstring();
}

}  // namespace

void DataService::Impl::LoadLocalStorage()
{
    try {
        detail::RemoveStaleReplacement(kLocalStoragePath);
        // Decoded pairs are merged into the map, replacing equal keys and leaving others in place.
        DecodeLocalStorage(Utility::LoadBinaryFile(kLocalStoragePath), localStorage);
    } catch (const Exception& failure) {
        TESSEL_LOG(Error) << L"LoadLocalStorage error: " << failure.GetMessageAsString();
    }
}

// Takes no lock itself: the DataService members that call it already hold storageLock exclusively,
// and locking it again on the same thread would be undefined behaviour. After a failed save the
// map in memory keeps its contents.
void DataService::Impl::FlushLocalStorage()
{
    try {
        detail::ReplaceResourceFile(kLocalStoragePath, EncodeLocalStorage(localStorage));
    } catch (const Exception& failure) {
        TESSEL_LOG(Error) << L"FlushLocalStorage error: " << failure.GetMessageAsString();
    }
}

std::wstring DataService::GetSessionStorageItem(std::wstring key)
{
    return ItemOf(impl_->storageLock, impl_->sessionStorage, key);
}

void DataService::SetSessionStorageItem(std::wstring key, std::wstring value)
{
    std::unique_lock lock(impl_->storageLock);
    impl_->sessionStorage.insert_or_assign(std::move(key), std::move(value));
}

void DataService::RemoveSessionStorageItem(std::wstring key)
{
    std::unique_lock lock(impl_->storageLock);
    impl_->sessionStorage.erase(key);
}

std::wstring DataService::GetLocalStorageItem(std::wstring key)
{
    return ItemOf(impl_->storageLock, impl_->localStorage, key);
}

bool DataService::SetLocalStorageItem(std::wstring key, std::wstring value)
{
    // Lengths are counted in UTF-16 units, as the file stores them, and before the lock is taken.
    // The limit is 0xA00000 / 2 = 5,242,880 units, so an accepted item also passes the reader's
    // length check.
    const std::size_t keyUnits = Utf16Length(key);
    const std::size_t valueUnits = Utf16Length(value);
    if (keyUnits > kLocalStorageMaxUnits || valueUnits > kLocalStorageMaxUnits) {
        TESSEL_LOG(Error) << L"SetLocalStorageItem refused: a key of " << keyUnits << L" and a value of " << valueUnits
                          << L" UTF-16 code units; each may have at most " << kLocalStorageMaxUnits << L".";
        return false;
    }
    std::unique_lock lock(impl_->storageLock);
    // Changes memory only; RemoveLocalStorageItem and FlushLocalStorage write the whole map out.
    impl_->localStorage.insert_or_assign(std::move(key), std::move(value));
    return true;
}

void DataService::RemoveLocalStorageItem(std::wstring key)
{
    std::unique_lock lock(impl_->storageLock);
    impl_->localStorage.erase(key);
    impl_->FlushLocalStorage();
}

void DataService::FlushLocalStorage()
{
    std::unique_lock lock(impl_->storageLock);
    impl_->FlushLocalStorage();
}

}  // namespace norvane::tessel::dataservice
