/*
 * Runs a window on its own thread and lets a test drive it step by step. The harness picks a host
 * and renderer from its settings, posts jobs to the window thread and waits for them with a time
 * limit, reporting a test failure instead of hanging. Time comes from the virtual clock, so timers
 * fall due only as the clock is moved. The scripts, factory and custom elements write what happens
 * to them to a journal before calling the test's hooks, and the fixtures renew the resource loader
 * around each test.
 */
#include "tesselcore/testsupport/WindowTestSupport.h"

#include "tesselcore/dom/HtmlScriptElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/TestHooks.h"
#include "tesselcore/testsupport/RecordingRenderer.h"
#include "tesselcore/testsupport/SilentRenderer.h"
#include "tools/common/PageCanvas.h"

#include <cstdio>

namespace norvane::tessel::test {

namespace {

constexpr auto kWaitLimit = std::chrono::seconds(10);
// Rounds of RunUntilIdle before it gives up on a window that never settles (a timer of 0 ms that sets
// itself again, say).
constexpr int kIdleRounds = 1000;

}  // namespace

WindowHarness::WindowHarness(Settings settings)
{
    // An offscreen canvas needs both page files and a drawn size; a drawn size without page files
    // is ignored. Without a canvas the window gets a test host, and its renderer is silent for
    // page files and recording for built pages.
    if (settings.pageFiles && settings.drawnSize) {
        canvas_ = std::make_unique<tools::OffscreenCanvas>(settings.drawnSize->width, settings.drawnSize->height);
    } else {
        host_ = win32::HostWindow::CreateTestHost();
    }
    WindowOptions options;
    // The settings are captured by copy because the window keeps this function in its options,
    // beyond the constructor's parameter.
    options.makeRenderer = [this, settings](win32::HWND host) {
        if (settings.duringSetUp) {
            settings.duringSetUp();
        }
        ObjectLocalPtr<Renderer> renderer;
        if (canvas_) {
            renderer = canvas_->MakeRenderer(host);
        } else if (settings.pageFiles) {
            renderer.Reset(new SilentRenderer);
        } else {
            renderer.Reset(new RecordingRenderer(journal));
        }
        renderer_ = renderer.Get();
        return renderer;
    };
    // With page files loadDocument stays unset, so BuildPage is not used and pages_ stays empty.
    if (!settings.pageFiles) {
        options.loadDocument = [this](const std::wstring& url) { return BuildPage(url); };
    }
    options.eventClock = [this] { return eventNow_.load(); };
    options.timerClock = &VirtualClock::Now;
    options.queryTimeout = settings.queryTimeout;
    window_ = Window::CreateInstance(canvas_ ? canvas_->Host() : host_.get(), std::move(options));
}

ObjectLocalPtr<dom::Document> WindowHarness::BuildPage(const std::wstring& url)
{

    std::function<void(Page&)> build;
    {
        // The lock covers the request list and the builder table, which the test reads and changes
        // through RequestedUrls and SetPage. The address is noted before the lookup, so unknown
        // pages are listed too.
        std::lock_guard lock(mutex_);
        requested_.push_back(url);
        const auto found = builders_.find(url);
        if (found == builders_.end()) {
            throw Exception(L"NotFoundError: no page '" + url + L"'.");
        }
        // Copied so that it runs after the lock is released; a builder can then call SetPage
        // itself without blocking on the same mutex.
        build = found->second;
    }
    // A page registered with an empty function yields a null document, unlike an unregistered
    // address, which throws.
    if (!build) {
        return ObjectLocalPtr<dom::Document>();
    }
    auto page = std::make_unique<Page>();
    page->document->SetUrl(url);
    build(*page);
    // The page is kept only once its builder has finished: if the builder throws, CurrentPage
    // still gives the page before it. Earlier pages stay alive until the harness ends.
    pages_.push_back(std::move(page));
    return pages_.back()->document;
}

WindowHarness::~WindowHarness()
{
    // The window goes first, so that it is closed while the pages it was given still exist.
    Close();
    pages_.clear();
}

void WindowHarness::Close()
{
    if (window_ != nullptr) {
        window_->Close();
        window_.reset();
    }
}

void WindowHarness::SetPage(const std::wstring& url, std::function<void(Page&)> build)
{
    std::lock_guard lock(mutex_);
    builders_[url] = std::move(build);
}

void WindowHarness::LoadAndWait(const std::wstring& url)
{
    window_->Load(url);
    Flush();
}

// The page built last, whether or not the window shows it yet. At least one page must have been
// built.
Page& WindowHarness::CurrentPage()
{
    return *pages_.back();
}

std::vector<std::wstring> WindowHarness::RequestedUrls() const
{
    std::lock_guard lock(mutex_);
    return requested_;
}

void WindowHarness::RoundTrip()
{
    // The task shares ownership of the promise, so it can still set it if it runs after the wait
    // has timed out.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    window_->PostTask(L"", [done] { done->set_value(); }, true);
    if (ran.wait_for(kWaitLimit) != std::future_status::ready) {
        ADD_FAILURE() << "the window thread did not run a task in time";
    }
}

// Runs fn as a task on the window thread and returns when it has finished, which lets fn use the
// test's local variables by reference. After ten seconds a failure is recorded and the test goes
// on.
void WindowHarness::OnWindow(const std::function<void()>& fn)
{
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    window_->PostTask(L"", [done, &fn] {
        fn();
        done->set_value();
    }, true);
    if (ran.wait_for(kWaitLimit) != std::future_status::ready) {
        ADD_FAILURE() << "the window thread did not run a job in time";
    }
}

void WindowHarness::Flush()
{
    // The second task runs in a later batch than the first, after the frame of the first batch.
    RoundTrip();
    RoundTrip();
}

void WindowHarness::DrawFrame()
{
    window_->Post(std::wstring(), [] {}, false);
    Flush();
}

// Returns once the window thread is inside the job, where it stays until the gate opens. The job
// holds the gate by reference, so the gate must outlive the wait.
void WindowHarness::Block(const Gate& gate)
{
    auto started = std::make_shared<std::promise<void>>();
    std::future<void> inside = started->get_future();
    window_->PostTask(L"", [started, &gate] {
        started->set_value();
        gate.Wait();
    }, true);
    if (inside.wait_for(kWaitLimit) != std::future_status::ready) {
        ADD_FAILURE() << "the window thread did not start the blocking job in time";
    }
}

// Holds the window thread while queue posts its work, so that all of it is waiting when the thread
// goes on. Within queue, nothing may wait for the window thread, as Flush and OnWindow do: the
// gate opens only after queue returns.
void WindowHarness::Batch(const std::function<void()>& queue)
{
    Gate gate;
    Block(gate);
    queue();
    gate.Open();
    Flush();
}

const graphics::ImageTarget* WindowHarness::Surface() const
{
    return canvas_ ? canvas_->Surface() : nullptr;
}

// Moves the clock in one jump, so a timer due after 10 ms sees the time of the full span when it
// runs; Advance stops at each due time instead.
void WindowHarness::AdvanceTimers(int milliseconds)
{
    clock_.Move(std::chrono::milliseconds(milliseconds));
    Flush();
}

void WindowHarness::RunUntilIdle()
{
    for (int round = 0; round < kIdleRounds; ++round) {
        // Wakes the thread, which runs the timers due now with the tasks queued before this one.
        RoundTrip();
        if (!TestHooks::WaitUntilIdle(*window_, kWaitLimit)) {
            ADD_FAILURE() << "the window thread did not settle in time";
            return;
        }
        // A timer already due, perhaps set by the work just done, calls for another round. With no
        // timer, or only later ones, the window is idle at the present time.
        const std::optional<std::chrono::steady_clock::time_point> due = TestHooks::GetEarliestTimer(*window_);
        if (!due || *due > VirtualClock::Now()) {
            return;
        }
    }
    ADD_FAILURE() << "the window thread kept finding work after " << kIdleRounds << " rounds";
}

// Moves from one due time to the next and settles the window at each. From time 0 with a 10 ms
// interval timer, a span of 25 ms stops at 10 and 20, finds 30 beyond the end and finishes at 25.
// A timer due exactly at the end still runs.
void WindowHarness::Advance(std::chrono::milliseconds span)
{
    const std::chrono::steady_clock::time_point end = VirtualClock::Now() + span;
    // Settles first, so that timers set by tasks still queued are known before the earliest one is
    // looked up.
    RunUntilIdle();
    for (;;) {
        const std::optional<std::chrono::steady_clock::time_point> due = TestHooks::GetEarliestTimer(*window_);
        if (!due || *due > end) {
            break;
        }
        // A page's Utility::Sleep may have moved the clock past the due time already.
        if (*due > VirtualClock::Now()) {
            clock_.Move(std::chrono::duration_cast<std::chrono::microseconds>(*due - VirtualClock::Now()));
        }
        RunUntilIdle();
    }
    // The clock only moves forward here: a sleep in the page may have carried it beyond the end.
    if (end > VirtualClock::Now()) {
        clock_.Move(std::chrono::duration_cast<std::chrono::microseconds>(end - VirtualClock::Now()));
    }
    RunUntilIdle();
}

void TestScript::OnLoad()
{
    journal_->Write(name_ + " load");
    if (onLoad) {
        onLoad(*this);
    }
}

void TestScript::OnUnload()
{
    journal_->Write(name_ + " unload");
    if (onUnload) {
        onUnload(*this);
    }
}

void TestScript::OnNativeCall(const std::wstring& name, const std::wstring& param, const Reply& reply)
{
    journal_->Write(name_ + " call " + Utility::ConvertString(name) + "(" + Utility::ConvertString(param) + ")");
    // Without a hook the call is only written down and the reply is left unanswered.
    if (onCall) {
        onCall(name, param, reply);
    }
}

ObjectLocalPtr<dom::HtmlCustomElement> TestScriptFactory::CreateCustomElement(const std::wstring& tag)
{
    const auto found = tags.find(tag);
    if (found == tags.end()) {
        return ObjectFactory::CreateCustomElement(tag);
    }
    ObjectLocalPtr<JournalCustomElement> element = Make<JournalCustomElement>(tag, journal_, found->second);
    // The hook gets the element before the caller does, so a test can set its onConnected and
    // onCall in time for the first connection.
    if (made) {
        made(*element);
    }
    return element;
}

ObjectLocalPtr<Script> TestScriptFactory::CreateScript(const std::wstring& src)
{
    // Written before the lookup, so the journal also shows requests that go on to the base
    // factory.
    journal_->Write(name_ + " asked " + Utility::ConvertString(src));
    const auto found = scripts.find(src);
    if (found == scripts.end()) {
        return ObjectFactory::CreateScript(src);
    }
    ObjectLocalPtr<TestScript> script(new TestScript(Utility::ConvertString(src), journal_));
    // An empty function is enough to register a source: the script then only keeps its journal.
    if (found->second) {
        found->second(*script);
    }
    return script;
}

void JournalCustomElement::Write(const std::string& what) const
{
    journal_->Write(Utility::ConvertString(GetNodeName()) + " " + what);
}

void JournalCustomElement::OnConnected()
{
    Write(IsInitialized() ? "connected again" : "connected");
    // The template is added on the first connection only; adding it again would double the content
    // of an element that is moved. The hook below runs on every connection, with the content in
    // place.
    if (!IsInitialized()) {
        GetShadowRoot().Append(GetTemplate());
    }
    if (onConnected) {
        onConnected(*this);
    }
}

void JournalCustomElement::OnDisconnected()
{
    Write("disconnected");
}

void JournalCustomElement::OnAttributeChanged(const std::set<std::wstring>& names)
{
    std::string joined;
    // The set is sorted, so the names come out in the same order however the changes were made:
    // "changed a,b".
    for (const std::wstring& name : names) {
        joined += (joined.empty() ? "" : ",") + Utility::ConvertString(name);
    }
    Write("changed " + joined);
}

void JournalCustomElement::OnSizeChanged()
{
    const Query root = GetShadowRoot();
    char size[64];
    // %g prints whole numbers without decimals, as in "size 100x50".
    std::snprintf(size, sizeof size, "size %gx%g", root.ContentWidth(), root.ContentHeight());
    Write(size);
}

void JournalCustomElement::OnCall(const std::wstring& name, const std::wstring& param, const Reply& reply)
{
    Write("call " + Utility::ConvertString(name) + "(" + Utility::ConvertString(param) + ")");
    if (onCall) {
        onCall(name, param, reply);
    }
}

void WindowTest::SetUp()
{
    ResourceLoader::ReleaseInstance();
    ResourceLoader::CreateInstance();
}

void WindowTest::TearDown()
{
    ResourceLoader::ReleaseInstance();
}

void PageFileTest::SetUp()
{
    // The base class comes first because it replaces the loader; a base folder and factory set
    // earlier would belong to the old one.
    WindowTest::SetUp();
    ResourceLoader::GetInstance()->SetBaseUrl(folder.BaseUrl());
    ResourceLoader::GetInstance()->RegisterObjectFactory(factory);
}

void PageFileTest::WriteResource(const std::string& path, const std::string& text) const
{
    // Drops the leading slash, since joining an absolute path would discard the folder before it:
    // "/app/a.html" lands in Resources/app/a.html. The path must not be empty.
    WriteFile(folder.Path() / "Resources" / path.substr(1), text);
}

void PageFileTest::OnShown(const std::wstring& selector, const std::function<void(Query)>& fn)
{
    // The query is made inside the job, so the document is looked up and read on the window
    // thread.
    harness.OnWindow([&] { fn(Query(harness.ShownDocument(), selector)); });
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, std::initializer_list<std::string> prefixes)
{
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        for (const std::string& prefix : prefixes) {
            if (line.starts_with(prefix)) {
                found.push_back(line);
                // A line that matches several prefixes is taken once, and the lines keep their
                // order.
                break;
            }
        }
    }
    return found;
}

std::vector<std::string> WithoutFrames(const std::vector<std::string>& lines)
{
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        if (!line.starts_with("Draw(")) {
            kept.push_back(line);
        }
    }
    return kept;
}

void AddScriptElement(Page& page, const std::wstring& type, const std::wstring& src)
{
    ObjectLocalPtr<dom::HtmlScriptElement> script(new dom::HtmlScriptElement);
    // An empty type leaves the attribute out altogether. Both attributes are set before the
    // element joins the head, so it is complete when the document receives it.
    if (!type.empty()) {
        script->SetAttribute(L"type", type);
    }
    script->SetAttribute(L"src", src);
    page.head->AppendChild(script);
}

// Writes position and size straight into the node's render state and marks it as in flow, so a
// test can have a placed node without running layout.
void Place(dom::Node& node, float x, float y, float width, float height)
{
    dom::NodeRenderState& state = node.GetRenderState();
    state.absoluteX = x;
    state.absoluteY = y;
    state.width = width;
    state.height = height;
    state.Set(dom::NodeState::InFlow);
}

}  // namespace norvane::tessel::test
