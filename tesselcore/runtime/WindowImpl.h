#pragma once

#include "platform/win32/MessageLoop.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"
#include "tesselcore/runtime/Window.h"
#include "tesselcore/runtime/WindowOptions.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace norvane::tessel {

class EventProcessor;
class Renderer;

namespace dom {
class Document;
class Element;
}  // namespace dom

// The framework window: the queue of named tasks and the millisecond timers its thread runs, the page
// it loads and unloads there, its input, caret and focus, and the calls between page and host. While
// the thread waits for a modal box it goes on with its queue but drops the page's input.
class WindowImpl final : public Window, public std::enable_shared_from_this<WindowImpl>, private win32::ModalQueue {
public:
    // Owned by the returned pointer, whose last release closes the window.
    static std::shared_ptr<Window> Create(win32::HWND host, WindowOptions options);

    void AddResourcePackage(std::shared_ptr<std::string>& bytes) override;
    void SetBaseUrl(const std::wstring& folder) override;
    void Load(const std::wstring& url) override;
    void Unload() override;
    void RegisterObjectFactory(std::shared_ptr<ObjectFactory> factory) override;
    void Close() override;
    void SetSize(float width, float height) override;
    void SetDpiScale(float scale) override;
    void SetZoom(float zoom) override;
    void SetGlobalStyleSheet(const std::wstring& name, const std::wstring& url) override;
    void SetFocused(bool focused) override;
    bool HasFocusedElement(bool inputOnly) override;
    Rect GetCaretRect() override;
    void SetVisible(bool visible) override;
    void Post(const std::wstring& name, Job&& job, bool fullRedraw) override;
    void PostTask(const std::wstring& name, Job&& job, bool noRepaint) override;
    int SetTimeout(const std::wstring& name, Job&& job, int milliseconds) override;
    void ClearTimeout(const std::wstring& name, int id) override;
    int SetInterval(const std::wstring& name, Job&& job, int milliseconds) override;
    void ClearInterval(const std::wstring& name, int id) override;
    void ClearTasks(const std::wstring& name) override;
    void SetNativeCallHandler(NativeCallHandler handler) override;
    void NativeCall(const std::wstring& name, const std::wstring& param, const Reply& reply) override;
    void NativeCall(const std::wstring& name, const Reply& reply) override;
    void CallScript(const std::wstring& name, const std::wstring& param, const Reply& reply) override;
    void SetOpenWindowHandler(OpenWindowHandler handler) override;
    std::shared_ptr<Window> OpenWindow(const std::wstring& url, const std::wstring& name,
                                       const std::wstring& features) override;
    void Resize(float width, float height) override;
    void MouseMove(float x, float y) override;
    void MouseDown(float x, float y) override;
    void MouseUp(float x, float y) override;
    void ContextMenu(float x, float y) override;
    void Wheel(float x, float y, float deltaX, float deltaY) override;
    void KeyDown(bool shift, bool ctrl, bool alt, bool meta, bool repeat, bool isComposing, const std::wstring& code,
                 const std::wstring& key) override;
    void KeyUp(bool shift, bool ctrl, bool alt, bool meta, bool repeat, bool isComposing, const std::wstring& code,
               const std::wstring& key) override;
    void Input(const std::wstring& text) override;
    std::wstring GetTitle() override;
    void SetTitle(const std::wstring& title) override;
    float GetScale() override;

    // Test hooks (TestHooks): the due time of the earliest timer, and a wait until the thread waits for
    // work with nothing queued.
    std::optional<std::chrono::steady_clock::time_point> GetEarliestTimer();
    bool WaitUntilIdle(std::chrono::milliseconds timeout);

    virtual ~WindowImpl();

private:
    using Clock = std::chrono::steady_clock;
    enum class TimerKind : std::int32_t { OneShot = 0, Repeating = 1 };
    // The page's input, which a modal wait drops, and the close of a modal box, which ends its wait.
    enum class TaskKind { Job, Input, ModalEnd };

    struct Task {
        std::wstring name;
        Job job;
        bool noRepaint = false;
        TaskKind kind = TaskKind::Job;
    };
    struct Timer {
        std::wstring name;
        std::int32_t id = 0;
        TimerKind kind = TimerKind::OneShot;
        std::int64_t interval = 0;
        Clock::time_point start;
        Job job;
    };
    // What the host holds of a reply to a native call: the reply itself stays on the window thread.
    class ReplyTicket;

    WindowImpl(win32::HWND host, WindowOptions options);
    // The deleter of the owning pointer.
    static void Release(WindowImpl* window);

    // The window thread.
    void Start();
    void Run();
    void SetUp();
    // Waits for work and takes one batch; false once the thread is to stop.
    bool TakeBatch(std::vector<Task>& batch, bool& fullRedraw);
    // Under the lock: waits until a task is queued, a timer is due or the thread is to stop.
    void WaitForWork(std::unique_lock<std::mutex>& lock);
    // Under the lock: moves the due timers and the queued tasks to the batch.
    void TakeQueued(std::vector<Task>& batch, bool& fullRedraw, std::vector<Job>& garbage);
    // The modal wait's queue.
    void PostModalEnd(std::function<void()> job) override;
    void RunModal(const std::function<bool()>& ended) override;
    // TakeBatch of a modal wait; once the thread is to stop it waits for and takes only the boxes'
    // closes, and gives false.
    bool TakeModalBatch(std::vector<Task>& batch, bool& fullRedraw);
    // Moves the tasks from first on out of the batch, back to the head of the queue in their order.
    void Requeue(std::vector<Task>& batch, std::size_t first);
    void Repaint(bool fullRedraw);
    // One frame of the renderer, when there is one.
    void DrawFrame(bool deferPaint);
    void TearDown();
    bool IsWindowThread() const;
    Clock::time_point Now() const;
    // Queues the unload as the last task and tells the thread to stop after the current pass.
    void RequestStop();
    // Runs a job of the window thread; what it throws is logged and the thread goes on.
    static void RunJob(const Job& job);
    // Removed jobs are destroyed on the window thread, never under the window mutex: they may hold
    // the page's handles, and their destruction may post.
    void Discard(Job&& job, std::vector<Job>& later);
    // Post of a task of any kind.
    void Queue(Task&& task, bool fullRedraw);
    int AddTimer(const std::wstring& name, Job&& job, int milliseconds, TimerKind kind);
    void RemoveTimer(const std::wstring& name, int id, TimerKind kind);
    template <typename Answer>
    Answer Ask(std::function<Answer()> job, Answer fallback);

    // The page.
    void HandleLoad(const std::wstring& url);
    void ShowDocument(const ObjectLocalPtr<dom::Document>& document);
    void CreateScripts(const ObjectLocalPtr<dom::Document>& document);
    void HandleUnload();
    void UnloadDocument();
    void AnswerReply(std::int32_t id, const std::wstring& text);
    void DropReply(std::int32_t id);

    // Input, focus, scale and caret, on the window thread.
    void QueueInput(const wchar_t* name, bool onlyWhenReady, Job&& job);
    void ApplyScale();
    void InvalidateViewport();
    void ChangeFocus(bool focused);
    void RestartCaret();
    void StopCaret();
    void BlinkCaret();

    const win32::HWND host_;
    const WindowOptions options_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> ready_{false};
    std::int32_t lastTimerId_ = 0;
    std::int32_t caretTimerId_ = 0;
    std::map<std::int32_t, Timer> timers_;
    ObjectLocalPtr<dom::Document> document_;
    std::shared_ptr<EventProcessor> eventProcessor_;
    ObjectLocalPtr<Renderer> renderer_;
    std::thread thread_;
    // The id of the window thread while it runs.
    std::atomic<std::thread::id> threadId_;
    // Serialises joining between threads that close at once.
    std::mutex joinMutex_;
    std::deque<Task> tasks_;
    // Jobs that other threads removed, for the window thread to destroy.
    std::vector<Job> discarded_;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Whether the thread waits for work, told to WaitUntilIdle through idle_.
    bool waiting_ = false;
    std::condition_variable idle_;
    float width_ = 0;
    float height_ = 0;
    std::atomic<float> dpiScale_{1.0f};
    std::atomic<float> zoom_{1.0f};
    NativeCallHandler nativeCallHandler_;
    OpenWindowHandler openWindowHandler_;
    bool fullRedrawPending_ = false;
    ObjectLocalPtr<dom::Element> savedFocus_;
    std::wstring title_;
    // The replies of native calls by the id their tickets carry; window thread only.
    std::map<std::int32_t, Reply> replies_;
    std::int32_t lastReplyId_ = 0;
    // The batch a loop of the window thread runs and the index of its next task, for a modal wait begun
    // by one of its tasks to take the rest over; window thread only.
    struct RunningBatch {
        std::vector<Task>* tasks = nullptr;
        std::size_t next = 0;
    };
    RunningBatch running_;
    // Set on the window thread when the last owner let go there: the thread deletes the window.
    bool deleteWhenDone_ = false;
};

}  // namespace norvane::tessel
