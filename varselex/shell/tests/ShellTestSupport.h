#pragma once

#include "platform/win32/Headless.h"
#include "platform/win32/MessageLoop.h"
#include "tesselcore/dom/tests/StubWindow.h"
#include "tesselcore/testsupport/Journal.h"
#include "varselex/shell/HostWindowBase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace shell::test {

using norvane::tessel::Rect;
using norvane::tessel::Window;

// A framework window that writes every operation the hosts call into a journal, one line each
// ("MouseDown 10,20"), and keeps the handlers it is given.
class RecordingWindow : public norvane::tessel::test::StubWindow {
public:
    explicit RecordingWindow(std::shared_ptr<norvane::tessel::test::Journal> journal) : journal_(std::move(journal)) {}
    ~RecordingWindow() = default;

    void Load(const std::wstring& url) override { Write("Load " + Narrow(url)); }
    void Close() override { Write("Close"); }
    void SetSize(float width, float height) override { Write("SetSize " + Pair(width, height, "x")); }
    void Resize(float width, float height) override { Write("Resize " + Pair(width, height, "x")); }
    void SetDpiScale(float scale) override { Write("SetDpiScale " + Number(scale)); }
    void SetZoom(float zoom) override { Write("SetZoom " + Number(zoom)); }
    void SetGlobalStyleSheet(const std::wstring& name, const std::wstring& url) override
    {
        Write("SetGlobalStyleSheet " + Narrow(name) + " " + Narrow(url));
    }
    void SetFocused(bool focused) override { Write(std::string("SetFocused ") + (focused ? "true" : "false")); }
    void SetVisible(bool visible) override { Write(std::string("SetVisible ") + (visible ? "true" : "false")); }
    Rect GetCaretRect() override { return caret; }
    void SetNativeCallHandler(NativeCallHandler handler) override
    {
        Write("SetNativeCallHandler");
        nativeCall = std::move(handler);
    }
    void SetOpenWindowHandler(OpenWindowHandler handler) override
    {
        Write("SetOpenWindowHandler");
        openWindow = std::move(handler);
    }
    void CallScript(const std::wstring& name, const std::wstring& param, const Reply&) override
    {
        Write("CallScript " + Narrow(name) + " " + Narrow(param));
    }
    void MouseMove(float x, float y) override { Write("MouseMove " + Pair(x, y, ",")); }
    void MouseDown(float x, float y) override { Write("MouseDown " + Pair(x, y, ",")); }
    void MouseUp(float x, float y) override { Write("MouseUp " + Pair(x, y, ",")); }
    void ContextMenu(float x, float y) override { Write("ContextMenu " + Pair(x, y, ",")); }
    void Wheel(float x, float y, float deltaX, float deltaY) override
    {
        Write("Wheel " + Pair(x, y, ",") + " " + Pair(deltaX, deltaY, ","));
    }
    void KeyDown(bool shift, bool ctrl, bool alt, bool meta, bool repeat, bool isComposing, const std::wstring& code,
                 const std::wstring& key) override
    {
        Write("KeyDown " + Flags(shift, ctrl, alt, meta, repeat, isComposing) + " " + Narrow(code) + " " + Narrow(key));
    }
    void KeyUp(bool shift, bool ctrl, bool alt, bool meta, bool repeat, bool isComposing, const std::wstring& code,
               const std::wstring& key) override
    {
        Write("KeyUp " + Flags(shift, ctrl, alt, meta, repeat, isComposing) + " " + Narrow(code) + " " + Narrow(key));
    }
    void Input(const std::wstring& text) override { Write("Input " + Narrow(text)); }

    NativeCallHandler nativeCall;
    OpenWindowHandler openWindow;
    Rect caret{0, 0, -1, -1};

private:
    void Write(std::string line) { journal_->Write(std::move(line)); }
    static std::string Narrow(const std::wstring& text);
    static std::string Number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    static std::string Pair(float a, float b, const char* separator) { return Number(a) + separator + Number(b); }
    static std::string Flags(bool shift, bool ctrl, bool alt, bool meta, bool repeat, bool composing)
    {
        std::string flags;
        for (const bool flag : {shift, ctrl, alt, meta, repeat, composing}) {
            flags += flag ? '1' : '0';
        }
        return flags;
    }

    std::shared_ptr<norvane::tessel::test::Journal> journal_;
};

// A plain window that owns the hosts of a test, as the dialogs do.
class OwnerWindow : public mfc::CWnd {
public:
    OwnerWindow(int x, int y, int width, int height);
    ~OwnerWindow() override;
};

// Every host of a test makes a RecordingWindow into one journal, on the headless screen of 1280 x 1024 at
// 144 DPI.
class ShellTest : public ::testing::Test {
protected:
    // The screen is headless before a fixture's own windows are made: one made on a display would
    // tie the thread to X, where shows and focus come back later than a pump.
    ShellTest();
    void SetUp() override;
    void TearDown() override;

    // Runs the calling thread's queued events and messages as a host loop does, pre-translating.
    static void Pump();
    // Takes and handles one message; false when none is there.
    static bool PumpOne();
    std::vector<std::string> Take() { return journal_->Take(); }
    // The window the last host made.
    RecordingWindow& LastWindow() { return *windows_.back(); }

    std::shared_ptr<norvane::tessel::test::Journal> journal_ = std::make_shared<norvane::tessel::test::Journal>();
    std::vector<std::shared_ptr<RecordingWindow>> windows_;
    std::mutex windowsMutex_;
};

}  // namespace shell::test
