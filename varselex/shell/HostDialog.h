#pragma once

#include "platform/mfc/CDialogEx.h"
#include "varselex/shell/HostWindowBase.h"

#include <string>

// What the two host dialogs share: a borderless dialog covered by one host window, whose page may drag
// it and which hands the keyboard focus on to it, which Esc and Enter do not close and which the system's
// close command ends with 0.
class HostDialog : public mfc::CDialogEx {
public:
    // The program icon's resource number, for the window manager's icon requests.
    void SetIcon(int icon) { icon_ = icon; }
    // LOGPIXELSX of the screen divided by 96, once the dialog is set up.
    float GetScale() const { return scale_; }
    const std::wstring& GetUrl() const { return url_; }

    win32::BOOL PreTranslateMessage(win32::MSG* message) override;

protected:
    HostDialog(const mfc::DialogTemplate& dialogTemplate, std::wstring url, float scale);

    virtual HostWindowBase& Host() = 0;
    win32::LRESULT WindowProc(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam) override;
    void ReadScale();

private:
    std::wstring url_;
    int icon_ = 0;
    float scale_;
};
