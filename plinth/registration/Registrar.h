#pragma once
// What every per-type registrar shares: member offsets measured on an instance, the steps
// that follow the field map, and the once-only guard of the registration entries.

#include "records/TypeCreator.h"

#include <recorda/recorda.h>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <map>
#include <string>

namespace rqservice::registration {

// The byte offset of a member within a record of class T, measured on an instance (offsetof
// is not defined for classes with virtual functions).
template <class T, class V>
int memberOffset(const T& probe, V T::*member) {
    return static_cast<int>(reinterpret_cast<const char*>(&(probe.*member)) - reinterpret_cast<const char*>(&probe));
}

// Type descriptor into s_desc, a default instance into the class's default static, a
// creator, then the registry.
template <class T>
void completeRegistration(StructDes*& desc, T*& defaults, int typeId, int parentTypeId, const std::string& className,
                          const std::map<int, FieldDes*>& fields) {
    desc = new StructDes(typeId, parentTypeId, className, fields);
    defaults = new T();
    const boost::shared_ptr<TypeCreator<T>> creator(new TypeCreator<T>());
    TypeManager::instance()->registerType(desc, creator);
}

// Runs the registrars on the first call only. The flag is claimed before any work, so a
// call after a first one that threw returns without retrying, as does a concurrent one.
template <class Registrars>
int runOnce(std::atomic<bool>& done, Registrars registrars) {
    if (!done.exchange(true)) {
        registrars();
    }
    return 0;
}

}  // namespace rqservice::registration
