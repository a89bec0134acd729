#pragma once

#include "norvane/graphics/Types.h"
#include "platform/win32/HostWindow.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/dom/tests/DomTestSupport.h"
#include "tesselcore/testsupport/TestSupport.h"
#include "tesselcore/runtime/ObjectFactory.h"
#include "tesselcore/runtime/Script.h"
#include "tesselcore/runtime/Window.h"
#include "tesselcore/runtime/WindowOptions.h"
#include "tesselcore/testsupport/Journal.h"
#include "tesselcore/testsupport/RecordingRenderer.h"
#include "tesselcore/testsupport/VirtualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace norvane::tools {
class OffscreenCanvas;
}  // namespace norvane::tools

namespace norvane::graphics {
class ImageTarget;
}  // namespace norvane::graphics

namespace norvane::tessel::test {

// Holds the window thread inside one job until the test opens it.
class Gate {
public:
    void Open() { promise_.set_value(); }
    void Wait() const { opened_.wait(); }

private:
    std::promise<void> promise_;
    std::shared_future<void> opened_ = promise_.get_future().share();
};

// A framework window over a test host, with a recording renderer, clocks the test moves by hand and
// pages the test builds on the window thread. The pages live until the window is closed; tests touch
// them only inside OnWindow. Its timers run on the virtual clock, which it keeps running while it lives.
class WindowHarness {
public:
    struct Settings {
        std::chrono::milliseconds queryTimeout = std::chrono::seconds(5);
        // Runs on the window thread during its set-up, before the renderer is made.
        std::function<void()> duringSetUp;
        // Pages are read from their files by the library's resource loader, and frames are real ones that
        // style and lay pages out without painting, instead of being recorded: SetPage and CurrentPage
        // are not used.
        bool pageFiles = false;
        // With pageFiles: frames are drawn for real, through D2DRenderer with the program's fonts, into a
        // surface in memory of this size in device pixels, which Surface reads.
        std::optional<graphics::PixelSize> drawnSize;
    };

    // The event clock starts here, far from 0, as real time stamps are.
    static constexpr long long kEventStart = 1'700'000'000'000;

    WindowHarness() : WindowHarness(Settings()) {}
    explicit WindowHarness(Settings settings);
    ~WindowHarness();

    Window& window() const { return *window_; }
    const std::shared_ptr<Window>& shared() const { return window_; }
    // Closes the window now; the destructor does nothing more.
    void Close();

    // The page of a url, built on the window thread when it is loaded; a url without one fails to load
    // with "NotFoundError: no page '<url>'.", and an empty function loads as an empty handle.
    void SetPage(const std::wstring& url, std::function<void(Page&)> build);
    // Loads and waits for the frames of the load.
    void LoadAndWait(const std::wstring& url);
    // The page loaded last; window thread only.
    Page& CurrentPage();
    // The window's renderer; window thread only.
    Renderer& GetRenderer() { return *renderer_; }
    // The document the window shows; window thread only.
    ObjectLocalPtr<dom::Document> ShownDocument() const { return renderer_->GetDocument(); }
    // The surface of the last drawn frame; null before the first or without drawnSize. Window thread only.
    const graphics::ImageTarget* Surface() const;
    // The urls the window asked the loader for, in order.
    std::vector<std::wstring> RequestedUrls() const;

    // Runs fn on the window thread and waits for it to have run.
    void OnWindow(const std::function<void()>& fn);
    // Waits until everything queued so far has run and the frame after it is drawn.
    void Flush();
    // Has the window draw a frame, as after page code, and waits for it.
    void DrawFrame();
    // Blocks the window thread inside a job until the gate opens; returns once the thread waits in it.
    void Block(const Gate& gate);
    // Runs queue while the window thread is held, so that all it queues waits together, then lets the
    // thread go and waits for it.
    void Batch(const std::function<void()>& queue);

    // Moves the timer clock in one step, then lets the window thread run what became due: an interval
    // that fell due more than once fires once.
    void AdvanceTimers(int milliseconds);
    // Runs on the window thread the queued tasks, the timers due now and all that they queue, until the
    // thread waits with nothing to do; every frame they ask for is drawn.
    void RunUntilIdle();
    // Moves the virtual clock over the span from one due timer to the next, so that every timer due
    // within it fires at its due time and in order, and runs what they queue; no real time passes.
    void Advance(std::chrono::milliseconds span);
    // The virtual clock of the timers and the wall clock.
    VirtualClock& clock() { return clock_; }
    // Moves the clock of the input events' time stamps.
    void AdvanceEvents(long long milliseconds) { eventNow_ += milliseconds; }

    const std::shared_ptr<Journal> journal = std::make_shared<Journal>();

private:
    void RoundTrip();
    // The document of a url that SetPage gave a builder.
    ObjectLocalPtr<dom::Document> BuildPage(const std::wstring& url);

    VirtualClock clock_;
    // The host of the drawn frames, or a test host.
    std::unique_ptr<tools::OffscreenCanvas> canvas_;
    std::unique_ptr<win32::HostWindow> host_;
    std::atomic<long long> eventNow_{kEventStart};
    mutable std::mutex mutex_;
    std::map<std::wstring, std::function<void(Page&)>> builders_;
    std::vector<std::wstring> requested_;
    // Window thread only, then released after the window closed.
    std::vector<std::unique_ptr<Page>> pages_;
    Renderer* renderer_ = nullptr;
    std::shared_ptr<Window> window_;
};

// A page script that writes "<name> load", "<name> unload" and "<name> call <name>(<param>)" to a journal
// and lets a test run code in its hooks.
class TestScript : public Script {
public:
    TestScript(std::string name, std::shared_ptr<Journal> journal) : name_(std::move(name)), journal_(std::move(journal)) {}

    std::function<void(TestScript&)> onLoad;
    std::function<void(TestScript&)> onUnload;
    std::function<void(const std::wstring& name, const std::wstring& param, const Reply& reply)> onCall;

protected:
    void OnLoad() override;
    void OnUnload() override;
    void OnNativeCall(const std::wstring& name, const std::wstring& param, const Reply& reply) override;

private:
    std::string name_;
    std::shared_ptr<Journal> journal_;
};

class JournalCustomElement;

// What a factory makes a custom tag with.
struct CustomTag {
    std::wstring templateText;
    std::wstring styleText;
    bool open = false;
};

// Makes TestScripts for the srcs it knows and writes each src it is asked for as "<factory> asked <src>";
// makes JournalCustomElements for the tags it knows.
class TestScriptFactory : public ObjectFactory {
public:
    TestScriptFactory(std::string name, std::shared_ptr<Journal> journal) : name_(std::move(name)), journal_(std::move(journal)) {}

    ObjectLocalPtr<dom::HtmlCustomElement> CreateCustomElement(const std::wstring& tag) override;
    ObjectLocalPtr<Script> CreateScript(const std::wstring& src) override;

    // The scripts this factory makes, by src; each is set up by the function on the window thread.
    std::map<std::wstring, std::function<void(TestScript&)>> scripts;
    // The custom elements this factory makes, by tag; each new one is given to made, when set.
    std::map<std::wstring, CustomTag> tags;
    std::function<void(JournalCustomElement&)> made;

private:
    std::string name_;
    std::shared_ptr<Journal> journal_;
};

// A custom element that writes its hooks to a journal as "<tag> connected" (or "connected again" once
// initialized; the first connection appends the template to the shadow root), "<tag> disconnected",
// "<tag> changed a,b", "<tag> size WxH" with its content size, and "<tag> call <name>(<param>)". A
// test can add to the connection and the calls.
class JournalCustomElement : public dom::HtmlCustomElement {
public:
    JournalCustomElement(const std::wstring& tag, std::shared_ptr<Journal> journal, const CustomTag& kind = CustomTag())
        : HtmlCustomElement(tag, kind.styleText, kind.templateText, kind.open), journal_(std::move(journal))
    {
    }

    ObjectLocalPtr<dom::Element> CloneElement() const override
    {
        return Make<JournalCustomElement>(GetNodeName(), journal_,
                                          CustomTag{GetTemplateString(), GetStyleString(), IsOpenShadowRoot()});
    }

    std::function<void(JournalCustomElement&)> onConnected;
    std::function<void(const std::wstring& name, const std::wstring& param, const Reply& reply)> onCall;

protected:
    void OnConnected() override;
    void OnDisconnected() override;
    void OnAttributeChanged(const std::set<std::wstring>& names) override;
    void OnSizeChanged() override;
    void OnCall(const std::wstring& name, const std::wstring& param, const Reply& reply) override;

private:
    void Write(const std::string& what) const;

    std::shared_ptr<Journal> journal_;
};

// Writes the thread it is destroyed on.
class ThreadProbe : public Object {
public:
    explicit ThreadProbe(std::thread::id& destroyedOn) : destroyedOn_(destroyedOn) {}
    ~ThreadProbe() override { destroyedOn_ = std::this_thread::get_id(); }

private:
    std::thread::id& destroyedOn_;
};

// Every test of the window runs with a fresh library loader, for the factories it registers.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A window that reads its pages from the files a test writes under a temporary base folder and styles
// and lays them out in real frames; the registered factory "factory" makes the scripts and custom tags a
// test gives it.
class PageFileTest : public WindowTest {
protected:
    void SetUp() override;
    // Writes the file of a resource path ("/pages/a.html") under the base folder.
    void WriteResource(const std::string& path, const std::string& text) const;
    // Runs fn on the window thread with a Query of the shown document's elements that match selector.
    void OnShown(const std::wstring& selector, const std::function<void(Query)>& fn);

    TempFolder folder;
    static WindowHarness::Settings PageFiles()
    {
        WindowHarness::Settings settings;
        settings.pageFiles = true;
        return settings;
    }

    WindowHarness harness{PageFiles()};
    std::shared_ptr<TestScriptFactory> factory = std::make_shared<TestScriptFactory>("factory", harness.journal);
};

// The journal lines that start with one of the prefixes.
std::vector<std::string> Starting(const std::vector<std::string>& lines, std::initializer_list<std::string> prefixes);
// The journal lines without the renderer's frames.
std::vector<std::string> WithoutFrames(const std::vector<std::string>& lines);

// A script element of the head.
void AddScriptElement(Page& page, const std::wstring& type, const std::wstring& src);
// Gives an element a border box in page pixels and the in-flow bit, as a layout would.
void Place(dom::Node& node, float x, float y, float width, float height);

}  // namespace norvane::tessel::test
