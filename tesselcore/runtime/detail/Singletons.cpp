#include "tesselcore/runtime/detail/Singletons.h"

#include "tesselcore/runtime/Logger.h"
#include "tesselcore/runtime/ResourceLoader.h"

namespace norvane::tessel::detail {

namespace {

// Objects of one translation unit are destroyed in reverse order of definition: the logger first.
SingletonSlot<ResourceLoader> loaderSlot;
SingletonSlot<Logger> loggerSlot;

}  // namespace

SingletonSlot<ResourceLoader>& LoaderSlot()
{
    return loaderSlot;
}

SingletonSlot<Logger>& LoggerSlot()
{
    return loggerSlot;
}

}  // namespace norvane::tessel::detail
