#pragma once

#include "varselex/shell/HostDialog.h"
#include "varselex/shell/MfcWindowWrapper.h"

#include <string>

// The main dialog: the main form opened over its monitor's whole work area, framed by 2 pixels of
// #444A54 in which it can be resized from any edge or corner. It ends with IDOK when the page asks to
// close, 0 on the system's close command.
class CVarselEXDlg : public HostDialog {
public:
    explicit CVarselEXDlg(std::wstring url = L"/client/main-form.html");
    ~CVarselEXDlg() override;

    win32::BOOL OnInitDialog() override;
    void OnCancel() override;
    MfcWindowWrapper& GetHost() { return host_; }

    static const mfc::DialogTemplate kTemplate;

protected:
    HostWindowBase& Host() override { return host_; }
    win32::LRESULT WindowProc(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam) override;

private:
    MfcWindowWrapper host_{true};
};
