/*
 * Runs a window's page on a thread of its own and carries the work of other threads to it. Callers
 * put tasks and timers into a queue under one mutex; the thread takes everything due as a batch,
 * runs it in order and draws at most one frame at its end, plus one ahead of a pointer move that
 * follows changes. A modal wait runs the same queue in a nested loop from inside a task. Questions
 * from other threads travel as tasks whose answer comes back through a promise with a time limit.
 * Stopping sets a flag once and queues an unload behind the waiting tasks; the thread then runs
 * what is left, frees its objects and ends.
 */
#include "tesselcore/runtime/WindowImpl.h"

#include "platform/win32/Com.h"
#include "tesselcore/dom/Document.h"
#include "tesselcore/dom/Element.h"
#include "tesselcore/render/Renderer.h"
#include "tesselcore/render/d2d/D2DRenderer.h"
#include "tesselcore/runtime/EventProcessor.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/ObjectFactory.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/detail/Singletons.h"

#include <algorithm>
#include <future>
#include <limits>

namespace norvane::tessel {

namespace {

// The names of the input tasks of which only the newest queued one is kept.
bool IsMergedTaskName(const std::wstring& name)
{
    return name == L"#mouse-move" || name == L"#wheel" || name == L"#resize";
}

// A pointer move finds the element under the pointer, and the presses after it act on that element.
bool HitTestsThePage(const std::wstring& name)
{
    return name == L"#mouse-move";
}

// Each thread has its own copy, which Run sets, so this answers for windows in general, while
// IsWindowThread compares with the id of one window's thread.
thread_local bool windowThread = false;

}  // namespace

std::shared_ptr<Window> Window::CreateInstance(win32::HWND host)
{
    return WindowImpl::Create(host, WindowOptions());
}

std::shared_ptr<Window> Window::CreateInstance(win32::HWND host, WindowOptions options)
{
    return WindowImpl::Create(host, std::move(options));
}

bool Window::IsCallerWindowThread()
{
    return windowThread;
}

std::shared_ptr<Window> WindowImpl::Create(win32::HWND host, WindowOptions options)
{
    // The thread starts only once the pointer owns the window: its set-up hands out weak references.
    std::shared_ptr<WindowImpl> window(new WindowImpl(host, std::move(options)), &WindowImpl::Release);
    window->Start();
    return window;
}

WindowImpl::WindowImpl(win32::HWND host, WindowOptions options)
    : host_(host), options_(std::move(options))
{
}

WindowImpl::~WindowImpl() = default;

// The deleter of the shared pointer from Create. From another thread it joins the window thread
// and then deletes; on the window thread it must leave the object alive, as Run and the current
// task are still on the stack.
void WindowImpl::Release(WindowImpl* window)
{
    if (window->IsWindowThread()) {
        // A thread cannot join itself: it stops after this pass and deletes the window when it is done.
        window->RequestStop();
        // Written and read on the window thread, so it needs no lock; Run looks at it after
        // TearDown.
        window->deleteWhenDone_ = true;
        return;
    }
    window->Close();
    delete window;
}

void WindowImpl::Start()
{
    // Held until both members are stored: Run takes the same lock before its first job, so
    // IsWindowThread cannot compare with an id not yet written.
    std::lock_guard lock(mutex_);
    thread_ = std::thread([this] { Run(); });
    threadId_ = thread_.get_id();
}

bool WindowImpl::IsWindowThread() const
{
    return std::this_thread::get_id() == threadId_;
}

// A timerClock from the options decides when timers start and fall due; the sleep in WaitForWork
// still lasts the computed span in real time.
WindowImpl::Clock::time_point WindowImpl::Now() const
{
    return options_.timerClock ? options_.timerClock() : Clock::now();
}

void WindowImpl::RequestStop()
{
    {
        // One step with setting the flag: no load can slip in behind the unload.
        std::lock_guard lock(mutex_);
        if (!stopping_) {
            // The batch loops hand out no ordinary task once stopping_ is set, so TearDown runs
            // this one after those before it: with A and B waiting, the order is A, B, unload. A
            // second request adds no second unload.
            tasks_.push_back(Task{std::wstring(), [this] { HandleUnload(); }, false});
            stopping_ = true;
        }
    }
    wake_.notify_all();
}

void WindowImpl::Close()
{
    RequestStop();
    if (IsWindowThread()) {
        return;
    }
    // Two threads may close at once: the second waits here until the first has joined, then finds
    // the thread no longer joinable.
    std::lock_guard lock(joinMutex_);
    if (thread_.joinable()) {
        thread_.join();
    }
}

// A job that throws one of these is logged and counts as run, so the tasks after it in the batch
// still get their turn.
void WindowImpl::RunJob(const Job& job)
{
    try {
        job();
    } catch (const Exception& failure) {
        TESSEL_LOG(Error) << failure.GetMessageAsString();
    } catch (const std::exception& failure) {
        TESSEL_LOG(Error) << failure.what();
    }
}

void WindowImpl::Run()
{
    windowThread = true;
    // Registered before SetUp and withdrawn after TearDown, so the jobs that TearDown runs are
    // covered too.
    win32::SetModalQueue(this);
    {
        // Start has stored the thread and its id once this lock is free.
        std::lock_guard lock(mutex_);
    }
    SetUp();
    std::vector<Task> batch;
    bool fullRedraw = false;
    while (TakeBatch(batch, fullRedraw)) {
        if (batch.empty()) {
            // AddTimer wakes the thread without queueing a task, so a pass can find nothing due;
            // it then draws no frame.
            continue;
        }
        bool repaint = false;
        // The size is read anew on each turn because RunModal may cut the batch short through
        // Requeue.
        for (std::size_t next = 0; next < batch.size();) {
            // A modal wait of the task takes over the tasks after it.
            const Task& task = batch[next++];
            // The jobs before it in the batch may have moved the page's elements: a move is hit-tested
            // against the page as they left it, not as the last frame showed it.
            if (repaint && HitTestsThePage(task.name)) {
                // For a batch of a script job, a "#mouse-move" and a key, the frame is drawn after
                // the job, then the move and the key run, then a second frame follows. A full
                // redraw is used up by the first of the two.
                RunJob([this, fullRedraw] { Repaint(fullRedraw); });
                repaint = false;
                fullRedraw = false;
            }
            // Tells a modal wait inside this task which tasks have not run yet: those from next
            // on.
            running_ = RunningBatch{&batch, next};
            RunJob(task.job);
            repaint = repaint || !task.noRepaint;
        }
        running_ = RunningBatch();
        batch.clear();
        if (repaint) {
            RunJob([this, fullRedraw] { Repaint(fullRedraw); });
        }
    }
    TearDown();
    win32::SetModalQueue(nullptr);
    // A later thread may get the same id.
    threadId_ = std::thread::id();
    if (deleteWhenDone_) {
        // Destroying a std::thread that is still joinable ends the process, so the thread lets go
        // of itself before the delete. No member may be touched after that.
        thread_.detach();
        delete this;
    }
}

void WindowImpl::SetUp()
{
    RunJob([] { win32::CoInitialize(); });
    eventProcessor_ = std::make_shared<EventProcessor>();
    eventProcessor_->SetClock(options_.eventClock);
    // If making the renderer throws, the failure is logged and renderer_ stays empty; the uses of
    // it here therefore test it first.
    RunJob([this] {
        renderer_ = options_.makeRenderer ? options_.makeRenderer(host_)
                                          : ObjectLocalPtr<Renderer>(new D2DRenderer(host_));
    });
    // Empty when the host has already let go; the last reference may be released here.
    std::shared_ptr<WindowImpl> self = weak_from_this().lock();
    eventProcessor_->SetWindow(self);
    if (renderer_) {
        renderer_->SetWindow(self);
    }
    // If this was the last reference, Release runs here on the window thread and requests the
    // stop, so the first TakeBatch ends the loop.
    self.reset();
    ready_ = true;
}

bool WindowImpl::TakeBatch(std::vector<Task>& batch, bool& fullRedraw)
{
    // Filled under the lock but destroyed after it is released: destroying a job destroys what it
    // captured, and that may call back into this window, whose mutex is not recursive.
    std::vector<Job> garbage;
    std::unique_lock lock(mutex_);
    if (!stopping_) {
        WaitForWork(lock);
    }
    // Tested again because the stop may have come during the wait. The queued tasks stay where
    // they are for TearDown.
    if (stopping_) {
        idle_.notify_all();
        return false;
    }
    TakeQueued(batch, fullRedraw, garbage);
    lock.unlock();
    return true;
}

// Returns after any wake-up, even one without work, so callers must look at the flag, the queue
// and the timers again. The caller holds the lock.
void WindowImpl::WaitForWork(std::unique_lock<std::mutex>& lock)
{
    if (!tasks_.empty()) {
        return;
    }
    // Seen by WaitUntilIdle only if the thread really sleeps: with a timer already due, the mutex
    // is not released before the flag is cleared again.
    waiting_ = true;
    idle_.notify_all();
    if (timers_.empty()) {
        wake_.wait(lock);
    } else {
        const Clock::time_point now = Now();
        Clock::duration wait = Clock::duration::max();
        for (const auto& [id, timer] : timers_) {
            // At 1000 ms, a timer started at 900 with interval 250 has 150 ms left and one started
            // at 990 with interval 50 has 40, so the thread sleeps 40 ms. An overdue timer gives a
            // value of zero or less and no sleep.
            wait = std::min(wait, timer.start + std::chrono::milliseconds(timer.interval) - now);
        }
        if (wait > Clock::duration::zero()) {
            wake_.wait_for(lock, wait);
        }
    }
    waiting_ = false;
}

// The caller holds the mutex. Due timers go into the batch ahead of the queued tasks, in the order
// of their ids rather than of their due times.
void WindowImpl::TakeQueued(std::vector<Task>& batch, bool& fullRedraw, std::vector<Job>& garbage)
{
    const Clock::time_point now = Now();
    for (auto timer = timers_.begin(); timer != timers_.end();) {
        if (timer->second.start + std::chrono::milliseconds(timer->second.interval) > now) {
            ++timer;
        } else if (timer->second.kind == TimerKind::OneShot) {
            batch.push_back(Task{std::wstring(), std::move(timer->second.job), false});
            timer = timers_.erase(timer);
        } else {
            // Fired once however late, and next a full interval after this pass.
            batch.push_back(Task{std::wstring(), timer->second.job, false});
            // An interval of 100 ms started at 0 and reached only at 350 runs once and is next due
            // at 450; the missed rounds are not made up.
            timer->second.start = now;
            ++timer;
        }
    }
    for (Task& task : tasks_) {
        batch.push_back(std::move(task));
    }
    tasks_.clear();
    fullRedraw = std::exchange(fullRedrawPending_, false);
    // Jobs that other threads removed are handed over here, so that they are destroyed on the
    // window thread once the caller has released the lock.
    garbage.swap(discarded_);
}

// Accepted even after a stop, unlike other tasks, because TakeModalBatch then waits for just this
// kind. It also notifies every time: the queue may already hold tasks that such a wait ignores.
void WindowImpl::PostModalEnd(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(Task{std::wstring(), std::move(job), true, TaskKind::ModalEnd});
    }
    wake_.notify_all();
}

// After a stop it hands out only modal-end tasks and returns false, which also tells RunModal to
// draw no more frames.
bool WindowImpl::TakeModalBatch(std::vector<Task>& batch, bool& fullRedraw)
{
    std::vector<Job> garbage;
    std::unique_lock lock(mutex_);
    if (!stopping_) {
        WaitForWork(lock);
    }
    if (!stopping_) {
        TakeQueued(batch, fullRedraw, garbage);
        lock.unlock();
        return true;
    }
    // The unload and the rest wait for the thread's end, when the calls below this wait have returned.
    idle_.notify_all();
    const auto isEnd = [](const Task& task) { return task.kind == TaskKind::ModalEnd; };
    wake_.wait(lock, [&] { return std::any_of(tasks_.begin(), tasks_.end(), isEnd); });
    for (auto task = tasks_.begin(); task != tasks_.end();) {
        if (isEnd(*task)) {
            batch.push_back(std::move(*task));
            task = tasks_.erase(task);
        } else {
            ++task;
        }
    }
    return false;
}

// Keeps the window running until ended() holds. With a batch of A, B and C in which A opens the
// wait, B and C go back to the queue and run in this loop; the outer batch shrinks to A and its
// loop finishes after it.
void WindowImpl::RunModal(const std::function<bool()>& ended)
{
    const RunningBatch around = running_;
    if (around.tasks != nullptr) {
        Requeue(*around.tasks, around.next);
    }
    std::vector<Task> batch;
    while (!ended()) {
        bool fullRedraw = false;
        const bool running = TakeModalBatch(batch, fullRedraw);
        bool repaint = false;
        for (std::size_t next = 0; next < batch.size();) {
            const Task& task = batch[next++];
            // The box holds the input, as its owner's windows take none while it is up.
            if (task.kind != TaskKind::Input) {
                running_ = RunningBatch{&batch, next};
                RunJob(task.job);
                repaint = repaint || !task.noRepaint;
            }
            // Tasks after the one that ended the wait go back to the queue, so they run only after
            // the calls below have returned. The shortened batch also ends this loop.
            if (ended()) {
                Requeue(batch, next);
            }
        }
        batch.clear();
        if (repaint && running) {
            RunJob([this, fullRedraw] { Repaint(fullRedraw); });
        }
    }
    // The outer task is still running and may wait again; its batch must be the one on record, not
    // the local one that is about to go.
    running_ = around;
}

void WindowImpl::Requeue(std::vector<Task>& batch, std::size_t first)
{
    if (first >= batch.size()) {
        return;
    }
    const auto rest = batch.begin() + static_cast<std::ptrdiff_t>(first);
    {
        std::lock_guard lock(mutex_);
        // Put in front to keep the order: B and C returned to a queue holding D give B, C, D. No
        // wake-up is needed, as the window thread itself reads the queue next.
        tasks_.insert(tasks_.begin(), std::make_move_iterator(rest), std::make_move_iterator(batch.end()));
    }
    // Erasing from here on leaves references to earlier elements valid, among them the caller's
    // reference to the task it is running.
    batch.erase(rest, batch.end());
}

// Gives nothing when no timer is set; the time may already have passed if the thread is busy.
std::optional<WindowImpl::Clock::time_point> WindowImpl::GetEarliestTimer()
{
    std::lock_guard lock(mutex_);
    std::optional<Clock::time_point> earliest;
    for (const auto& [id, timer] : timers_) {
        const Clock::time_point due = timer.start + std::chrono::milliseconds(timer.interval);
        if (!earliest || due < *earliest) {
            earliest = due;
        }
    }
    return earliest;
}

bool WindowImpl::WaitUntilIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // The sleeping flag alone is not enough: a task may have been queued before the thread has
    // woken to clear it. Timers not yet due do not count as work.
    return idle_.wait_for(lock, timeout, [this] { return stopping_ || (waiting_ && tasks_.empty()); });
}

void WindowImpl::Repaint(bool fullRedraw)
{
    if (document_ && document_->GetRenderState().Has(dom::NodeState::ActiveElementChanged)) {
        RestartCaret();
        dom::NodeRenderState& state = document_->GetRenderState();
        // The change is turned into a display change before DrawFrame, so that this same frame
        // shows it and the caret is restarted once per change.
        state.Clear(dom::NodeState::ActiveElementChanged);
        state.Set(dom::NodeState::FocusDisplayChanged);
    }
    if (renderer_ && fullRedraw) {
        InvalidateViewport();
    }
    DrawFrame(false);
}

void WindowImpl::TearDown()
{
    std::deque<Task> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(tasks_);
    }
    // Run without the mutex, since a job may call operations that lock it. Queueing from such a
    // job does nothing, as stopping_ is set.
    for (const Task& task : left) {
        RunJob(task.job);
    }
    left.clear();

    std::map<std::int32_t, Timer> timers;
    std::vector<Job> garbage;
    {
        std::lock_guard lock(mutex_);
        timers.swap(timers_);
        garbage.swap(discarded_);
    }
    timers.clear();
    garbage.clear();
    ready_ = false;

    if (renderer_) {
        // The renderer loses its link to the window before it is released, and COM is closed last,
        // after the renderer and the page are gone.
        renderer_->SetWindow(std::weak_ptr<Window>());
        renderer_.Reset();
    }
    eventProcessor_->SetWindow(nullptr);
    eventProcessor_.reset();
    replies_.clear();
    savedFocus_.Reset();
    document_.Reset();
    RunJob([] { win32::CoUninitialize(); });
}

// The caller holds the mutex. A job removed by another thread waits in discarded_ for the window
// thread; one removed on the window thread goes to the caller's list, which outlives its lock.
void WindowImpl::Discard(Job&& job, std::vector<Job>& later)
{
    if (IsWindowThread()) {
        later.push_back(std::move(job));
    } else {
        discarded_.push_back(std::move(job));
    }
}

// The queueing operations test the stopping flag under the mutex that Close sets it under, so nothing
// is queued once the thread has taken its last tasks.
void WindowImpl::Post(const std::wstring& name, Job&& job, bool fullRedraw)
{
    Queue(Task{name, std::move(job), false}, fullRedraw);
}

void WindowImpl::Queue(Task&& task, bool fullRedraw)
{
    std::vector<Job> garbage;
    std::unique_lock lock(mutex_);
    if (stopping_) {
        return;
    }
    // Only the newest task is compared, so a move never jumps over a press: move, press, move
    // stays three tasks, while press, move, move becomes two.
    if (!tasks_.empty() && tasks_.back().name == task.name && IsMergedTaskName(task.name)) {
        Discard(std::move(tasks_.back().job), garbage);
        tasks_.pop_back();
    }
    tasks_.push_back(std::move(task));
    if (fullRedraw) {
        fullRedrawPending_ = true;
    }
    // With more than one task queued, the thread has already been woken or will find them before
    // it sleeps.
    const bool wake = tasks_.size() == 1;
    lock.unlock();
    if (wake) {
        wake_.notify_all();
    }
}

void WindowImpl::PostTask(const std::wstring& name, Job&& job, bool noRepaint)
{
    std::unique_lock lock(mutex_);
    if (stopping_) {
        return;
    }
    tasks_.push_back(Task{name, std::move(job), noRepaint});
    const bool wake = tasks_.size() == 1;
    lock.unlock();
    if (wake) {
        wake_.notify_all();
    }
}

int WindowImpl::AddTimer(const std::wstring& name, Job&& job, int milliseconds, TimerKind kind)
{
    std::unique_lock lock(mutex_);
    if (stopping_) {
        return 0;
    }
    const std::int32_t id = ++lastTimerId_;
    timers_.emplace(id, Timer{name, id, kind, milliseconds, Now(), std::move(job)});
    lock.unlock();
    // Always: the thread recomputes how long it may sleep.
    wake_.notify_all();
    return id;
}

void WindowImpl::RemoveTimer(const std::wstring& name, int id, TimerKind kind)
{
    if (stopping_) {
        return;
    }
    std::vector<Job> garbage;
    std::lock_guard lock(mutex_);
    const auto found = timers_.find(id);
    // Id, kind and name must all match. A one-shot timer whose job is already in a batch has left
    // the map, so clearing it no longer stops it.
    if (found != timers_.end() && found->second.kind == kind && found->second.name == name) {
        Discard(std::move(found->second.job), garbage);
        timers_.erase(found);
    }
}

int WindowImpl::SetTimeout(const std::wstring& name, Job&& job, int milliseconds)
{
    return AddTimer(name, std::move(job), milliseconds, TimerKind::OneShot);
}

void WindowImpl::ClearTimeout(const std::wstring& name, int id)
{
    RemoveTimer(name, id, TimerKind::OneShot);
}

int WindowImpl::SetInterval(const std::wstring& name, Job&& job, int milliseconds)
{
    return AddTimer(name, std::move(job), milliseconds, TimerKind::Repeating);
}

void WindowImpl::ClearInterval(const std::wstring& name, int id)
{
    RemoveTimer(name, id, TimerKind::Repeating);
}

void WindowImpl::ClearTasks(const std::wstring& name)
{
    if (stopping_) {
        return;
    }
    std::vector<Job> garbage;
    std::lock_guard lock(mutex_);
    for (auto timer = timers_.begin(); timer != timers_.end();) {
        if (timer->second.name == name) {
            Discard(std::move(timer->second.job), garbage);
            timer = timers_.erase(timer);
        } else {
            ++timer;
        }
    }
    for (auto task = tasks_.begin(); task != tasks_.end();) {
        // Modal-end tasks have an empty name, so clearing the empty name would otherwise remove
        // them and leave a modal wait without its end.
        if (task->name == name && task->kind != TaskKind::ModalEnd) {
            Discard(std::move(task->job), garbage);
            task = tasks_.erase(task);
        } else {
            ++task;
        }
    }
}

// Called on the window thread, it runs the job directly, as waiting for itself could only time
// out. After a stop, PostTask drops the job, which breaks the promise, so the caller gets the
// fallback without sitting out the timeout.
template <typename Answer>
Answer WindowImpl::Ask(std::function<Answer()> job, Answer fallback)
{
    if (IsWindowThread()) {
        return job();
    }
    // The job owns the promise: a job dropped unrun breaks it, and an answer after the wait goes nowhere.
    auto promise = std::make_shared<std::promise<Answer>>();
    std::future<Answer> answer = promise->get_future();
    PostTask(std::wstring(), [promise = std::move(promise), job = std::move(job)] { promise->set_value(job()); }, true);
    if (answer.wait_for(options_.queryTimeout) != std::future_status::ready) {
        return fallback;
    }
    try {
        return answer.get();
    } catch (const std::future_error&) {
        return fallback;
    }
}

bool WindowImpl::HasFocusedElement(bool inputOnly)
{
    return Ask<bool>([this, inputOnly] {
        const ObjectLocalPtr<dom::Element> active = document_ ? document_->GetActiveElement() : nullptr;
        return active && (!inputOnly || active->GetNodeName() == L"input");
    }, false);
}

Rect WindowImpl::GetCaretRect()
{
    return Ask<Rect>([this] {
        const ObjectLocalPtr<dom::Element> active = document_ ? document_->GetActiveElement() : nullptr;
        if (!active || active->GetNodeName() != L"input") {
            // Right and bottom lie below left and top, which marks the rectangle as empty.
            return Rect(0, 0, -1, -1);
        }
        const Rect painted = active->GetRenderState().paintedRect;
        // Read once so that all four edges use the same factor: at 1.5, edges at 10 and 110 become
        // 15 and 165.
        const float scale = GetScale();
        return Rect(painted.left * scale, painted.top * scale, painted.right * scale, painted.bottom * scale);
    }, Rect(0, 0, -1, -1));
}

void WindowImpl::AddResourcePackage(std::shared_ptr<std::string>& bytes)
{
    detail::StartedLoader()->AddResourcePackage(bytes);
}

void WindowImpl::SetBaseUrl(const std::wstring& folder)
{
    detail::StartedLoader()->SetBaseUrl(folder);
}

void WindowImpl::RegisterObjectFactory(std::shared_ptr<ObjectFactory> factory)
{
    detail::StartedLoader()->RegisterObjectFactory(std::move(factory));
}

std::wstring WindowImpl::GetTitle()
{
    // The title is copied out under the mutex, as another thread may be setting it.
    std::lock_guard lock(mutex_);
    return title_;
}

void WindowImpl::SetTitle(const std::wstring& title)
{
    std::lock_guard lock(mutex_);
    title_ = title;
}

// A DPI factor of 1.25 and a zoom of 2 give 2.5.
float WindowImpl::GetScale()
{
    return dpiScale_ * zoom_;
}

}  // namespace norvane::tessel
