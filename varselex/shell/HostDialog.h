#pragma once

#include "platform/mfc/CDialogEx.h"
#include "platform/win32/Icon.h"
#include "varselex/shell/HostWindowBase.h"

#include <string>

// What the two host dialogs share: a borderless dialog covered by one host window, whose page may drag
// it and which hands the keyboard focus on to it, which Esc and Enter do not close and which the system's
// close command ends with 0; it shows the program icon and has an About item in its window menu that does
// nothing.
class HostDialog : public mfc::CDialogEx {
public:
    // The program icon, which must outlive the dialog; drawing it while the dialog is minimised is the
    // window manager's.
    void UseIcon(win32::HICON icon) { icon_ = icon; }
    // LOGPIXELSX of the screen divided by 96, once the dialog is set up.
    float GetScale() const { return scale_; }
    const std::wstring& GetUrl() const { return url_; }

    win32::BOOL PreTranslateMessage(win32::MSG* message) override;

protected:
    HostDialog(const mfc::DialogTemplate& dialogTemplate, std::wstring url, float scale);

    virtual HostWindowBase& Host() = 0;
    win32::LRESULT WindowProc(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam) override;
    void ReadScale();
    // Adds a separator and the About item to the window menu, where the window has one.
    void AppendAboutItem();
    // Sets the program icon as the dialog's small icon and, when asked, as its large one too.
    void ShowIcon(bool alsoLarge);

private:
    std::wstring url_;
    win32::HICON icon_ = nullptr;
    float scale_;
};
