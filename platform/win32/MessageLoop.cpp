/*
 * Gives each thread a queue of posted messages, sent messages, injected events and jobs, and runs
 * window procedures from it. Other threads add entries under the queue's mutex and wake it through
 * an eventfd. The owning thread drains it in Take, which runs sent and injected work, turns X
 * events into messages, then hands out a posted message or waits. GetMessage, PeekMessage and
 * RunMessageLoop build on Take, as does ModalWait when the thread has no ModalQueue. A closed
 * modal box ends such a wait through a mark queued behind earlier work.
 */
#include "platform/win32/MessageLoop.h"

#include "platform/win32/KeyState.h"
#include "platform/win32/detail/WindowState.h"
#include "platform/win32/detail/X11Connection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace win32 {

namespace detail {

// Records the constructing thread as the owner, so a queue must be made on the thread that will
// read it. The eventfd does not block, so reading it without a pending wake returns at once.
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

// Adds one to the eventfd's counter, so several wakes merge into one readable state that a single
// read clears. The result can be ignored: a write refused because the counter is full leaves the
// descriptor readable all the same.
void ThreadQueue::Wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(wake_, &one, sizeof one);
}

// Tries to open the connection once, on first use; after a failure, or when headless, it keeps
// giving null and the queue works without X events. The members used here are not guarded by
// mutex_.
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

// Marks the message so that Take may hand it to the window that has the focus when the key is
// taken, not when it was posted.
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

// Inserts before the first waiting input message, or at the end when there is none. WM_CHAR does
// not count as input, so repeated calls keep their order: with a click waiting, 'a' then 'b' gives
// a, b, click.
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

// Must not be called on the queue's own thread, which would then wait for itself; SendMessage sees
// to that. The entry is shared, so it lives until both the sender and the running thread are done
// with it.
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
        injected_.push_back(Injected{window, event, nullptr});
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
        // Jobs share one list with injected events, so a job runs after the events injected before
        // it.
        injected_.push_back(Injected{nullptr, InputEvent(), std::move(job)});
    }
    Wake();
}

// Does not wake the queue: PostQuitMessage calls it on the owning thread, which is then not
// waiting. A second call before WM_QUIT is taken replaces the code.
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
        // Set under the same lock that empties the lists, so no later Send can add an entry that
        // nobody would finish. Senders still waiting are released below without their message
        // being run.
        closed_ = true;
        waiting.swap(sent_);
        posted_.clear();
        injected_.clear();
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
        std::optional<Injected> injected;
        {
            // The lock covers only the taking of one entry. Handlers run without it, since they
            // may post, send or read this queue again. Sent messages go before injected entries,
            // and the loop also picks up what handlers add.
            std::lock_guard lock(mutex_);
            if (!sent_.empty()) {
                sent = std::move(sent_.front());
                sent_.pop_front();
            } else if (!injected_.empty()) {
                injected = std::move(injected_.front());
                injected_.pop_front();
            } else {
                return ran;
            }
        }
        ran = true;
        if (injected && injected->job) {
            injected->job();
        } else if (sent != nullptr) {
            const LRESULT result =
                CallProcedure(sent->message.window, sent->message.message, sent->message.wParam, sent->message.lParam);
            std::lock_guard lock(sent->mutex);
            sent->result = result;
            sent->finished = true;
            // Wakes the sender blocked in Send, after the result has been stored under the same
            // lock.
            sent->done.notify_all();
        } else if (IsWindow(injected->window)) {
            DeliverEvent(*this, injected->window, injected->event);
        }
    }
}

// Gives the first posted message that fits, in queue order; a null window fits any, and a range of
// 0, 0 fits every number. Without remove, both a message and a pending quit stay for the next
// call.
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
    // Reached when no posted message fits, so a quit comes after the messages already waiting. It
    // ignores the range but is given only to a caller that names no window.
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
        // A post made after this check but before the poll is not lost: its wake leaves the
        // eventfd readable, and the poll returns at once.
        if (!posted_.empty() || !sent_.empty() || !injected_.empty() || quit_) {
            return;
        }
    }
    // Events already read from the socket into the client's queue no longer make the descriptor
    // readable, so polling alone could sleep over them.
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
            // Handling X events takes time and may lead to more sent or injected work, which goes
            // before posted messages here too.
            RunPending();
        }
        bool toFocus = false;
        if (TakePosted(message, window, first, last, remove, &toFocus)) {
            // Only a message actually removed changes the thread's keyboard view; a peek that
            // leaves it queued does not.
            if (remove && message->keyboard) {
                TakeKeyboardOf(*message->keyboard);
            }
            // If handling one key moves the focus to another child, the keys queued behind it
            // follow, but only within the same top-level window.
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

// The queue is made on a thread's first call. It is shared so that another thread still holding it
// after this one ends finds a closed queue, where Send returns 0, rather than a dangling pointer.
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

namespace {

thread_local ModalQueue* ownQueue = nullptr;

// Incremented before use, so the first mark is 1 and an lParam of 0 can mean no mark.
std::atomic<std::intptr_t> lastMark{0};

// The marks of this thread's waits in progress, innermost last, with the flag each sets when its mark
// is taken: a loop inside a wait may take the mark of the wait around it.
thread_local std::vector<std::pair<std::intptr_t, bool*>> runningMarks;

// A box's close reaches this layer's queue as a message of no window whose lParam is the wait's mark.
void ReachMark(const MSG& message)
{
    if (message.message != WM_NULL || message.lParam == 0) {
        return;
    }
    // Checks every wait in progress, not just the innermost; a mark whose wait has ended matches
    // nothing and is ignored.
    for (const auto& [mark, reached] : runningMarks) {
        if (mark == message.lParam) {
            *reached = true;
        }
    }
}

}  // namespace

int GetMessage(MSG* message, HWND window, UINT first, UINT last)
{
    detail::CurrentQueue()->Take(message, window, first, last, true, true);
    return message->message == WM_QUIT ? 0 : 1;
}

// A pending quit also counts as a message here, so a caller has to check for WM_QUIT itself.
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
        // Goes to the window the key message was taken for, and stays there even if the focus
        // changes before it is read. The key's keyboard table travels along, so a WM_CHAR handler
        // sees the same keys as the key-down handler did.
        MSG typed{message->window, WM_CHAR, static_cast<WPARAM>(character), message->lParam};
        typed.keyboard = message->keyboard;
        detail::CurrentQueue()->PostAheadOfInput(std::move(typed));
    }
    return true;
}

LRESULT DispatchMessage(const MSG* message)
{
    if (message->window == nullptr) {
        ReachMark(*message);
        return 0;
    }
    // The window may have been destroyed while the message waited.
    if (!IsWindow(message->window)) {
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
    // On the window's own thread the procedure runs directly, ahead of whatever is queued. Holding
    // the record keeps its queue reachable during the wait on the other path.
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
            // The quit was consumed when taken, so it is set again with the same code for an outer
            // loop.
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

ModalQueue::~ModalQueue() = default;

// The queue is not owned: it must stay alive while it is set. Passing the returned pointer back
// restores the earlier queue.
ModalQueue* SetModalQueue(ModalQueue* queue)
{
    return std::exchange(ownQueue, queue);
}

// Shared by the waiter and the finishers, so a finisher may outlive the ModalWait. The mutex
// guards done, own and queue.
struct ModalWait::State {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // Where the thread waits while it waits, for the finisher to mark the close there.
    ModalQueue* own = nullptr;
    std::weak_ptr<detail::ThreadQueue> queue;
    const std::intptr_t mark = ++lastMark;
    // The mark was taken; read and written on the waiting thread only.
    bool reached = false;
};

ModalWait::ModalWait() : state_(std::make_shared<State>())
{
}

std::function<void()> ModalWait::Finisher() const
{
    return [state = state_] {
        // Under the lock: the wait cannot end and let go of its queue meanwhile.
        std::lock_guard lock(state->mutex);
        // Makes a repeated call harmless. If the wait has not begun, neither queue is named yet;
        // done alone is set and Run returns at once.
        if (state->done) {
            return;
        }
        state->done = true;
        state->finished.notify_all();
        if (state->own != nullptr) {
            state->own->PostModalEnd([state] { state->reached = true; });
        } else if (const std::shared_ptr<detail::ThreadQueue> queue = state->queue.lock()) {
            // As a job, which runs after the events injected before it became messages.
            queue->RunOnThread([mark = state->mark] { detail::CurrentQueue()->Post(MSG{nullptr, WM_NULL, 0, mark}); });
        }
    };
}

void ModalWait::Run()
{
    State& state = *state_;
    ModalQueue* const own = ownQueue;
    const std::shared_ptr<detail::ThreadQueue> queue = detail::CurrentQueue();
    {
        std::unique_lock lock(state.mutex);
        // With no queue of its own and no windows, the thread has nothing to keep running and
        // sleeps on the condition variable.
        if (own == nullptr && WindowsOf(*queue).empty()) {
            state.finished.wait(lock, [&state] { return state.done; });
            return;
        }
        // Tested in the same locked section that names the queue. Were the lock released in
        // between, a finisher could set done while seeing no queue to mark, and the loop below
        // would never end.
        if (state.done) {
            return;
        }
        state.own = own;
        if (own == nullptr) {
            state.queue = queue;
        }
    }
    // Registering after the lock is released is early enough, since a mark is only taken when this
    // thread reads its queue below.
    runningMarks.emplace_back(state.mark, &state.reached);
    // Also when a handler throws: nothing may mark a wait that ended.
    struct Leave {
        State& state;
        ~Leave()
        {
            runningMarks.erase(std::find(runningMarks.begin(), runningMarks.end(), std::pair(state.mark, &state.reached)));
            // Waits for a finisher that is still using the queue; one that comes later finds
            // neither pointer.
            std::lock_guard lock(state.mutex);
            state.own = nullptr;
            state.queue.reset();
        }
    };
    std::optional<int> quit;
    {
        const Leave leave{state};
        if (own != nullptr) {
            own->RunModal([&state] { return state.reached; });
        } else {
            MSG message;
            while (!state.reached) {
                queue->Take(&message, nullptr, 0, 0, true, true);
                const bool closing = message.message == WM_SYSCOMMAND && message.wParam == SC_CLOSE;
                if (message.message == WM_QUIT) {
                    // Kept until the loop is over. Posted again here, the quit would come back
                    // from Take whenever no message waits, and the loop would spin instead of
                    // sleeping.
                    quit = static_cast<int>(message.wParam);
                } else if (!detail::IsInput(message.message) && message.message != WM_CHAR && !closing) {
                    DispatchMessage(&message);
                }
            }
        }
    }
    if (quit) {
        PostQuitMessage(*quit);
    }
}

// Counts rather than sets a flag, so several boxes may stand over one window at once. over_
// remembers whether this object was counted, so the destructor takes back only its own count.
BoxOver::BoxOver(HWND owner) : top_(owner != nullptr ? GetAncestorRoot(owner) : nullptr)
{
    if (const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(top_)) {
        ++record->boxesOver;
        over_ = true;
    }
}

// Leaves the count alone: the window stays covered until the destructor runs, so the closing time
// is in place before the count drops.
void BoxOver::Closed(unsigned long serverTime)
{
    if (const std::shared_ptr<detail::WindowRecord> record = detail::FindRecord(top_)) {
        record->boxClosedAt = serverTime;
    }
}

BoxOver::~BoxOver()
{
    // Looked up again by handle, because the window may have been destroyed while the box stood.
    if (const std::shared_ptr<detail::WindowRecord> record = over_ ? detail::FindRecord(top_) : nullptr) {
        --record->boxesOver;
    }
}

}  // namespace win32
