#include "tesselcore/runtime/Object.h"

#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/Utility.h"

namespace norvane::tessel {

Object::Object() = default;

Object::Object(const Object& other)
    : uuid_(other.GetUuid()), self_(other.self_), weakSelf_(other.weakSelf_)
{
    std::call_once(uuidMade_, [] {});
}

std::wstring Object::GetUuid() const
{
    std::call_once(uuidMade_, [this] { uuid_ = Utility::GetUuid(); });
    return uuid_;
}

Object::~Object() = default;

void detail::AttachObject(Object* object, ObjectHolder*& holder, ObjectCountBlock*& counts)
{
    const std::shared_ptr<Object> owner = object->weakSelf_.lock();
    if (owner != nullptr && owner.get() == object) {
        throw Exception(L"StatusError: The object is already attached to a holder.");
    }
    auto newHolder = std::make_unique<ObjectHolder>(object);
    object->self_.Release();
    object->self_.holder_ = newHolder.get();
    object->self_.counts_ = new ObjectCountBlock{1, 1};
    object->weakSelf_ = *newHolder;
    holder = newHolder.release();
    counts = object->self_.counts_;
}

}  // namespace norvane::tessel
