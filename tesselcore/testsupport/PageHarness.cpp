/*
 * Drives one framework window for tests and waits for it to settle after each step. Construction
 * goes in member order: a temporary folder, a new resource loader over it, the window harness,
 * then the pointer; the constructor body then wires native calls, scale, size and theme. Input
 * methods pass an event to the pointer or window and then run until idle, so a read that follows
 * sees its result. Reads of the document or surface run in a lambda handed to OnWindow, which
 * fills a local variable that is used afterwards.
 */
#include "tesselcore/testsupport/PageHarness.h"

#include "norvane/graphics/ImageTarget.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"

#include <cstdio>

namespace norvane::tessel::test {

namespace {

// The theme the hosts give every window.
constexpr const wchar_t* kThemeName = L"uitheme";
// Serves both as the path looked up on disk and as the address given to the window.
constexpr const wchar_t* kThemeSheet = L"/tessel/ui/theme-black.css";

}  // namespace

PageHarness::FreshLoader::FreshLoader(const TempFolder& base)
{
    // The loader is a process-wide instance, so one left by an earlier user is released before a
    // new one is made.
    ResourceLoader::ReleaseInstance();
    ResourceLoader::CreateInstance();
    ResourceLoader::GetInstance()->SetBaseUrl(base.BaseUrl());
}

// Members die in reverse order, so the window harness is gone before its loader is released, and
// the folder goes last.
PageHarness::FreshLoader::~FreshLoader()
{
    ResourceLoader::ReleaseInstance();
}

WindowHarness::Settings PageHarness::HarnessSettings(const Settings& settings)
{
    WindowHarness::Settings made;
    made.pageFiles = true;
    // Without pixels drawnSize keeps its default, which selects the mode that draws no surface.
    if (settings.pixels) {
        made.drawnSize = graphics::PixelSize{settings.width, settings.height};
    }
    return made;
}

PageHarness::PageHarness(Settings settings) : harness_(HarnessSettings(settings))
{
    Window& shown = window();
    // The handler holds its own share of the recorder: nativeCalls_ is declared after harness_ and
    // so destroyed before it, and a plain reference would dangle.
    shown.SetNativeCallHandler(
        [calls = nativeCalls_](const std::wstring& name, const std::wstring& param, const Window::Reply& reply) {
            calls->Handle(name, param, reply);
        });
    shown.SetDpiScale(1);
    shown.SetZoom(1);
    shown.SetSize(static_cast<float>(settings.width), static_cast<float>(settings.height));
    const std::filesystem::path theme = ResourceLoader::GetInstance()->GetFilePath(kThemeSheet, true);
    if (std::filesystem::exists(theme)) {
        shown.SetGlobalStyleSheet(kThemeName, kThemeSheet);
    }
    RunUntilIdle();
}

PageHarness::~PageHarness()
{
    // Closed in the body, while the pointer, recorder and loader that the window may use still
    // exist.
    harness_.Close();
}

void PageHarness::WriteResource(const std::string& path, const std::string& text) const
{
    // One leading slash is cut because joining a folder with an absolute path would discard the
    // folder.
    WriteFile(ResourceFolder() / path.substr(path.starts_with('/') ? 1 : 0), text);
}

void PageHarness::RegisterObjectFactory(std::shared_ptr<ObjectFactory> factory) const
{
    ResourceLoader::GetInstance()->RegisterObjectFactory(std::move(factory));
}

bool PageHarness::Load(const std::wstring& url)
{
    window().Load(url);
    RunUntilIdle();
    // Stays empty when no document is shown, which then counts as a failure for a non-empty url.
    std::wstring shown;
    harness_.OnWindow([&] {
        if (const ObjectLocalPtr<dom::Document> document = harness_.ShownDocument()) {
            shown = document->GetUrl();
        }
    });
    // The comparison is exact, so url must be spelled as the document reports it.
    if (shown != url) {
        ADD_FAILURE() << "the page '" << Utility::ConvertString(url) << "' is not shown";
        return false;
    }
    return true;
}

bool PageHarness::LoadFragment(const std::string& body, const std::string& head)
{
    // Each fragment gets a new address, "/fragment-1.html" then "/fragment-2.html", so Load cannot
    // take the previous fragment for the new one.
    const std::string path = "/fragment-" + std::to_string(++fragments_) + ".html";
    WriteResource(path, "<html><head>" + head + "</head><body>" + body + "</body></html>");
    return Load(Utility::ConvertString(path));
}

void PageHarness::OnShown(const std::wstring& selector, const std::function<void(Query)>& fn)
{
    harness_.OnWindow([&] { fn(Query(harness_.ShownDocument(), selector)); });
}

std::optional<Rect> PageHarness::BoxOf(const std::wstring& selector)
{
    std::optional<Rect> box;
    harness_.OnWindow([&] { box = tools::FindElementBox(harness_.ShownDocument(), selector); });
    return box;
}

std::string PageHarness::TextOf(const std::wstring& selector)
{
    std::wstring text;
    OnShown(selector, [&](Query found) { text = found.Text(); });
    return Utility::ConvertString(text);
}

void PageHarness::MouseMove(float x, float y)
{
    pointer_.Move(x, y);
    RunUntilIdle();
}

void PageHarness::MouseDown(float x, float y)
{
    pointer_.Down(x, y);
    RunUntilIdle();
}

void PageHarness::MouseUp(float x, float y)
{
    pointer_.Up(x, y);
    RunUntilIdle();
}

void PageHarness::Click(float x, float y)
{
    pointer_.Click(x, y);
    RunUntilIdle();
}

bool PageHarness::Click(const std::wstring& selector)
{
    const std::optional<Rect> box = BoxOf(selector);
    if (!box) {
        ADD_FAILURE() << "no element matches '" << Utility::ConvertString(selector) << "'";
        return false;
    }
    // A box from 10 to 50 across and 20 to 40 down is clicked at (30, 30).
    Click((box->left + box->right) / 2, (box->top + box->bottom) / 2);
    return true;
}

void PageHarness::ContextMenu(float x, float y)
{
    pointer_.ContextMenu(x, y);
    RunUntilIdle();
}

void PageHarness::Wheel(float x, float y, float deltaY, float deltaX)
{
    // The pointer takes deltaX first, the reverse of this method's order.
    pointer_.Wheel(x, y, deltaX, deltaY);
    RunUntilIdle();
}

void PageHarness::KeyDown(const std::wstring& code, KeyModifiers modifiers, const std::wstring& key)
{
    window().KeyDown(modifiers.shift, modifiers.ctrl, modifiers.alt, modifiers.meta, false, false, code, key);
    RunUntilIdle();
}

void PageHarness::KeyUp(const std::wstring& code, KeyModifiers modifiers, const std::wstring& key)
{
    window().KeyUp(modifiers.shift, modifiers.ctrl, modifiers.alt, modifiers.meta, false, false, code, key);
    RunUntilIdle();
}

void PageHarness::Type(const std::wstring& text)
{
    window().Input(text);
    RunUntilIdle();
}

std::string PageHarness::PixelAt(int x, int y)
{
    std::string hex;
    harness_.OnWindow([&] {
        const graphics::ImageTarget* surface = harness_.Surface();
        if (surface == nullptr) {
            return;
        }
        const graphics::PixelValue pixel = surface->GetPixel(x, y);
        char text[16];
        // Opaque red gives "#FF0000"; red at alpha 128, premultiplied, gives "#80000080".
        if (pixel.a == 255) {
            std::snprintf(text, sizeof text, "#%02X%02X%02X", pixel.r, pixel.g, pixel.b);
        } else {
            std::snprintf(text, sizeof text, "#%02X%02X%02X%02X", pixel.r, pixel.g, pixel.b, pixel.a);
        }
        hex = text;
    });
    if (hex.empty()) {
        ADD_FAILURE() << "no frame was drawn into pixels";
    }
    return hex;
}

bool PageHarness::WritePng(const std::filesystem::path& png)
{
    bool written = false;
    harness_.OnWindow([&] {
        const graphics::ImageTarget* surface = harness_.Surface();
        written = surface != nullptr && surface->WritePng(png.string());
    });
    if (!written) {
        ADD_FAILURE() << "no frame was written to '" << png.string() << "'";
    }
    return written;
}

}  // namespace norvane::tessel::test
