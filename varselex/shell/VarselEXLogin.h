#pragma once

#include "varselex/shell/HostDialog.h"
#include "varselex/shell/MfcLoginWrapper.h"

#include <string>

// The login dialog: the login page in a window of 682 by 452 (at 96 DPI) centred on the screen. It ends
// with IDOK when the page asks to close, IDCANCEL when it asks to close the window, 0 on the system's
// close command.
class VarselEXLogin : public HostDialog {
public:
    explicit VarselEXLogin(std::wstring url = L"/client/login.html");
    ~VarselEXLogin() override;

    win32::BOOL OnInitDialog() override;
    MfcLoginWrapper& GetHost() { return host_; }

    static const mfc::DialogTemplate kTemplate;

protected:
    HostWindowBase& Host() override { return host_; }
    win32::LRESULT WindowProc(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam) override;

private:
    MfcLoginWrapper host_{1};
};
