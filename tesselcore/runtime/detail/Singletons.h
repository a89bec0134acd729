#pragma once

#include <memory>
#include <mutex>

namespace norvane::tessel {
class Application;
class Logger;
class ResourceLoader;
}  // namespace norvane::tessel

// The library's process-wide singletons, kept in one place so that at exit the logger is released
// (and flushes) before the loader it writes through.
namespace norvane::tessel::detail {

template <typename T>
class SingletonSlot {
public:
    std::shared_ptr<T> Get()
    {
        std::lock_guard lock(mutex_);
        return instance_;
    }
    // Installs `instance` and hands back the one it replaced, for the caller to release outside the lock.
    std::shared_ptr<T> Exchange(std::shared_ptr<T> instance)
    {
        std::lock_guard lock(mutex_);
        instance_.swap(instance);
        return instance;
    }
    // The installed instance, made by `make` when there is none.
    template <typename Make>
    std::shared_ptr<T> GetOrCreate(Make make)
    {
        std::lock_guard lock(mutex_);
        if (instance_ == nullptr) {
            instance_ = make();
        }
        return instance_;
    }

private:
    std::mutex mutex_;
    std::shared_ptr<T> instance_;
};

SingletonSlot<ResourceLoader>& LoaderSlot();
SingletonSlot<Logger>& LoggerSlot();
SingletonSlot<Application>& ApplicationSlot();

// The installed loader; a host that keeps its application or a window past shut-down gets a
// StatusError instead of a loader that is gone.
std::shared_ptr<ResourceLoader> StartedLoader();

}  // namespace norvane::tessel::detail
