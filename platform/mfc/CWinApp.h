#pragma once

#include "platform/mfc/CWnd.h"

#include <string>

namespace mfc {

// The application: one per program. AfxWinMain runs InitInstance; when that gives TRUE the message loop
// runs until WM_QUIT, and ExitInstance ends either way and gives the exit code.
class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    // The code WM_QUIT carried, 0 without one.
    virtual int ExitInstance();
    // The message loop, window objects pre-translating; then ExitInstance.
    virtual int Run();
    // Where settings would be kept in the registry; there is none, so it keeps nothing.
    void SetRegistryKey(const std::wstring& key);

    CWnd* m_pMainWnd = nullptr;
    DWORD m_dwRestartManagerSupportFlags = 0;

protected:
    int quitCode_ = 0;
};

// The application of the program; null before one is made.
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// What the program's main calls with its application.
int AfxWinMain(CWinApp& application);

}  // namespace mfc
