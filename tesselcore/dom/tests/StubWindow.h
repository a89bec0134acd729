/*
 * Provides two window doubles for tests. The base one implements Window with empty bodies and
 * fixed return values, so a test overrides just what it observes; the derived one stores the
 * page's native calls with their replies. The base runs and remembers nothing: a posted job stays
 * undone, and a title that was set cannot be read back.
 */
#pragma once

#include "tesselcore/runtime/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::test {

// A window whose every operation does nothing, for tests to override what they watch.
class StubWindow : public Window {
public:
    void NativeCall(const std::wstring&, const std::wstring&, const Reply&) override {}
    void AddResourcePackage(std::shared_ptr<std::string>&) override {}
    void SetBaseUrl(const std::wstring&) override {}
    void Load(const std::wstring&) override {}
    void Unload() override {}
    void RegisterObjectFactory(std::shared_ptr<ObjectFactory>) override {}
    void Close() override {}
    void SetSize(float, float) override {}
    void SetDpiScale(float) override {}
    void SetZoom(float) override {}
    void SetGlobalStyleSheet(const std::wstring&, const std::wstring&) override {}
    void SetFocused(bool) override {}
    bool HasFocusedElement(bool) override { return false; }
    // Right and bottom lie before left and top, so the rectangle covers nothing.
    Rect GetCaretRect() override { return Rect(0, 0, -1, -1); }
    void SetVisible(bool) override {}
    void Post(const std::wstring&, Job&&, bool) override {}
    void PostTask(const std::wstring&, Job&&, bool) override {}
    // Each call gives the same id and the job is not run, so code that waits for a timer makes no
    // progress here.
    int SetTimeout(const std::wstring&, Job&&, int) override { return 0; }
    void ClearTimeout(const std::wstring&, int) override {}
    int SetInterval(const std::wstring&, Job&&, int) override { return 0; }
    void ClearInterval(const std::wstring&, int) override {}
    void ClearTasks(const std::wstring&) override {}
    void SetNativeCallHandler(NativeCallHandler) override {}
    void NativeCall(const std::wstring&, const Reply&) override {}
    void CallScript(const std::wstring&, const std::wstring&, const Reply&) override {}
    void SetOpenWindowHandler(OpenWindowHandler) override {}
    std::shared_ptr<Window> OpenWindow(const std::wstring&, const std::wstring&, const std::wstring&) override
    {
        return nullptr;
    }
    void Resize(float, float) override {}
    void MouseMove(float, float) override {}
    void MouseDown(float, float) override {}
    void MouseUp(float, float) override {}
    void ContextMenu(float, float) override {}
    void Wheel(float, float, float, float) override {}
    void KeyDown(bool, bool, bool, bool, bool, bool, const std::wstring&, const std::wstring&) override {}
    void KeyUp(bool, bool, bool, bool, bool, bool, const std::wstring&, const std::wstring&) override {}
    void Input(const std::wstring&) override {}
    std::wstring GetTitle() override { return std::wstring(); }
    void SetTitle(const std::wstring&) override {}
    float GetScale() override { return 1; }
};

// A window that records the native calls of its page and keeps their replies, so that a test can answer
// them later.
class RecordingWindow : public StubWindow {
public:
    struct Call {
        std::wstring name;
        std::wstring param;
        Reply reply;
    };
    std::vector<Call> calls;

    // The reply is copied, so it can be called after this returns. If calling it may lead to
    // another native call, copy it out of calls first, because the vector can grow and move its
    // elements. This override also hides the overload with two parameters from callers that use
    // the RecordingWindow type itself.
    void NativeCall(const std::wstring& name, const std::wstring& param, const Reply& reply) override
    {
        calls.push_back(Call{name, param, reply});
    }
};

}  // namespace norvane::tessel::test
