#include "tesselcore/runtime/detail/Singletons.h"

#include "tesselcore/runtime/Application.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/Logger.h"
#include "tesselcore/runtime/ResourceLoader.h"

namespace norvane::tessel::detail {

namespace {

// Objects of one translation unit are destroyed in reverse order of definition: the application, then
// the logger, then the loader.
SingletonSlot<ResourceLoader> loaderSlot;
SingletonSlot<Logger> loggerSlot;
SingletonSlot<Application> applicationSlot;

}  // namespace

SingletonSlot<ResourceLoader>& LoaderSlot()
{
    return loaderSlot;
}

SingletonSlot<Logger>& LoggerSlot()
{
    return loggerSlot;
}

SingletonSlot<Application>& ApplicationSlot()
{
    return applicationSlot;
}

std::shared_ptr<ResourceLoader> StartedLoader()
{
    std::shared_ptr<ResourceLoader> loader = loaderSlot.Get();
    if (loader == nullptr) {
        throw Exception(L"StatusError: The library is not started.");
    }
    return loader;
}

}  // namespace norvane::tessel::detail
