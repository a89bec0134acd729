/*
 * Checks how an Object is counted and destroyed through ObjectLocalPtr handles, ObjectLocalWeakPtr
 * references beside them, and standard weak or shared pointers that may go to another thread. The
 * tests make a Tracked, whose destructor raises a counter owned by the test, release references in
 * a chosen order, and compare the counter, use counts and expiry between the steps. An object that
 * was neither attached to a handle nor copied from an attached one gives out no handles at all.
 * Tests with threads order them by promises, joins or an atomic flag, so the checks hold whatever
 * the timing.
 */
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/Object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <future>
#include <thread>

namespace norvane::tessel {
namespace {

// Records where and whether it was destroyed.
class Tracked : public Object {
public:
    // The counter is borrowed and must outlive the object, so the tests declare it before their
    // handles.
    explicit Tracked(std::atomic<int>* destroyed) : destroyed_(destroyed) {}
    // A copy shares the counter pointer, so the death of a copy is counted together with that of
    // its original.
    Tracked(const Tracked& other) = default;
    ~Tracked() override
    {
        destroyedOn = std::this_thread::get_id();
        ++*destroyed_;
    }

    // A plain static without a lock: read it on the thread that destroyed the object, or after
    // joining that thread.
    static inline std::thread::id destroyedOn;

private:
    std::atomic<int>* destroyed_;
};

// Gives the weak reference test a handle of a derived type to convert to a reference of its base.
class Derived : public Tracked {
public:
    using Tracked::Tracked;
};

TEST(Object, NeverAttachedGivesNoHandles)
{
    std::atomic<int> destroyed = 0;
    Tracked object(&destroyed);
    EXPECT_FALSE(object.GetObjectLocalPtr());
    EXPECT_TRUE(object.GetObjectWeakPtr().expired());
    EXPECT_FALSE(object.GetUuid().empty());
    // Ids differ between separately made objects even when neither was ever attached.
    EXPECT_NE(Tracked(&destroyed).GetUuid(), object.GetUuid());
}

TEST(ObjectLocalPtr, LastReleaseDestroysTheObject)
{
    std::atomic<int> destroyed = 0;
    ObjectLocalPtr<Tracked> first(new Tracked(&destroyed));
    const std::weak_ptr<Object> weakSelf = first->GetObjectWeakPtr();
    // Conversion to the base and a cast back join the same count: first, asBase and viaObject make
    // 3, while weakSelf adds nothing.
    ObjectLocalPtr<Object> asBase = first;
    ObjectLocalPtr<Tracked> viaObject = first->GetObjectLocalPtr().Cast<Tracked>();
    EXPECT_EQ(first.UseCount(), 3);
    EXPECT_EQ(viaObject.Get(), first.Get());
    EXPECT_TRUE(asBase == first);

    // A move hands its share over without counting, so the total stays 3 and the source is left
    // empty.
    ObjectLocalPtr<Tracked> moved = std::move(viaObject);
    EXPECT_FALSE(viaObject);
    EXPECT_EQ(first.UseCount(), 3);

    // Two of the three handles go, one by Reset and one by assigning null; the object must live on
    // with moved alone.
    first.Reset();
    asBase = nullptr;
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(moved.UseCount(), 1);
    EXPECT_FALSE(weakSelf.expired());

    moved.Reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Tracked::destroyedOn, std::this_thread::get_id());
    EXPECT_TRUE(weakSelf.expired());
}

TEST(ObjectLocalPtr, ResetAttachesTheNewObjectAfterReleasingTheOld)
{
    std::atomic<int> destroyed = 0;
    ObjectLocalPtr<Tracked> handle(new Tracked(&destroyed));
    // The first object dies inside this call, and the new one starts its own count at 1.
    handle.Reset(new Tracked(&destroyed));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(handle.UseCount(), 1);
    handle.Reset(nullptr);
    EXPECT_FALSE(handle);
    EXPECT_EQ(destroyed, 2);
}

TEST(ObjectLocalPtr, ObjectHeldByAnotherThreadSurvivesTheLastRelease)
{
    std::atomic<int> destroyed = 0;
    ObjectLocalPtr<Tracked> handle(new Tracked(&destroyed));
    // The raw pointer stays usable after the handle is reset below only because the other thread
    // still owns the object.
    Tracked* object = handle.Get();

    std::promise<void> locked;
    std::promise<void> release;
    // The thread signals after it has locked the weak pointer; if the handle went earlier, the
    // lock could fail and the object would die on the wrong thread.
    std::thread holder([weak = object->GetObjectWeakPtr(), &locked, released = release.get_future()]() mutable {
        std::shared_ptr<Object> strong = weak.lock();
        locked.set_value();
        released.wait();
    });
    locked.get_future().wait();

    // With no handle left, the object lives on but gives out no new local handle, although its
    // weak pointer can still be locked.
    handle.Reset();
    EXPECT_EQ(destroyed, 0);
    EXPECT_FALSE(object->GetObjectLocalPtr());
    EXPECT_FALSE(object->GetObjectWeakPtr().expired());

    // Read before the join, because a joined thread object no longer reports the id.
    const std::thread::id holderId = holder.get_id();
    // Lets the lambda return, which destroys its shared pointer and so runs the destructor on that
    // thread.
    release.set_value();
    holder.join();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Tracked::destroyedOn, holderId);
}

// The handle, a weak local reference and a weak pointer released on another thread share one
// allocation with the object's holder: in every order of release the object dies with the last handle
// and the references left behind stay readable (a sanitizer build catches a use after free or a leak).
TEST(ObjectLocalPtr, SharedAllocationOutlastsWhicheverReferenceGoesLast)
{
    enum Reference { Handle, LocalWeak, ThreadWeak };
    // next_permutation reaches all 3! = 6 orders only from a sorted start, which the ascending
    // enum values give.
    std::array<Reference, 3> order = {Handle, LocalWeak, ThreadWeak};
    do {
        std::atomic<int> destroyed = 0;
        ObjectLocalPtr<Tracked> handle(new Tracked(&destroyed));
        ObjectLocalWeakPtr<Tracked> localWeak = handle;
        std::weak_ptr<Object> threadWeak = handle->GetObjectWeakPtr();
        bool handleGone = false;
        bool localWeakGone = false;
        bool threadWeakGone = false;
        for (const Reference reference : order) {
            if (reference == Handle) {
                handle.Reset();
                handleGone = true;
            } else if (reference == LocalWeak) {
                localWeak.Reset();
                localWeakGone = true;
            } else {
                // Moving the pointer in makes the release happen on the new thread, and the join
                // completes it before the checks. threadWeak is empty afterwards, hence the guard
                // below.
                std::thread([weak = std::move(threadWeak)]() mutable { weak.reset(); }).join();
                threadWeakGone = true;
            }
            // Only the handle owns the object: for the order LocalWeak, ThreadWeak, Handle the
            // counter reads 0, 0, 1.
            EXPECT_EQ(destroyed, handleGone ? 1 : 0) << reference;
            // A reset weak reference reports itself expired too, even while the object lives.
            EXPECT_EQ(localWeak.Expired(), handleGone || localWeakGone) << reference;
            EXPECT_EQ(static_cast<bool>(localWeak.Lock()), !localWeak.Expired()) << reference;
            if (!threadWeakGone) {
                EXPECT_EQ(threadWeak.expired(), handleGone) << reference;
                EXPECT_EQ(threadWeak.lock() != nullptr, !handleGone) << reference;
            }
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

// Holds a handle of another object, as an element holds its children.
class Holding : public Tracked {
public:
    // weakHeld_ is made from the member, since the parameter has been moved from by then. This
    // relies on held_ being declared first.
    Holding(std::atomic<int>* destroyed, ObjectLocalPtr<Tracked> held) : Tracked(destroyed), held_(std::move(held)), weakHeld_(held_) {}

private:
    ObjectLocalPtr<Tracked> held_;
    ObjectLocalWeakPtr<Tracked> weakHeld_;
};

// An object's last owner may be another thread that locked its weak self: the object goes there with
// the handles and weak local references it holds, while the owning thread copies and locks weak local
// references of it and of what it held. Round after round, a thread-checking build finds no count
// written from both threads unsafely, and every object dies exactly once.
TEST(ObjectLocalPtr, ALastOwnerOnAnotherThreadAndTheOwningThreadCountTogether)
{
    constexpr int kRounds = 300;
    std::atomic<int> destroyed = 0;
    for (int round = 0; round < kRounds; ++round) {
        ObjectLocalPtr<Tracked> held(new Tracked(&destroyed));
        // The held object now has two handles, one here and one inside the Holding.
        ObjectLocalPtr<Holding> holding(new Holding(&destroyed, held));
        const ObjectLocalWeakPtr<Holding> weakHolding = holding;
        const ObjectLocalWeakPtr<Tracked> weakHeld = held;
        std::shared_ptr<Object> strong = holding->GetObjectWeakPtr().lock();
        // This was the only handle of the Holding, so the shared pointer is now its last owner and
        // its destructor will run on the other thread.
        holding.Reset();
        std::atomic<bool> released = false;
        std::thread last([strong = std::move(strong), &released]() mutable {
            strong.reset();
            released = true;
        });
        // The body runs at least once even if the thread finishes first. The Holding can't be
        // locked any more, while the held object can, through the handle kept here.
        do {
            const ObjectLocalWeakPtr<Holding> copy = weakHolding;
            EXPECT_FALSE(copy.Lock());
            const ObjectLocalWeakPtr<Tracked> heldCopy = weakHeld;
            const ObjectLocalPtr<Tracked> locked = heldCopy.Lock();
            EXPECT_TRUE(locked);
        } while (!released);
        last.join();
        // Two objects die per round, the Holding first: round 0 gives 1 and then 2, round 1 gives
        // 3 and then 4.
        EXPECT_EQ(destroyed, 2 * round + 1);
        // The handle inside the Holding was released on the other thread, which brings the count
        // from 2 back to 1.
        EXPECT_EQ(held.UseCount(), 1);
        held.Reset();
        EXPECT_TRUE(weakHeld.Expired());
        ASSERT_EQ(destroyed, 2 * round + 2);
    }
}

TEST(ObjectLocalWeakPtr, LocksOnlyWhileAHandleLives)
{
    std::atomic<int> destroyed = 0;
    ObjectLocalPtr<Derived> handle(new Derived(&destroyed));
    ObjectLocalWeakPtr<Tracked> weak = handle;
    ObjectLocalWeakPtr<Tracked> copy;
    copy = weak;
    // Replaces a reference with one to the same object; it must still lock afterwards.
    copy = weak;

    ObjectLocalPtr<Tracked> locked = copy.Lock();
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked.UseCount(), 2);
    EXPECT_FALSE(weak.Expired());

    locked.Reset();
    handle.Reset();
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(weak.Expired());
    EXPECT_FALSE(weak.Lock());
    EXPECT_FALSE(copy.Lock());
    EXPECT_FALSE(ObjectLocalWeakPtr<Tracked>().Lock());
}

TEST(Object, CopyDesignatesTheOriginalUntilAttachedItself)
{
    std::atomic<int> destroyed = 0;
    ObjectLocalPtr<Tracked> original(new Tracked(&destroyed));
    {
        // The copy takes over the id and self reference of its original, so a handle asked of it
        // leads to the original and raises that count to 2.
        Tracked copy(*original);
        EXPECT_EQ(copy.GetUuid(), original->GetUuid());
        ObjectLocalPtr<Object> handle = copy.GetObjectLocalPtr();
        EXPECT_EQ(handle.Get(), original.Get());
        EXPECT_EQ(original.UseCount(), 2);
    }
    // The one death is that of the copy on the stack; the original is untouched.
    EXPECT_EQ(destroyed, 1);

    // Attaching gives the copy a self reference of its own, so the original's count stays at 1 and
    // the copy can die alone.
    ObjectLocalPtr<Tracked> attachedCopy(new Tracked(*original));
    EXPECT_EQ(attachedCopy->GetObjectLocalPtr().Get(), attachedCopy.Get());
    EXPECT_EQ(original.UseCount(), 1);
    attachedCopy.Reset();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(original->GetObjectLocalPtr().Get(), original.Get());
}

TEST(ObjectLocalPtr, RefusesASecondHolderForOneObject)
{
    std::atomic<int> destroyed = 0;
    ObjectLocalPtr<Tracked> handle(new Tracked(&destroyed));
    Tracked* object = handle.Get();
    try {
        // The refusal must come before this handle owns anything, or unwinding would delete an
        // object that the first handle still holds.
        ObjectLocalPtr<Tracked> second(object);
        FAIL() << "a second holder was made";
    } catch (const Exception& refused) {
        EXPECT_TRUE(refused.GetMessageAsString().starts_with(L"StatusError: ")) << refused.GetMessageAsCString();
    }
    EXPECT_EQ(handle.UseCount(), 1);

    // Detached, but still held elsewhere: attaching it again would delete it twice as well.
    std::shared_ptr<Object> elsewhere = object->GetObjectWeakPtr().lock();
    handle.Reset();
    // Braces are needed here: with parentheses the statement would declare a new variable named
    // object.
    EXPECT_THROW(ObjectLocalPtr<Tracked>{object}, Exception);
    EXPECT_EQ(destroyed, 0);
    elsewhere.reset();
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace norvane::tessel
