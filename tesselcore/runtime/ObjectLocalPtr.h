#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace norvane::tessel {

class Object;

// The one strong owner the framework keeps of an attached object; other threads reach the object
// only through weak pointers taken from it.
using ObjectHolder = std::shared_ptr<Object>;

// What every local handle and weak local reference of one object points at: the counts and the
// holder, in one allocation with the holder's control block. The counts are plain integers: handles
// are made, copied and released only on the thread that owns the object. The holder is empty once
// the last handle has gone.
struct ObjectCountBlock {
    std::int32_t uses = 0;
    std::int32_t weaks = 0;
    ObjectHolder holder;
};

namespace detail {

// Makes the count block {1 use, 1 weak} and the holder of a newly created object and points the
// object's back-reference at them; throws a StatusError Exception for an object that is already
// attached, which a second holder would delete twice.
ObjectCountBlock* AttachObject(Object* object);
// After the last handle: frees the count block when no weak local reference is left either, and
// releases the holder, which deletes the object unless another thread still holds it.
void ReleaseLastUse(ObjectCountBlock* counts);
// After the last weak local reference of an object without handles: frees the count block.
void ReleaseCounts(ObjectCountBlock* counts);

}  // namespace detail

template <typename T>
class ObjectLocalWeakPtr;

// A handle to an Object on its owning thread: one pointer to the count block, and a non-atomic use
// count there.
template <typename T>
class ObjectLocalPtr {
public:
    ObjectLocalPtr() = default;
    ObjectLocalPtr(std::nullptr_t) {}
    // Attaches a newly created object; a null object gives a null handle.
    explicit ObjectLocalPtr(T* object) { Attach(object); }
    ObjectLocalPtr(const ObjectLocalPtr& other) : counts_(other.counts_) { AddUse(); }
    ObjectLocalPtr(ObjectLocalPtr&& other) noexcept : counts_(std::exchange(other.counts_, nullptr)) {}
    // A handle of a base class of the same object.
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    ObjectLocalPtr(const ObjectLocalPtr<U>& other) : counts_(other.counts_)
    {
        AddUse();
    }
    ~ObjectLocalPtr() { Release(); }

    ObjectLocalPtr& operator=(const ObjectLocalPtr& other)
    {
        ObjectLocalPtr(other).Swap(*this);
        return *this;
    }
    ObjectLocalPtr& operator=(ObjectLocalPtr&& other) noexcept
    {
        ObjectLocalPtr(std::move(other)).Swap(*this);
        return *this;
    }

    void Reset() { Release(); }
    // Releases what the handle held, then attaches a newly created object.
    void Reset(T* object)
    {
        Release();
        Attach(object);
    }

    // A handle of another class of the same object, once the caller has established its class.
    template <typename U>
    ObjectLocalPtr<U> Cast() const
    {
        return ObjectLocalPtr<U>(counts_);
    }

    T* Get() const { return counts_ != nullptr ? static_cast<T*>(counts_->holder.get()) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return counts_ != nullptr; }
    // The number of live handles of the object; 0 for a null handle.
    std::int32_t UseCount() const { return counts_ != nullptr ? counts_->uses : 0; }

    template <typename U>
    bool operator==(const ObjectLocalPtr<U>& other) const
    {
        return counts_ == other.counts_;
    }
    bool operator==(std::nullptr_t) const { return counts_ == nullptr; }

private:
    template <typename>
    friend class ObjectLocalPtr;
    template <typename>
    friend class ObjectLocalWeakPtr;

    // A new handle on an existing count block.
    explicit ObjectLocalPtr(ObjectCountBlock* counts) : counts_(counts) { AddUse(); }

    void AddUse()
    {
        if (counts_ != nullptr) {
            ++counts_->uses;
        }
    }

    void Attach(T* object)
    {
        if (object != nullptr) {
            counts_ = detail::AttachObject(object);
        }
    }

    void Release()
    {
        ObjectCountBlock* counts = std::exchange(counts_, nullptr);
        if (counts != nullptr && --counts->uses == 0) {
            detail::ReleaseLastUse(counts);
        }
    }

    void Swap(ObjectLocalPtr& other) noexcept { std::swap(counts_, other.counts_); }

    ObjectCountBlock* counts_ = nullptr;
};

// A reference to an Object that counts in the weak count, so it never keeps the object alive; it
// locks to a new handle while the object has live handles.
template <typename T>
class ObjectLocalWeakPtr {
public:
    ObjectLocalWeakPtr() = default;
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    ObjectLocalWeakPtr(const ObjectLocalPtr<U>& handle) : counts_(handle.counts_)
    {
        AddWeak();
    }
    ObjectLocalWeakPtr(const ObjectLocalWeakPtr& other) : counts_(other.counts_) { AddWeak(); }
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    ObjectLocalWeakPtr(const ObjectLocalWeakPtr<U>& other) : counts_(other.counts_)
    {
        AddWeak();
    }
    ObjectLocalWeakPtr(ObjectLocalWeakPtr&& other) noexcept : counts_(std::exchange(other.counts_, nullptr)) {}
    ~ObjectLocalWeakPtr() { Release(); }

    ObjectLocalWeakPtr& operator=(const ObjectLocalWeakPtr& other)
    {
        Assign(other.counts_);
        return *this;
    }
    ObjectLocalWeakPtr& operator=(ObjectLocalWeakPtr&& other) noexcept
    {
        if (this != &other) {
            Release();
            counts_ = std::exchange(other.counts_, nullptr);
        }
        return *this;
    }
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    ObjectLocalWeakPtr& operator=(const ObjectLocalPtr<U>& handle)
    {
        Assign(handle.counts_);
        return *this;
    }

    void Reset() { Release(); }

    // A new handle while the object has live handles; a null handle once it is detached or gone.
    ObjectLocalPtr<T> Lock() const
    {
        if (counts_ == nullptr || counts_->uses <= 0) {
            return ObjectLocalPtr<T>();
        }
        return ObjectLocalPtr<T>(counts_);
    }
    bool Expired() const { return counts_ == nullptr || counts_->uses <= 0; }

private:
    template <typename>
    friend class ObjectLocalWeakPtr;
    friend ObjectCountBlock* detail::AttachObject(Object* object);

    void AddWeak()
    {
        if (counts_ != nullptr) {
            ++counts_->weaks;
        }
    }

    void Assign(ObjectCountBlock* counts)
    {
        if (counts == counts_) {
            return;
        }
        Release();
        counts_ = counts;
        AddWeak();
    }

    void Release()
    {
        ObjectCountBlock* counts = std::exchange(counts_, nullptr);
        if (counts != nullptr && --counts->weaks == 0 && counts->uses == 0) {
            detail::ReleaseCounts(counts);
        }
    }

    ObjectCountBlock* counts_ = nullptr;
};

}  // namespace norvane::tessel
