#pragma once

#include "varselex/shell/HostWindowBase.h"

#include <chrono>
#include <set>
#include <string>

// The host of the login page inside the login dialog, and of the secondary login windows a page opens,
// which it hands back to the page that asked.
class MfcLoginWrapper : public HostWindowBase {
public:
    explicit MfcLoginWrapper(int isChild);
    ~MfcLoginWrapper() override;

    // The secondary login windows open now.
    static std::set<MfcLoginWrapper*> SecondaryWindows();
    // How long an open-window request waits for its window (5 s); tests shorten it.
    static void SetOpenWindowWait(std::chrono::milliseconds wait);

protected:
    void OnFocusRequest() override;
    void OnNativeCall(const std::wstring& name, const std::wstring& param, const Window::Reply& reply) override;
    std::shared_ptr<Window> OnOpenWindow(const std::wstring& url, const std::wstring& name,
                                         const std::wstring& features) override;
    const wchar_t* ClassName() const override { return L"MfcLoginWrapper"; }
    win32::HBRUSH Background() const override;
    win32::DWORD SecondaryStyle(bool resizable) const override;
    void PostNcDestroy() override;
};
