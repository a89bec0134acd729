/*
 * Holds the pointer to the current application and drives its run: AfxWinMain calls InitInstance,
 * then Run, which pumps messages and finishes in ExitInstance.
 */
#include "platform/mfc/CWinApp.h"

namespace mfc {

namespace {

CWinApp* application = nullptr;

}  // namespace

CWinApp::CWinApp()
{
    application = this;
}

CWinApp::~CWinApp()
{
    // A newer application may have taken the pointer; the end of an older one must not clear it.
    if (application == this) {
        application = nullptr;
    }
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return quitCode_;
}

int CWinApp::Run()
{
    const PreDispatchHook outer =
        SetPreDispatchHook([](MSG& message) { return WalkPreTranslateTree(nullptr, &message) != FALSE; });
    // The condition stays true, so WM_QUIT is what ends this loop.
    RunMessageLoop([] { return true; });
    SetPreDispatchHook(outer);
    MSG quit;
    // The loop posted WM_QUIT again for a loop around it; there is none.
    if (PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && quit.message == WM_QUIT) {
        // PostQuitMessage(3) arrives here as wParam 3 and becomes the exit code.
        quitCode_ = static_cast<int>(quit.wParam);
    }
    return ExitInstance();
}

void CWinApp::SetRegistryKey(const std::wstring&)
{
}

CWinApp* AfxGetApp()
{
    return application;
}

CWnd* AfxGetMainWnd()
{
    return application != nullptr ? application->m_pMainWnd : nullptr;
}

int AfxWinMain(CWinApp& app)
{
    if (!app.InitInstance()) {
        return app.ExitInstance();
    }
    return app.Run();
}

}  // namespace mfc
