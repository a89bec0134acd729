#pragma once

#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <memory>
#include <mutex>
#include <string>

namespace norvane::tessel {

// The base of every framework object that lives in a document: a uuid and handles to itself.
class Object {
public:
    Object();
    // The copy has the same uuid, and its handles designate the object it was copied from until it is
    // attached itself; only copy constructors of subclasses use it.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Made on first use: most objects are never asked for theirs.
    std::wstring GetUuid() const;
    // A new handle while the object is attached and has live handles; otherwise a null handle.
    ObjectLocalPtr<Object> GetObjectLocalPtr() const { return self_.Lock(); }
    // The pointer other threads keep; empty for an object never attached.
    std::weak_ptr<Object> GetObjectWeakPtr() const { return weakSelf_; }

private:
    friend ObjectCountBlock* detail::AttachObject(Object* object);

    // Destroyed in reverse order: the weak self, then the back-reference, then the uuid.
    mutable std::once_flag uuidMade_;
    mutable std::wstring uuid_;
    ObjectLocalWeakPtr<Object> self_;
    std::weak_ptr<Object> weakSelf_;
};

}  // namespace norvane::tessel
