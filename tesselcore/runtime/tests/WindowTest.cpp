/*
 * Tests the window's queue and everything that runs through it: tasks, timers, input, queries,
 * modal waits, frames and shutdown. The test thread queues work and the window thread runs it.
 * Batch lets several requests pile up before the first of them runs, Flush waits for the queue,
 * OnWindow runs code on the window thread and returns afterwards, and AdvanceTimers moves the
 * clock that the timers use. Results come back as journal lines, which Starting narrows to given
 * prefixes, or as locals captured by reference that are read once one of those waits has returned.
 */
#include "tesselcore/testsupport/WindowTestSupport.h"

#include "platform/win32/MessageLoop.h"
#include "tesselcore/dom/KeyboardEvent.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <regex>
#include <thread>

namespace norvane::tessel::test {
namespace {

using dom::EventType;
namespace NodeState = dom::NodeState;
using ::testing::ElementsAre;

// Writes "<label> <page x>" for each mouse event of the type that reaches the document.
void RecordMouse(Page& page, EventType type, const std::string& label, const std::shared_ptr<Journal>& journal)
{
    // The label and the journal are captured by value because the listener outlives this function.
    // The static cast holds only for mouse event types, so the caller must pass one.
    page.document->AddEventListener(type, L"test", [=](ObjectLocalPtr<dom::Event> event) {
        const auto* mouse = static_cast<const dom::MouseEvent*>(event.Get());
        // The cast cuts off the fraction, so a page x of 3.7 would be written as 3.
        journal->Write(label + " " + std::to_string(static_cast<int>(mouse->GetPageX())));
    }, true);
}

// Writes "<label> <id of the target>" for each event of the type that reaches the document.
void RecordTarget(Page& page, EventType type, const std::string& label, const std::shared_ptr<Journal>& journal)
{
    page.document->AddEventListener(type, L"test", [=](ObjectLocalPtr<dom::Event> event) {
        const ObjectLocalPtr<dom::EventTarget> target = event->GetTarget();
        // The cast gives null when the target is not an element; the line then ends in "document"
        // in place of an id.
        const auto* element = dynamic_cast<const dom::Element*>(target.Get());
        journal->Write(label + " " + (element ? Utility::ConvertString(element->GetId()) : "document"));
    }, true);
}

// A page whose body covers 100 by 100 page pixels and that records moves and presses.
void LoadPointerPage(WindowHarness& harness)
{
    harness.SetPage(L"/pointer.html", [journal = harness.journal](Page& page) {
        // Gives the body an area by hand so that the small coordinates the tests use, from 1 to
        // 20, fall inside it.
        Place(*page.body, 0, 0, 100, 100);
        RecordMouse(page, EventType::MouseMove, "move", journal);
        RecordMouse(page, EventType::MouseDown, "down", journal);
    });
    harness.LoadAndWait(L"/pointer.html");
    // Discards the lines of the load so that each test starts from an empty journal.
    harness.journal->Take();
}

// A page of two text fields "a" and "b" and a focusable box "box".
void LoadFieldsPage(WindowHarness& harness)
{
    harness.SetPage(L"/fields.html", [journal = harness.journal](Page& page) {
        for (const wchar_t* id : {L"a", L"b"}) {
            const ObjectLocalPtr<TestElement> field = page.Add(page.body, L"input");
            field->SetId(id);
            field->SetTabIndex(0);
        }
        const ObjectLocalPtr<TestElement> box = page.Add(page.body);
        box->SetId(L"box");
        // As in HTML, an index of -1 lets Focus() reach the box while keeping it out of the Tab
        // order that the two fields with index 0 belong to.
        box->SetTabIndex(-1);
        RecordTarget(page, EventType::KeyDown, "keydown", journal);
    });
    harness.LoadAndWait(L"/fields.html");
    harness.journal->Take();
}

TEST_F(WindowTest, PointerMovesQueuedTogetherMergeIntoTheNewestOnly)
{
    WindowHarness harness;
    LoadPointerPage(harness);

    // Without the batch the thread could run the first move before the second is queued, and there
    // would be nothing to merge.
    harness.Batch([&] {
        harness.window().MouseMove(1, 1);
        harness.window().MouseMove(2, 2);
        harness.window().MouseMove(3, 3);
    });
    EXPECT_THAT(Starting(harness.journal->Take(), {"move", "down"}), ElementsAre("move 3"));

    // Only the newest queued task is compared: a press in between keeps both moves.
    harness.Batch([&] {
        harness.window().MouseMove(4, 4);
        harness.window().MouseDown(4, 4);
        harness.window().MouseMove(5, 5);
    });
    EXPECT_THAT(Starting(harness.journal->Take(), {"move", "down"}), ElementsAre("move 4", "down 4", "move 5"));

    // Page code posting under the same name merges with a queued input move like any other.
    harness.Batch([&] {
        harness.window().MouseMove(6, 6);
        harness.window().Post(L"#mouse-move", [journal = harness.journal] { journal->Write("move by page"); }, false);
    });
    // The posted job took the place of the queued input move, so no "move 6" comes.
    EXPECT_THAT(Starting(harness.journal->Take(), {"move", "down"}), ElementsAre("move by page"));
}

TEST_F(WindowTest, TimerIdsStartAtOneAndADueTimerRunsBeforeTheTasksOfItsPass)
{
    WindowHarness harness;
    harness.Flush();
    Window& window = harness.window();
    std::shared_ptr<Journal> journal = harness.journal;
    std::vector<int> ids;
    harness.OnWindow([&] {
        ids.push_back(window.SetTimeout(L"t", [journal] { journal->Write("zero"); }, 0));
        // A negative delay is due at once, like zero, and the two fire in the order in which they
        // were set.
        ids.push_back(window.SetTimeout(L"t", [journal] { journal->Write("negative"); }, -5));
        // Queued before the pass in which the timers fire, yet expected after them: due timers go
        // ahead of waiting tasks.
        window.PostTask(L"t", [journal] { journal->Write("task"); }, true);
        journal->Write("same pass");
    });
    harness.Flush();
    EXPECT_THAT(ids, ElementsAre(1, 2));
    // "same pass" comes first because the running job finishes before any timer fires, even one
    // with a delay of zero.
    EXPECT_THAT(Starting(journal->Take(), {"zero", "negative", "task", "same"}),
                ElementsAre("same pass", "zero", "negative", "task"));
}

TEST_F(WindowTest, ALateIntervalFiresOnceAndThenAFullIntervalAfterThatPass)
{
    WindowHarness harness;
    std::atomic<int> ticks{0};
    const int id = harness.window().SetInterval(L"t", [&ticks] { ++ticks; }, 100);

    // The interval was due at 100 and again at 200, but one late pass gives one tick. The next is
    // counted from that pass: 250 + 100 = 350, not 300.
    harness.AdvanceTimers(250);
    EXPECT_EQ(ticks, 1);
    // Now at 349, one millisecond short of the next tick; the step after it reaches 350.
    harness.AdvanceTimers(99);
    EXPECT_EQ(ticks, 1);
    harness.AdvanceTimers(1);
    EXPECT_EQ(ticks, 2);

    // The wrong kind or the wrong name removes nothing.
    harness.window().ClearTimeout(L"t", id);
    harness.window().ClearInterval(L"u", id);
    harness.AdvanceTimers(100);
    // The third tick, at 450, shows that neither of the two mismatched clears removed the
    // interval.
    EXPECT_EQ(ticks, 3);
    harness.window().ClearInterval(L"t", id);
    harness.AdvanceTimers(100);
    EXPECT_EQ(ticks, 3);
}

TEST_F(WindowTest, ClearTasksRemovesTheTimersAndQueuedTasksOfOneNameOnly)
{
    WindowHarness harness;
    harness.Flush();
    std::shared_ptr<Journal> journal = harness.journal;
    Window& window = harness.window();
    // The clear runs inside the batch, before any of the four jobs has had a chance to run, so it
    // finds two tasks and two timers waiting.
    harness.Batch([&] {
        window.Post(L"", [journal] { journal->Write("own task"); }, false);
        window.SetTimeout(L"", [journal] { journal->Write("own timer"); }, 0);
        window.Post(L"page", [journal] { journal->Write("page task"); }, false);
        window.SetTimeout(L"page", [journal] { journal->Write("page timer"); }, 0);
        window.ClearTasks(L"");
    });
    // The page's timer was set after its task but runs before it, because due timers precede
    // tasks.
    EXPECT_THAT(Starting(journal->Take(), {"own", "page"}), ElementsAre("page timer", "page task"));
}

TEST_F(WindowTest, JobsThatAnotherThreadRemovesAreReleasedOnTheWindowThread)
{
    WindowHarness harness;
    std::thread::id windowThread;
    std::thread::id timerProbe;
    std::thread::id taskProbe;
    std::thread::id mergedProbe;
    // Page code queues jobs that hold the only handles of objects of the window thread, and waits.
    Gate queued;
    Gate release;
    // This job holds the window thread at the gate, so the test thread changes the queue while the
    // jobs in it cannot run.
    harness.window().PostTask(L"", [&] {
        windowThread = std::this_thread::get_id();
        {
            // The three handles end with this inner block, which leaves the copies inside the
            // queued jobs as the only owners.
            const ObjectLocalPtr<ThreadProbe> timer(new ThreadProbe(timerProbe));
            const ObjectLocalPtr<ThreadProbe> task(new ThreadProbe(taskProbe));
            const ObjectLocalPtr<ThreadProbe> merged(new ThreadProbe(mergedProbe));
            harness.window().SetTimeout(L"page", [timer] {}, 1000);
            harness.window().Post(L"page", [task] {}, false);
            harness.window().Post(L"#wheel", [merged] {}, false);
        }
        queued.Open();
        release.Wait();
    }, true);
    // The test thread must not clear or merge until all three jobs are queued.
    queued.Wait();
    // Removes the timer and the posted task from the test thread. Their captures must not be
    // destroyed here, since the probes belong to the window thread.
    harness.window().ClearTasks(L"page");
    // Merging is the third way to lose a job: this post replaces the waiting one of the same name,
    // and the probe that job held must also be released on the window thread.
    harness.window().Post(L"#wheel", [] {}, false);
    release.Open();
    // Gives the window thread time to release the removed jobs before the recorded thread ids are
    // compared.
    harness.Flush();
    EXPECT_EQ(timerProbe, windowThread);
    EXPECT_EQ(taskProbe, windowThread);
    EXPECT_EQ(mergedProbe, windowThread);
}

TEST_F(WindowTest, AfterCloseNothingIsQueuedAndQueriesAnswerAtOnce)
{
    WindowHarness harness;
    // Keeps the window object alive past Close, so that its methods can still be called.
    const std::shared_ptr<Window> window = harness.shared();
    harness.Close();
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> watch = held;

    // 0 cannot be mistaken for a timer, because ids start at 1.
    EXPECT_EQ(window->SetTimeout(L"", [] {}, 0), 0);
    EXPECT_EQ(window->SetInterval(L"", [] {}, 10), 0);
    window->Post(L"", [held = std::move(held)] {}, false);
    // The job owned the only handle, so an expired watch means that the refused job was destroyed
    // before Post returned.
    EXPECT_TRUE(watch.expired());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(window->HasFocusedElement(false));
    EXPECT_TRUE(window->GetCaretRect().IsEmpty());
    // The queries have no thread left to answer them, so they must return their defaults without
    // waiting for one.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // A second Close does nothing more.
    window->Close();
}

TEST_F(WindowTest, TheQueriesAnswerWhatHasTheFocus)
{
    WindowHarness harness;
    EXPECT_FALSE(harness.window().HasFocusedElement(false));
    LoadFieldsPage(harness);
    EXPECT_FALSE(harness.window().HasFocusedElement(false));
    EXPECT_TRUE(harness.window().GetCaretRect().IsEmpty());

    harness.OnWindow([&] { harness.CurrentPage().document->GetElementById(L"box")->Focus(); });
    EXPECT_TRUE(harness.window().HasFocusedElement(false));
    // With true the query asks for a focused text field, and the box is not one. That is also why
    // there is no caret rectangle.
    EXPECT_FALSE(harness.window().HasFocusedElement(true));
    EXPECT_TRUE(harness.window().GetCaretRect().IsEmpty());

    harness.window().SetDpiScale(1.5f);
    harness.window().SetZoom(2);
    harness.OnWindow([&] {
        const ObjectLocalPtr<dom::Element> field = harness.CurrentPage().document->GetElementById(L"b");
        // The painted rectangle is set by hand, so the expected caret does not depend on a layout.
        field->GetRenderState().paintedRect = Rect(10, 20, 110, 40);
        field->Focus();
    });
    EXPECT_TRUE(harness.window().HasFocusedElement(true));
    // The scale is 1.5 * 2 = 3, which turns the page rectangle 10, 20, 110, 40 into 30, 60, 330,
    // 120.
    EXPECT_EQ(harness.window().GetCaretRect(), Rect(30, 60, 330, 120));
    EXPECT_FLOAT_EQ(harness.window().GetScale(), 3);

    // Asked on the window thread itself, they answer without waiting for themselves.
    const auto start = std::chrono::steady_clock::now();
    harness.OnWindow([&] {
        EXPECT_TRUE(harness.window().HasFocusedElement(true));
        EXPECT_EQ(harness.window().GetCaretRect(), Rect(30, 60, 330, 120));
    });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(WindowTest, AScaleOrZoomThatIsNoPositiveNumberIsRefusedAndLogged)
{
    LogCapture log;
    WindowHarness harness;
    harness.window().SetDpiScale(1.25f);
    harness.window().SetDpiScale(0);
    harness.window().SetZoom(-1);
    // NaN needs a check of its own kind: it compares false with everything, so a test for "zero or
    // less" would let it pass.
    harness.window().SetZoom(std::numeric_limits<float>::quiet_NaN());
    harness.Flush();
    // The last valid scale stays in force: the refused values neither reset nor change it, and the
    // zoom remains 1.
    EXPECT_FLOAT_EQ(harness.window().GetScale(), 1.25f);
    EXPECT_EQ(log.Find("<error>").size(), 3u);
    EXPECT_EQ(log.Find("TypeError: A zoom must be a positive number").size(), 2u);
}

TEST_F(WindowTest, AQueryTheThreadDoesNotAnswerInTimeGetsItsDefault)
{
    WindowHarness::Settings settings;
    settings.queryTimeout = std::chrono::milliseconds(50);
    WindowHarness harness(settings);
    LoadFieldsPage(harness);
    harness.OnWindow([&] { harness.CurrentPage().document->GetElementById(L"a")->Focus(); });
    // Makes sure that the field has the focus, so that the false below can come only from the
    // timeout.
    ASSERT_TRUE(harness.window().HasFocusedElement(true));

    // The late answers go nowhere.
    harness.Batch([&] {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(harness.window().HasFocusedElement(false));
        EXPECT_TRUE(harness.window().GetCaretRect().IsEmpty());
        // Each of the two queries waits its full 50 ms, so together they take at least 100 ms.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    });
    // The same query gets a true answer once the thread is free, so the late answers did not spoil
    // a later one.
    EXPECT_TRUE(harness.window().HasFocusedElement(true));
}

TEST_F(WindowTest, AJobThatThrowsIsLoggedAndTheNextJobRuns)
{
    LogCapture log;
    WindowHarness harness;
    harness.Flush();
    std::shared_ptr<Journal> journal = harness.journal;
    harness.window().PostTask(L"", [] { throw Exception(L"TypeError: the listener failed."); }, false);
    // The open parenthesis is unbalanced, so the constructor throws std::regex_error. Its message
    // differs between libraries, which is why no text of it is checked.
    harness.window().Post(L"", [] { std::wregex broken(L"(", std::regex::ECMAScript); }, false);
    harness.window().SetTimeout(L"", [] { throw std::runtime_error("timer failed"); }, 0);
    harness.window().Post(L"", [journal] { journal->Write("after"); }, false);
    harness.Flush();

    // This job was queued behind the failing ones and still runs, so an exception does not end the
    // thread's loop.
    EXPECT_THAT(Starting(journal->Take(), {"after"}), ElementsAre("after"));
    ASSERT_EQ(log.Find("<error>").size(), 3u);
    EXPECT_EQ(log.Find("TypeError: the listener failed.").size(), 1u);
    EXPECT_EQ(log.Find("timer failed").size(), 1u);
    EXPECT_EQ(log.Find("norvane::tessel::WindowImpl::RunJob").size(), 3u);
}

// While a job of the window thread waits for a modal box of another thread, the thread goes on with
// its timers, posted tasks and frames but drops the page's input; the box's close ends the wait at
// once, and input that came after it reaches the page.
TEST_F(WindowTest, AModalWaitOnTheWindowThreadRunsItsQueueButNotThePagesInput)
{
    WindowHarness harness;
    LoadPointerPage(harness);
    Window& window = harness.window();
    const std::shared_ptr<Journal> journal = harness.journal;
    win32::ModalWait wait;
    // Taken before the job is posted; the test thread later uses it to end the wait from outside.
    const std::function<void()> finish = wait.Finisher();
    // Run does not return until the box is closed. Whatever the window thread does in between
    // happens inside this job.
    window.PostTask(L"", [&wait, journal] {
        journal->Write("box opened");
        wait.Run();
        journal->Write("box closed");
    }, true);
    harness.OnWindow([&] { window.SetTimeout(L"", [journal] { journal->Write("timer"); }, 0); });
    // This move and the press after it arrive while the box is up and are dropped, not kept for
    // later: no line with 10 is expected.
    window.MouseMove(10, 10);
    window.MouseDown(10, 10);
    harness.DrawFrame();
    // OnWindow returns after its job has run, so the timer, the dropped input and the frame are
    // all behind it when finish is called.
    harness.OnWindow([journal] { journal->Write("task"); });
    // Input is accepted again from here on, even if the waiting job has not returned yet.
    finish();
    window.MouseMove(20, 20);
    window.MouseDown(20, 20);
    harness.Flush();
    const std::vector<std::string> lines = journal->Take();
    EXPECT_THAT(Starting(lines, {"box", "timer", "task", "down", "move"}),
                ElementsAre("box opened", "timer", "task", "box closed", "move 20", "down 20"));
    // The frame asked for while the box was up was drawn then.
    const auto drawn = std::find(lines.begin(), lines.end(), "Draw(false)");
    // If no such frame was drawn, find gives the end of the list and this comparison fails, so no
    // separate check is needed.
    EXPECT_LT(drawn, std::find(lines.begin(), lines.end(), "task"));
    EXPECT_GT(drawn, std::find(lines.begin(), lines.end(), "box opened"));
}

// A box opened while another is up waits inside the first; the outer one may close first, and each
// wait ends once its own box closed. A window closed meanwhile stops only after both, with its page
// still there for the calls that waited.
TEST_F(WindowTest, NestedModalWaitsAndACloseDuringThemEndInOrder)
{
    WindowHarness harness;
    LoadPointerPage(harness);
    Window& window = harness.window();
    const std::shared_ptr<Journal> journal = harness.journal;
    win32::ModalWait outer;
    win32::ModalWait inner;
    Gate innerOpened;
    window.PostTask(L"", [&, journal] {
        // Queued before the outer wait starts and run by it, which places the inner wait on top of
        // the outer one on the same stack.
        window.PostTask(L"", [&, journal] {
            innerOpened.Open();
            inner.Run();
            journal->Write("inner closed");
        }, true);
        outer.Run();
        journal->Write(std::string("outer closed, ") + (harness.ShownDocument() ? "page shown" : "no page"));
    }, true);
    innerOpened.Wait();
    // The outer box closes first, but its Run cannot return while the inner job is still on the
    // stack above it.
    outer.Finisher()();
    // Close waits for the window thread, which is still held by the inner box. Called on the test
    // thread it would block before the inner box could be finished.
    std::thread closing([&harness] { harness.Close(); });
    // Queueing is refused once the window stops.
    EXPECT_TRUE(WaitFor([&window] { return window.SetTimeout(L"", [] {}, 60000) == 0; }));
    inner.Finisher()();
    closing.join();
    EXPECT_THAT(Starting(journal->Take(), {"inner", "outer"}), ElementsAre("inner closed", "outer closed, page shown"));
}

// Counts, from every thread, the window threads that set up and that ended: its windows make no
// renderer, and the window thread's making of none is its set-up.
struct ThreadCount {
    // Its destructor runs when the thread that owns it ends, which makes the end of a window
    // thread countable.
    struct Ending {
        std::atomic<int>* left;
        ~Ending() { ++*left; }
    };

    std::function<ObjectLocalPtr<Renderer>(win32::HWND)> MakeNoRenderer()
    {
        // The function keeps a pointer to this object, so a ThreadCount must outlive the windows
        // and threads that use it.
        return [this](win32::HWND) {
            ++entered;
            // Created once per thread, on the first call there, and bound to the counter of that
            // call. Later calls on the same thread add nothing.
            static thread_local const Ending ending{&left};
            return ObjectLocalPtr<Renderer>();
        };
    }

    // Atomic because the window threads write the counters while the test thread reads them.
    std::atomic<int> entered{0};
    std::atomic<int> left{0};
};

// A window with no renderer and no pages whose options keep the watched value alive.
std::shared_ptr<Window> WatchedWindow(win32::HWND host, std::weak_ptr<int>& watch, ThreadCount& threads)
{
    auto held = std::make_shared<int>(0);
    watch = held;
    WindowOptions options;
    // The clock's capture becomes the only owner once this function returns, so the watched value
    // expires when the window lets go of its options.
    options.eventClock = [held] { return 0LL; };
    options.makeRenderer = threads.MakeNoRenderer();
    return Window::CreateInstance(host, std::move(options));
}

TEST_F(WindowTest, DroppingAWindowWithoutCloseStopsAndDeletesIt)
{
    ThreadCount threads;
    const auto host = win32::HostWindow::CreateTestHost();
    std::weak_ptr<int> watch;
    std::shared_ptr<Window> window = WatchedWindow(host.get(), watch, threads);
    std::atomic<bool> ran{false};
    window->Post(L"", [&ran] { ran = true; }, false);
    // The test's last reference goes while the posted job may still be waiting. The checks below
    // follow without polling, so the reset has to wait for the thread to run the job and end.
    window.reset();

    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(ran);
    EXPECT_EQ(threads.entered, 1);
    EXPECT_EQ(threads.left, 1);
}

TEST_F(WindowTest, TheLastReferenceReleasedOnTheWindowThreadLetsTheThreadDeleteTheWindow)
{
    ThreadCount threads;
    const auto host = win32::HostWindow::CreateTestHost();
    std::weak_ptr<int> watch;
    std::shared_ptr<Window> window = WatchedWindow(host.get(), watch, threads);
    Gate gate;
    // The job holds a reference of its own, so the test's reset is not the last one. The last is
    // released on the window thread, which cannot wait for its own end.
    window->PostTask(L"", [held = window, &gate] { gate.Wait(); }, true);
    window.reset();
    EXPECT_FALSE(watch.expired());

    gate.Open();
    // Nobody joins the thread in this case, so the test has to poll.
    EXPECT_TRUE(WaitFor([&] { return watch.expired(); }));
    // Polled separately, because the window may be deleted a little before its thread ends. It
    // also keeps the counters alive until the thread has used them.
    EXPECT_TRUE(WaitFor([&] { return threads.left == 1; }));
}

TEST_F(WindowTest, CloseOnTheWindowThreadStopsItAndTheHostStillJoins)
{
    WindowHarness harness;
    harness.Flush();
    Window& window = harness.window();
    std::shared_ptr<Journal> journal = harness.journal;
    Gate gate;
    window.PostTask(L"", [&] {
        // Called on its own thread, Close must return without waiting for that thread, or "closed"
        // would not be written.
        window.Close();
        journal->Write("closed");
        gate.Open();
    }, true);
    gate.Wait();
    window.Post(L"", [journal] { journal->Write("too late"); }, false);
    // The window is already stopping, but the host's call still has to wait for the thread to end.
    harness.Close();
    EXPECT_THAT(Starting(journal->Take(), {"closed", "too late"}), ElementsAre("closed"));
}

// A click that switches a page and a click right after it on the page it showed come in one batch;
// the second move must find the new page's element, so what ran before it is laid out and drawn first.
TEST_F(WindowTest, AMoveQueuedBehindPageWorkIsHitTestedOnlyOnceThatWorkIsDrawn)
{
    WindowHarness harness;
    LoadPointerPage(harness);

    harness.Batch([&] {
        harness.window().Post(L"", [journal = harness.journal] { journal->Write("page change"); }, false);
        harness.window().MouseMove(4, 4);
        harness.window().MouseDown(4, 4);
        // The press before this move counts as work that may change the page, so a frame has to be
        // drawn before this move is hit tested.
        harness.window().MouseMove(5, 5);
    });
    // "move 4" and "down 4" run with no frame between them. A frame comes before each move that
    // has work in front of it, and a last one follows the batch.
    EXPECT_THAT(Starting(harness.journal->Take(), {"page", "Draw", "move", "down"}),
                ElementsAre("page change", "Draw(false)", "move 4", "down 4", "Draw(false)", "move 5", "Draw(false)"));

    // A move with nothing before it draws once, after it.
    harness.Batch([&] { harness.window().MouseMove(6, 6); });
    EXPECT_THAT(Starting(harness.journal->Take(), {"Draw", "move"}), ElementsAre("move 6", "Draw(false)"));
}

TEST_F(WindowTest, InputQueuedBeforeTheThreadIsReadyRunsThroughTheProcessorMadeSince)
{
    Gate setUp;
    WindowHarness::Settings settings;
    // Holds the window thread in its set-up until the gate opens, so the load and the input below
    // are queued before the thread can handle them.
    settings.duringSetUp = [&setUp] { setUp.Wait(); };
    WindowHarness harness(settings);
    harness.SetPage(L"/keys.html", [journal = harness.journal](Page& page) {
        Place(*page.body, 0, 0, 100, 100);
        RecordMouse(page, EventType::MouseMove, "move", journal);
        RecordTarget(page, EventType::KeyDown, "keydown", journal);
        RecordTarget(page, EventType::KeyUp, "keyup", journal);
    });
    harness.window().Load(L"/keys.html");
    harness.window().MouseMove(5, 5);
    harness.window().MouseDown(5, 5);
    harness.window().KeyDown(false, false, false, false, false, false, L"65", L"a");
    harness.window().KeyUp(false, false, false, false, false, false, L"65", L"a");
    setUp.Open();
    harness.Flush();
    // No element has the focus on this page, so the key event's target is the document itself.
    EXPECT_THAT(Starting(harness.journal->Take(), {"move", "key"}), ElementsAre("keydown document"));
}

TEST_F(WindowTest, ALoadDrawsDeferredThenAfterTheLoadHooksAndABatchDrawsOnce)
{
    WindowHarness harness;
    auto factory = std::make_shared<TestScriptFactory>("factory", harness.journal);
    factory->scripts[L"client/main"] = nullptr;
    ResourceLoader::GetInstance()->RegisterObjectFactory(factory);
    harness.SetPage(L"/main.html", [](Page& page) { AddScriptElement(page, L"application/exe", L"client/main"); });
    harness.LoadAndWait(L"/main.html");
    // The deferred frame comes before the load hook, and the frames after the hook are ordinary
    // ones.
    EXPECT_THAT(Starting(harness.journal->Take(), {"Draw", "client"}),
                ElementsAre("Draw(true)", "client/main load", "Draw(false)", "Draw(false)"));

    // Three tasks, one frame; a task that needs no repaint, none.
    harness.Batch([&] {
        for (int i = 0; i < 3; ++i) {
            harness.window().Post(L"", [] {}, false);
        }
    });
    // The flag differs between the two methods: for PostTask true means that no repaint is needed,
    // while for Post it asks for a full redraw.
    harness.window().PostTask(L"", [] {}, true);
    harness.Flush();
    EXPECT_THAT(Starting(harness.journal->Take(), {"Draw"}), ElementsAre("Draw(false)"));
}

TEST_F(WindowTest, SizeAndScaleReachTheRendererAndTheResizeEventTheDocument)
{
    WindowHarness harness;
    harness.SetPage(L"/size.html", [journal = harness.journal](Page& page) {
        page.document->AddEventListener(EventType::Resize, L"test",
                                        [journal](ObjectLocalPtr<dom::Event>) { journal->Write("resize"); }, false);
    });
    harness.LoadAndWait(L"/size.html");
    harness.Batch([&] {
        harness.window().SetSize(801, 600);
        harness.window().SetDpiScale(2);
    });
    harness.OnWindow([&] {
        // 801 pixels at a scale of 2 are 400.5 page pixels, which come out as 401; 600 give
        // exactly 300.
        EXPECT_EQ(harness.GetRenderer().GetViewportWidth(), 401);
        EXPECT_EQ(harness.GetRenderer().GetViewportHeight(), 300);
        EXPECT_EQ(harness.GetRenderer().GetScale(), 2);
        EXPECT_TRUE(harness.CurrentPage().document->GetRenderState().Has(NodeState::LayoutDirty));
    });
    // The two resize tasks were queued one after the other: the second replaced the first.
    EXPECT_THAT(Starting(harness.journal->Take(), {"resize"}), ElementsAre("resize"));

    // A full redraw, and a shown window, repaint the whole viewport in page pixels.
    harness.window().Post(L"", [] {}, true);
    harness.Flush();
    harness.window().SetVisible(true);
    harness.Flush();
    // The dirty area is the whole viewport of 401 by 300 in page pixels, not the 801 by 600 that
    // were passed to SetSize.
    EXPECT_THAT(Starting(harness.journal->Take(), {"Draw"}),
                ElementsAre("Draw(false) dirty 0,0,401,300", "Draw(false) dirty 0,0,401,300"));

    // The flag is cleared first, so that finding it set afterwards proves that the new global
    // style sheet caused it.
    harness.OnWindow([&] { harness.CurrentPage().document->GetRenderState().Clear(NodeState::StyleSheetDirty); });
    harness.window().SetGlobalStyleSheet(L"theme", L"/tessel/ui/theme-black.css");
    harness.Flush();
    harness.OnWindow([&] {
        const std::map<std::wstring, std::wstring> expected = {{L"theme", L"/tessel/ui/theme-black.css"}};
        EXPECT_EQ(harness.GetRenderer().GetGlobalStyleSheets(), expected);
        EXPECT_TRUE(harness.CurrentPage().document->GetRenderState().Has(NodeState::StyleSheetDirty));
    });
}

TEST_F(WindowTest, TabMovesTheFocusBeforeTheKeyDownIsDelivered)
{
    WindowHarness harness;
    LoadFieldsPage(harness);
    Window& window = harness.window();
    // Nothing has the focus at first, so this Tab goes to "a". The key event already names "a"
    // because the focus moves before the event is delivered.
    window.KeyDown(false, false, false, false, false, false, L"9", L"");
    window.KeyDown(false, false, false, false, true, false, L"9", L"");
    // With Control held, or while composing, Tab moves nothing.
    window.KeyDown(false, true, false, false, false, false, L"9", L"");
    window.KeyDown(false, false, false, false, false, true, L"9", L"");
    // With the first flag set Tab goes backwards, here from "b" to "a".
    window.KeyDown(true, false, false, false, false, false, L"9", L"");
    harness.Flush();
    EXPECT_THAT(Starting(harness.journal->Take(), {"keydown"}),
                ElementsAre("keydown a", "keydown b", "keydown b", "keydown b", "keydown a"));
}

TEST_F(WindowTest, TheCaretOfAFocusedTextFieldBlinksEvery500Milliseconds)
{
    WindowHarness harness;
    LoadFieldsPage(harness);
    // Reads the state on the window thread. Capturing the local by reference is fine because
    // OnWindow returns after the job has run.
    const auto caretShown = [&](const wchar_t* id) {
        bool shown = false;
        harness.OnWindow([&] {
            shown = harness.CurrentPage().document->GetElementById(id)->GetRenderState().Has(NodeState::CaretShown);
        });
        return shown;
    };
    harness.window().KeyDown(false, false, false, false, false, false, L"9", L"");
    harness.Flush();
    EXPECT_TRUE(caretShown(L"a"));
    harness.AdvanceTimers(499);
    EXPECT_TRUE(caretShown(L"a"));
    // Completes 500 ms since the focus came, when the caret is hidden; the next 500 show it again.
    harness.AdvanceTimers(1);
    EXPECT_FALSE(caretShown(L"a"));
    harness.AdvanceTimers(500);
    EXPECT_TRUE(caretShown(L"a"));

    // The host window loses the focus: the field is blurred and stops blinking; it comes back with it.
    harness.window().SetFocused(false);
    harness.Flush();
    EXPECT_FALSE(harness.window().HasFocusedElement(false));
    // One advance makes a late interval fire once, so a blink that was still running would have
    // shown the caret here.
    harness.AdvanceTimers(1000);
    EXPECT_FALSE(caretShown(L"a"));
    harness.window().SetFocused(true);
    harness.Flush();
    EXPECT_TRUE(harness.window().HasFocusedElement(true));
    EXPECT_TRUE(caretShown(L"a"));
    // The blink starts afresh when the focus returns: the caret is shown at once and hidden after
    // a full 500 ms.
    harness.AdvanceTimers(500);
    EXPECT_FALSE(caretShown(L"a"));

    // An element that is no text field shows no caret: the frame after the focus change stops the blink.
    harness.window().Post(L"", [&] { harness.CurrentPage().document->GetElementById(L"box")->Focus(); }, false);
    harness.Flush();
    // The state bit is set on the box too. What shows that the blink has stopped is that the bit
    // is unchanged 500 ms later.
    EXPECT_TRUE(caretShown(L"box"));
    harness.AdvanceTimers(500);
    EXPECT_TRUE(caretShown(L"box"));
}

}  // namespace
}  // namespace norvane::tessel::test
