#pragma once

#include <atomic>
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
// holder, in one allocation with the holder's control block. Handles and weak local references are
// made, copied and locked on the thread that owns the object; but the object's own members, handles
// and weak references among them, go on whichever thread drops its last owner, which may be another
// thread holding a pointer locked from the object's weak self. So every count is atomic. The holder
// is empty once the last handle has gone.
struct ObjectCountBlock {
    std::atomic<std::int32_t> uses{0};
    // The weak local references, and one more for all the handles together while there are any: the
    // count that reaches 0 last frees the block, on whichever thread that is.
    std::atomic<std::int32_t> weaks{0};
    ObjectHolder holder;
};

namespace detail {

// Makes the count block {1 use, 2 weaks: the object's weak self and the handles'} and the holder of a
// newly created object and points the object's back-reference at them; throws a StatusError
// Exception for an object that is already attached, which a second holder would delete twice.
ObjectCountBlock* AttachObject(Object* object);
// After the last handle: releases the holder, which deletes the object unless another thread still
// holds it, and then the handles' weak count.
void ReleaseLastUse(ObjectCountBlock* counts);
// After the last weak count: frees the count block.
void ReleaseCounts(ObjectCountBlock* counts);

}  // namespace detail

template <typename T>
class ObjectLocalWeakPtr;

// A handle to an Object on its owning thread: one pointer to the count block, and a use count there.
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
    std::int32_t UseCount() const { return counts_ != nullptr ? counts_->uses.load(std::memory_order_relaxed) : 0; }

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
    // A handle that takes over a use already counted.
    struct Counted {};
    ObjectLocalPtr(ObjectCountBlock* counts, Counted) : counts_(counts) {}

    void AddUse()
    {
        if (counts_ != nullptr) {
            counts_->uses.fetch_add(1, std::memory_order_relaxed);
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
        if (counts != nullptr && counts->uses.fetch_sub(1, std::memory_order_acq_rel) == 1) {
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

    // A new handle while the object has live handles; a null handle once it is detached or gone. The
    // last handle may go on another thread meanwhile: a use is added only to a count above 0.
    ObjectLocalPtr<T> Lock() const
    {
        if (counts_ == nullptr) {
            return ObjectLocalPtr<T>();
        }
        std::int32_t uses = counts_->uses.load(std::memory_order_relaxed);
        do {
            if (uses == 0) {
                return ObjectLocalPtr<T>();
            }
        } while (!counts_->uses.compare_exchange_weak(uses, uses + 1, std::memory_order_acq_rel,
                                                      std::memory_order_relaxed));
        return ObjectLocalPtr<T>(counts_, typename ObjectLocalPtr<T>::Counted());
    }
    bool Expired() const { return counts_ == nullptr || counts_->uses.load(std::memory_order_acquire) == 0; }

private:
    template <typename>
    friend class ObjectLocalWeakPtr;
    friend ObjectCountBlock* detail::AttachObject(Object* object);

    void AddWeak()
    {
        if (counts_ != nullptr) {
            counts_->weaks.fetch_add(1, std::memory_order_relaxed);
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
        if (counts != nullptr && counts->weaks.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            detail::ReleaseCounts(counts);
        }
    }

    ObjectCountBlock* counts_ = nullptr;
};

}  // namespace norvane::tessel
