#pragma once

#include "varselex/shell/HostWindowBase.h"

#include <chrono>
#include <functional>
#include <set>
#include <string>

// The host of the main form inside the main dialog, and of the secondary main windows a page opens:
// it reports its size to the page, maximizes, restores and snaps its dialog, and keeps to three
// secondary windows.
class MfcWindowWrapper : public HostWindowBase {
public:
    explicit MfcWindowWrapper(bool isChild);
    ~MfcWindowWrapper() override;

    // Maximizes the owning dialog to its monitor's work area or restores it to 90 % of it, and tells
    // the page "show-max" or "show-normal".
    void ToggleMaximize();
    // Moves the owning dialog, keeping its size, to the top of the work area's left or right edge.
    void SnapToEdge(const std::wstring& edge);
    bool IsMaximized() const { return maximized_; }
    void SetMaximized(bool maximized) { maximized_ = maximized; }
    int GetNormalWidth() const { return normalWidth_; }
    int GetNormalHeight() const { return normalHeight_; }

    // The screen's taskbar edge ("bottom", "right", "left", "top", or empty) and its thickness: the gap
    // between the work area and the screen.
    static std::wstring GetTaskbarEdge(int* thickness);
    // The secondary main windows open now.
    static std::set<MfcWindowWrapper*> SecondaryWindows();
    // How a size report waits before the page hears of it (100 ms); tests replace the wait.
    static void SetSizeReportPause(std::function<void(std::chrono::milliseconds)> pause);

protected:
    win32::LRESULT WindowProc(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam) override;
    void OnSized(int width, int height) override;
    void OnFocusRequest() override;
    void OnNativeCall(const std::wstring& name, const std::wstring& param, const Window::Reply& reply) override;
    std::shared_ptr<Window> OnOpenWindow(const std::wstring& url, const std::wstring& name,
                                         const std::wstring& features) override;
    const wchar_t* ClassName() const override { return L"MfcWindowWrapper"; }
    win32::HBRUSH Background() const override;
    win32::DWORD SecondaryStyle(bool resizable) const override;
    void PostNcDestroy() override;

private:
    void CreateSecondaryWindow(const std::wstring& url, const std::wstring& name, const std::wstring& features);
    // The window the window commands act on: the owning dialog, or a secondary host's own window.
    mfc::CWnd& Frame();

    bool maximized_ = false;
    int normalWidth_ = 1024;
    int normalHeight_ = 768;
};
