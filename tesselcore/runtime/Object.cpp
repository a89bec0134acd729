#include "tesselcore/runtime/Object.h"

#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/Utility.h"

#include <atomic>
#include <cstddef>
#include <new>

namespace norvane::tessel {

namespace {

// The allocation behind an attached object's handles: the count block with the holder, and the
// room the holder's control block is made in. Weak pointers on other threads may keep the
// control block past the counts and weak local references the counts past the control block, so
// each of the two gives up its part and the last one frees the allocation.
struct ObjectControl : ObjectCountBlock {
    static constexpr std::size_t kRoom = 32;

    std::atomic<std::int32_t> parts{2};
    alignas(std::max_align_t) std::byte room[kRoom];

    void ReleasePart()
    {
        if (parts.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }
};

// Places the holder's control block in the room of its ObjectControl, and gives up the control
// block's part when the last weak pointer lets it go, on whichever thread that happens.
template <typename T>
class ControlRoomAllocator {
public:
    using value_type = T;

    explicit ControlRoomAllocator(ObjectControl* control) : control_(control) {}
    template <typename U>
    ControlRoomAllocator(const ControlRoomAllocator<U>& other) : control_(other.control_)
    {
    }

    T* allocate(std::size_t count)
    {
        static_assert(sizeof(T) <= ObjectControl::kRoom && alignof(T) <= alignof(std::max_align_t));
        if (count != 1) {
            throw std::bad_alloc();
        }
        return reinterpret_cast<T*>(control_->room);
    }
    void deallocate(T*, std::size_t) { control_->ReleasePart(); }

    template <typename U>
    bool operator==(const ControlRoomAllocator<U>& other) const
    {
        return control_ == other.control_;
    }

private:
    template <typename>
    friend class ControlRoomAllocator;

    ObjectControl* control_;
};

}  // namespace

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

ObjectCountBlock* detail::AttachObject(Object* object)
{
    const std::shared_ptr<Object> owner = object->weakSelf_.lock();
    if (owner != nullptr && owner.get() == object) {
        throw Exception(L"StatusError: The object is already attached to a holder.");
    }
    auto* control = new ObjectControl;
    control->uses.store(1, std::memory_order_relaxed);
    control->weaks.store(2, std::memory_order_relaxed);
    control->holder = ObjectHolder(object, std::default_delete<Object>(), ControlRoomAllocator<Object>(control));
    object->self_.Release();
    object->self_.counts_ = control;
    object->weakSelf_ = control->holder;
    return control;
}

void detail::ReleaseLastUse(ObjectCountBlock* counts)
{
    // The object dies with this owner unless another thread still holds a pointer locked from its weak
    // self; the control block keeps the allocation until then.
    {
        const ObjectHolder owner = std::move(counts->holder);
    }
    if (counts->weaks.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        static_cast<ObjectControl*>(counts)->ReleasePart();
    }
}

void detail::ReleaseCounts(ObjectCountBlock* counts)
{
    static_cast<ObjectControl*>(counts)->ReleasePart();
}

}  // namespace norvane::tessel
