#include "platform/win32/MessageLoop.h"

#include "platform/win32/detail/WindowState.h"
#include "platform/win32/detail/X11Connection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace win32 {

namespace detail {

ThreadQueue::ThreadQueue() : thread_(std::this_thread::get_id()), wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

ThreadQueue::~ThreadQueue()
{
    connection_.reset();
    if (wake_ >= 0) {
        close(wake_);
    }
}

void ThreadQueue::Wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(wake_, &one, sizeof one);
}

X11Connection* ThreadQueue::Connection()
{
    if (!connectionTried_) {
        connectionTried_ = true;
        if (!IsHeadless()) {
            connection_ = X11Connection::Open();
        }
    }
    return connection_.get();
}

void ThreadQueue::Post(MSG message)
{
    Append(std::move(message), false);
}

void ThreadQueue::PostKey(MSG message)
{
    Append(std::move(message), true);
}

void ThreadQueue::Append(MSG message, bool toFocus)
{
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return;
        }
        posted_.push_back(Posted{std::move(message), toFocus});
    }
    Wake();
}

namespace {

// A key or pointer message as the input of the X server or of injected events makes it, in or outside the
// client area; no character.
bool IsInput(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP ||
           (message >= WM_MOUSEMOVE && message <= WM_MOUSEHWHEEL) || (message >= WM_NCMOUSEMOVE && message <= 0x00AD);
}

}  // namespace

void ThreadQueue::PostAheadOfInput(MSG message)
{
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return;
        }
        const auto input = std::find_if(posted_.begin(), posted_.end(), [](const Posted& waiting) {
            return IsInput(waiting.message.message);
        });
        posted_.insert(input, Posted{std::move(message), false});
    }
    Wake();
}

LRESULT ThreadQueue::Send(const MSG& message)
{
    auto sent = std::make_shared<SentMessage>();
    sent->message = message;
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return 0;
        }
        sent_.push_back(sent);
    }
    Wake();
    std::unique_lock lock(sent->mutex);
    sent->done.wait(lock, [&] { return sent->finished; });
    return sent->result;
}

void ThreadQueue::Inject(HWND window, const InputEvent& event)
{
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return;
        }
        events_.emplace_back(window, event);
    }
    Wake();
}

void ThreadQueue::RunOnThread(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            return;
        }
        jobs_.push_back(std::move(job));
    }
    Wake();
}

void ThreadQueue::Quit(int code)
{
    std::lock_guard lock(mutex_);
    quit_ = code;
}

void ThreadQueue::Close()
{
    std::deque<std::shared_ptr<SentMessage>> waiting;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        waiting.swap(sent_);
        posted_.clear();
        events_.clear();
        jobs_.clear();
    }
    for (const auto& sent : waiting) {
        std::lock_guard lock(sent->mutex);
        sent->finished = true;
        sent->done.notify_all();
    }
}

// Runs the messages other threads sent and the events injected; true when there were any.
bool ThreadQueue::RunPending()
{
    bool ran = false;
    for (;;) {
        std::shared_ptr<SentMessage> sent;
        std::optional<std::pair<HWND, InputEvent>> event;
        std::function<void()> job;
        {
            std::lock_guard lock(mutex_);
            if (!sent_.empty()) {
                sent = std::move(sent_.front());
                sent_.pop_front();
            } else if (!jobs_.empty()) {
                job = std::move(jobs_.front());
                jobs_.pop_front();
            } else if (!events_.empty()) {
                event = std::move(events_.front());
                events_.pop_front();
            } else {
                return ran;
            }
        }
        ran = true;
        if (job) {
            job();
        } else if (sent != nullptr) {
            const LRESULT result =
                CallProcedure(sent->message.window, sent->message.message, sent->message.wParam, sent->message.lParam);
            std::lock_guard lock(sent->mutex);
            sent->result = result;
            sent->finished = true;
            sent->done.notify_all();
        } else if (IsWindow(event->first)) {
            DeliverEvent(*this, event->first, event->second);
        }
    }
}

bool ThreadQueue::TakePosted(MSG* message, HWND window, UINT first, UINT last, bool remove, bool* toFocus)
{
    std::lock_guard lock(mutex_);
    for (auto at = posted_.begin(); at != posted_.end(); ++at) {
        const UINT kind = at->message.message;
        const bool inRange = (first == 0 && last == 0) || (kind >= first && kind <= last);
        if ((window == nullptr || at->message.window == window) && inRange) {
            *message = at->message;
            *toFocus = at->toFocus;
            if (remove) {
                posted_.erase(at);
            }
            return true;
        }
    }
    if (quit_ && window == nullptr) {
        *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(*quit_), 0};
        if (remove) {
            quit_.reset();
        }
        return true;
    }
    return false;
}

void ThreadQueue::WaitForWork()
{
    X11Connection* x = Connection();
    pollfd watched[2] = {{wake_, POLLIN, 0}, {x != nullptr ? x->Descriptor() : -1, POLLIN, 0}};
    {
        std::lock_guard lock(mutex_);
        if (!posted_.empty() || !sent_.empty() || !events_.empty() || !jobs_.empty() || quit_) {
            return;
        }
    }
    if (x != nullptr && x->HasQueuedEvents()) {
        return;
    }
    if (poll(watched, x != nullptr ? 2 : 1, -1) < 0 && errno != EINTR) {
        return;
    }
    if (watched[0].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(wake_, &count, sizeof count);
    }
}

bool ThreadQueue::Take(MSG* message, HWND window, UINT first, UINT last, bool wait, bool remove)
{
    for (;;) {
        RunPending();
        if (X11Connection* x = Connection()) {
            x->DispatchEvents(*this);
            RunPending();
        }
        bool toFocus = false;
        if (TakePosted(message, window, first, last, remove, &toFocus)) {
            if (remove && toFocus && focus != nullptr && IsWindow(focus) &&
                GetAncestorRoot(focus) == GetAncestorRoot(message->window)) {
                message->window = focus;
            }
            return true;
        }
        if (!wait) {
            return false;
        }
        WaitForWork();
    }
}

std::shared_ptr<ThreadQueue> CurrentQueue()
{
    // When the thread ends its windows go, and the queue is closed so that nothing waits for it.
    struct Holder {
        std::shared_ptr<ThreadQueue> queue = std::make_shared<ThreadQueue>();
        ~Holder()
        {
            for (const HWND window : WindowsOf(*queue)) {
                DestroyWindow(window);
            }
            queue->Close();
        }
    };
    thread_local Holder holder;
    return holder.queue;
}

}  // namespace detail

int GetMessage(MSG* message, HWND window, UINT first, UINT last)
{
    detail::CurrentQueue()->Take(message, window, first, last, true, true);
    return message->message == WM_QUIT ? 0 : 1;
}

bool PeekMessage(MSG* message, HWND window, UINT first, UINT last, UINT remove)
{
    return detail::CurrentQueue()->Take(message, window, first, last, false, (remove & PM_REMOVE) != 0);
}

bool TranslateMessage(const MSG* message)
{
    if ((message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN) || message->text.empty()) {
        return false;
    }
    // The characters come before any input that followed the key, which the queue may hold already: keys
    // typed before a click reach what had the focus when they were typed.
    for (const wchar_t character : message->text) {
        detail::CurrentQueue()->PostAheadOfInput(MSG{message->window, WM_CHAR, static_cast<WPARAM>(character), message->lParam});
    }
    return true;
}

LRESULT DispatchMessage(const MSG* message)
{
    if (message->window == nullptr || !IsWindow(message->window)) {
        return 0;
    }
    return detail::CallProcedure(message->window, message->message, message->wParam, message->lParam);
}

void PostQuitMessage(int code)
{
    detail::CurrentQueue()->Quit(code);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(window);
    if (record == nullptr) {
        return 0;
    }
    if (record->queue->Thread() == std::this_thread::get_id()) {
        return detail::CallProcedure(window, message, wParam, lParam);
    }
    return record->queue->Send(MSG{window, message, wParam, lParam});
}

PreDispatchHook SetPreDispatchHook(PreDispatchHook hook)
{
    return std::exchange(detail::CurrentQueue()->hook, std::move(hook));
}

bool RunMessageLoop(const std::function<bool()>& keepRunning)
{
    const std::shared_ptr<detail::ThreadQueue> queue = detail::CurrentQueue();
    MSG message;
    while (keepRunning()) {
        if (GetMessage(&message, nullptr, 0, 0) == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        // Copied: the hook may replace itself.
        const PreDispatchHook hook = queue->hook;
        if (hook && hook(message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    return true;
}

struct ModalWait::State {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // The waiting thread's queue once it waits in it, woken by the finisher.
    std::weak_ptr<detail::ThreadQueue> queue;
};

ModalWait::ModalWait() : state_(std::make_shared<State>())
{
}

std::function<void()> ModalWait::Finisher() const
{
    return [state = state_] {
        std::shared_ptr<detail::ThreadQueue> queue;
        {
            std::lock_guard lock(state->mutex);
            state->done = true;
            queue = state->queue.lock();
        }
        state->finished.notify_all();
        if (queue != nullptr) {
            // A message of no window: it wakes the loop, which then sees the box closed.
            queue->Post(MSG{nullptr, WM_NULL, 0, 0});
        }
    };
}

void ModalWait::Run()
{
    const std::shared_ptr<detail::ThreadQueue> queue = detail::CurrentQueue();
    {
        std::unique_lock lock(state_->mutex);
        if (WindowsOf(*queue).empty()) {
            state_->finished.wait(lock, [this] { return state_->done; });
            return;
        }
        state_->queue = queue;
    }
    const auto finished = [this] {
        std::lock_guard lock(state_->mutex);
        return state_->done;
    };
    // What came while the box was up is handled by its rules, also when it waits still as the box closes.
    bool waiting = !finished();
    MSG message;
    while (queue->Take(&message, nullptr, 0, 0, waiting, true)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        const bool closing = message.message == WM_SYSCOMMAND && message.wParam == SC_CLOSE;
        if (!detail::IsInput(message.message) && message.message != WM_CHAR && !closing) {
            DispatchMessage(&message);
        }
        waiting = waiting && !finished();
    }
}

}  // namespace win32
