#pragma once

#include "platform/mfc/CWnd.h"

namespace mfc {

// A dialog resource: its window style and its size in dialog units of its font.
struct DialogTemplate {
    UINT id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    int widthUnits = 0;
    int heightUnits = 0;
    int fontPoints = 8;
};

// A dialog run modally: DoModal makes its window of the template's size centred on the screen, calls
// OnInitDialog, shows it and runs a message loop of its own until EndDialog.
class CDialogEx : public CWnd {
public:
    explicit CDialogEx(const DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
    ~CDialogEx() override;

    // The result given to EndDialog; -1 when the window cannot be made or the loop ended on WM_QUIT.
    virtual int DoModal();
    // The loop ends after the message being handled.
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Enter is OnOK and Esc is OnCancel, as a dialog's keys are.
    BOOL PreTranslateMessage(MSG* message) override;

    // The window's size of a template: dialog units of the template's font, whose base units are
    // three quarters of its size in points across and thirteen eighths of it down, at the dpi given.
    static SIZE TemplateSize(const DialogTemplate& dialogTemplate, int dpi);
    // The class of dialog windows.
    static const wchar_t* const kClassName;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    DialogTemplate template_;
    CWnd* parent_;
    bool ending_ = false;
    int result_ = -1;
};

}  // namespace mfc
