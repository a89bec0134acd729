#pragma once

#include "tesselcore/runtime/Object.h"
#include "tesselcore/runtime/Window.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace norvane::tessel {

// Brings a backend's handler call onto the window thread of the page object that registered it: the
// wrapped handler copies its arguments and posts the call under the owner's uuid, and the call is
// dropped when the window or the owner is gone by then. The owner is anything with GetWindow, GetUuid
// and GetObjectWeakPtr (custom elements and page scripts). Create and Wrap run on the window thread;
// a wrapped handler may be called on any thread, also concurrently.
template <typename T>
class WindowThreadContext {
public:
    // A byte buffer handed to a (const char*, int) handler reaches the posted call as a copy of at most
    // this many bytes: the caller's buffer lives only during its own call.
    static constexpr std::size_t kMaxCopiedBytes = 1024;

    static std::shared_ptr<WindowThreadContext> Create(T* owner)
    {
        return std::shared_ptr<WindowThreadContext>(new WindowThreadContext(owner));
    }

    // The handler to register with a backend in place of callback, of the same signature.
    template <typename Signature>
    static std::function<Signature> Wrap(T* owner, std::function<Signature> callback)
    {
        return WrappedCall<Signature>{Create(owner), std::move(callback)};
    }

    // Queues the call on the window unless the window or the owner is gone.
    void PostToWindow(std::function<void()> call) const
    {
        const std::shared_ptr<Window> target = window.lock();
        if (target == nullptr || ownerRef.expired()) {
            return;
        }
        target->PostTask(uuid, std::move(call), false);
    }

    const std::weak_ptr<Window> window;
    const std::wstring uuid;
    T* const owner;
    const std::weak_ptr<Object> ownerRef;

private:
    explicit WindowThreadContext(T* owner)
        : window(owner->GetWindow()), uuid(owner->GetUuid()), owner(owner), ownerRef(owner->GetObjectWeakPtr())
    {
    }

    template <typename Signature>
    struct WrappedCall;

    template <typename... Args>
    struct WrappedCall<void(Args...)> {
        std::shared_ptr<WindowThreadContext> context;
        std::function<void(Args...)> callback;

        void operator()(Args... args) const
        {
            if constexpr (std::is_same_v<void(Args...), void(const char*, int)>) {
                PostBytes(args...);
            } else {
                context->PostToWindow(
                    [context = context, callback = callback, copies = std::make_tuple(std::decay_t<Args>(args)...)]() mutable {
                        if (context->ownerRef.expired()) {
                            return;
                        }
                        std::apply([&callback](auto&... copy) { callback(copy...); }, copies);
                    });
            }
        }

        void PostBytes(const char* data, int count) const
        {
            std::string bytes;
            if (data != nullptr && count > 0) {
                bytes.assign(data, std::min(static_cast<std::size_t>(count), kMaxCopiedBytes));
            }
            context->PostToWindow([context = context, callback = callback, bytes = std::move(bytes)] {
                if (!context->ownerRef.expired()) {
                    callback(bytes.data(), static_cast<int>(bytes.size()));
                }
            });
        }
    };
};

}  // namespace norvane::tessel
