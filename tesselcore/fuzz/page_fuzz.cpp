// A whole page: the bytes before the first zero byte are the page, as UTF-8, and the rest is the
// sheet "page.css" beside it. A page that parses is shown by a renderer that styles, measures (from a
// fixed width table) and lays it out without painting, in a wide viewport and then a narrow one.

#include "tesselcore/dom/HtmlDocument.h"
#include "tesselcore/runtime/Application.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/RecordingRenderingContext.h"
#include "tesselcore/testsupport/SilentRenderer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

bool Start()
{
    StartupLibrary();
    std::filesystem::create_directories(folder / "Resources" / "fuzz");
    std::atexit(RemoveFolder);
    ResourceLoader::GetInstance()->SetBaseUrl(Utility::ConvertString(folder.string() + "/"));
    return true;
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
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\0');
    std::ofstream(folder / "Resources" / "fuzz" / "page.css", std::ios::binary | std::ios::trunc)
        << (split == std::string::npos ? std::string() : bytes.substr(split + 1));
    try {
        const ObjectLocalPtr<dom::HtmlDocument> document =
            ResourceLoader::GetInstance()->ParseHtml(Utility::ConvertString(bytes.substr(0, split)), L"/fuzz/page.html");
        const ObjectLocalPtr<FuzzRenderer> renderer(new FuzzRenderer);
        renderer->SetViewport(1280, 720, 1);
        renderer->SetDocument(document);
        renderer->Draw(false);
        renderer->SetViewport(90, 40, 1.5F);
        renderer->Draw(false);
    } catch (const Exception&) {
    }
    return 0;
}
