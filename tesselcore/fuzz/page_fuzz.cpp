// A whole page: the bytes before the first zero byte are the page, as UTF-8, those up to the next
// zero byte the sheet "page.css" beside it, and the rest the style text of every custom element the
// page names (a tag with '-'), each a closed shadow host of its own children. A page that parses is
// shown by a renderer that styles, measures (from a fixed width table) and lays it out without
// painting, in a wide viewport and then a narrow one.
// The page is read and drawn on a window thread of the target's own, as a framework window draws its
// frames, and the fuzzing thread waits for them with a bound of its own instead of resting on
// libFuzzer's timeout alarm, which acts only where it lands on the fuzzing thread: an input whose
// frames run over the bound aborts the run as a finding. The bound is TESSEL_PAGE_FRAME_BOUND_MS
// milliseconds, 8000 unless set, below scripts/fuzz's own timeout.

#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/HtmlDocument.h"
#include "tesselcore/runtime/Application.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ObjectFactory.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/RecordingRenderingContext.h"
#include "tesselcore/testsupport/SilentRenderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include <unistd.h>

namespace {

using namespace norvane::tessel;

// In memory where there is a memory file system: the sheet is written for every input.
const std::filesystem::path folder =
    (std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
    ("tessel-page-" + std::to_string(getpid()));

void RemoveFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// A closed shadow host without a template.
class FuzzElement : public dom::HtmlCustomElement {
public:
    FuzzElement(const std::wstring& tag, const std::wstring& styleText) : HtmlCustomElement(tag, styleText, L"", false)
    {
    }

    ObjectLocalPtr<dom::Element> CloneElement() const override
    {
        return ObjectLocalPtr<dom::Element>(new FuzzElement(GetNodeName(), GetStyleString()));
    }
};

// Makes every custom tag a FuzzElement with the input's style text; read and written on the window
// thread only.
class FuzzElements : public ObjectFactory {
public:
    ObjectLocalPtr<dom::HtmlCustomElement> CreateCustomElement(const std::wstring& tag) override
    {
        return ObjectLocalPtr<dom::HtmlCustomElement>(new FuzzElement(tag, styleText));
    }
    ObjectLocalPtr<Script> CreateScript(const std::wstring&) override { return nullptr; }

    std::wstring styleText;
};

const std::shared_ptr<FuzzElements> elements = std::make_shared<FuzzElements>();

bool Start()
{
    StartupLibrary();
    std::filesystem::create_directories(folder / "Resources" / "fuzz");
    std::atexit(RemoveFolder);
    ResourceLoader::GetInstance()->SetBaseUrl(Utility::ConvertString(folder.string() + "/"));
    ResourceLoader::GetInstance()->RegisterObjectFactory(elements);
    return true;
}

// The thread every page object of the target lives on: it runs one job at a time, handed over by the
// fuzzing thread, which waits for its end with a bound.
class WindowThread {
public:
    WindowThread() { std::thread([this] { Loop(); }).detach(); }

    // False when the job has not ended within the bound; it then still runs.
    bool Run(std::function<void()> job, std::chrono::milliseconds bound)
    {
        std::unique_lock lock(mutex_);
        job_ = std::move(job);
        changed_.notify_all();
        return changed_.wait_for(lock, bound, [this] { return !job_; });
    }

private:
    void Loop()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return static_cast<bool>(job_); });
            lock.unlock();
            job_();
            lock.lock();
            job_ = nullptr;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;
};

// The page, the sheet and the style text: the input split at its first two zero bytes, the parts it
// lacks empty.
std::array<std::string, 3> Parts(const std::string& bytes)
{
    std::array<std::string, 3> parts;
    std::size_t start = 0;
    for (std::size_t part = 0; part < parts.size() && start <= bytes.size(); ++part) {
        const std::size_t end = part + 1 < parts.size() ? std::min(bytes.find('\0', start), bytes.size()) : bytes.size();
        parts[part] = bytes.substr(start, end - start);
        start = end + 1;
    }
    return parts;
}

std::chrono::milliseconds FrameBound()
{
    const char* setting = std::getenv("TESSEL_PAGE_FRAME_BOUND_MS");
    return std::chrono::milliseconds(setting != nullptr ? std::atol(setting) : 8000);
}

class FuzzRenderer : public test::SilentRenderer {
public:
    FuzzRenderer()
    {
        auto& context = static_cast<test::RecordingRenderingContext&>(*GetRenderingContext());
        context.SetRecording(false);
        context.SetDefaultCharacterWidth(7);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = Start();
    (void)started;
    // Never destroyed: its thread outlives every static of the target.
    static WindowThread* const window = new WindowThread;
    static const std::chrono::milliseconds bound = FrameBound();
    const std::array<std::string, 3> parts = Parts(std::string(reinterpret_cast<const char*>(data), size));
    std::ofstream(folder / "Resources" / "fuzz" / "page.css", std::ios::binary | std::ios::trunc) << parts[1];
    const bool ended = window->Run([&] {
        try {
            elements->styleText = Utility::ConvertString(parts[2]);
            const ObjectLocalPtr<dom::HtmlDocument> document =
                ResourceLoader::GetInstance()->ParseHtml(Utility::ConvertString(parts[0]), L"/fuzz/page.html");
            const ObjectLocalPtr<FuzzRenderer> renderer(new FuzzRenderer);
            renderer->SetViewport(1280, 720, 1);
            renderer->SetDocument(document);
            renderer->Draw(false);
            renderer->SetViewport(90, 40, 1.5F);
            renderer->Draw(false);
        } catch (const Exception&) {
        }
    }, bound);
    if (!ended) {
        std::cerr << "tessel-page: the window thread's frames ran over " << bound.count() << " ms" << std::endl;
        std::abort();
    }
    return 0;
}
