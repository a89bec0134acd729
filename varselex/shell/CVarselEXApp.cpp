/*
 * Runs the whole program from inside InitInstance: it installs the crash handler, starts the
 * services, and shows the login dialog and then the main dialog. ConfirmSingleInstance is handed
 * to the service start as the step before the backends, so a refusal there ends the start-up
 * before any dialog opens. ExitInstance stops the services again.
 */
#include "varselex/shell/CVarselEXApp.h"

#include "dataservice/service/DataService.h"
#include "platform/mfc/Afx.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/shell/CVarselEXDlg.h"
#include "varselex/shell/ProgramIcon.h"
#include "varselex/shell/TimestampLog.h"
#include "varselex/shell/VarselEXLogin.h"

#include <cstdio>
#include <memory>

namespace {

namespace tessel = norvane::tessel;

}  // namespace

CVarselEXApp::CVarselEXApp(Seams seams) : seams_(std::move(seams))
{
    m_dwRestartManagerSupportFlags = 1;
}

win32::BOOL CVarselEXApp::InitInstance()
{
    if (seams_.installCrashHandler) {
        seams_.installCrashHandler();
    }
    const bool started = StartProgramServices({
        .folder = seams_.folder,
        .factories = seams_.factories,
        .beforeBackends = [this] { return ConfirmSingleInstance(); },
    });
    if (started) {
        RunDialogs();
    }
    return win32::FALSE;
}

bool CVarselEXApp::ConfirmSingleInstance()
{
    // Read through the data service, so that service has to be running by the time this step is
    // called.
    const std::wstring tradeDateChange = tessel::dataservice::GetDataService()->GetLocalStorageItem(L"TradeDateChange");
    try {
        const InstanceCheck found = seams_.checkSingleInstance ? seams_.checkSingleInstance(tradeDateChange)
                                                               : CheckSingleInstance(tradeDateChange);
        if (found == InstanceCheck::NoProcessList) {
            return false;
        }
        if (found == InstanceCheck::Running) {
            mfc::AfxMessageBox(L"同级目录下该程序已经运行！", win32::MB_OK);
            return false;
        }
    } catch (...) {
        // An exception from the check does not end the start-up: it is reported on stdout and the
        // set-up below continues as if no other copy had been found.
        std::fputs("program begin run failure!\n", stdout);
        std::fflush(stdout);
    }

    mfc::INITCOMMONCONTROLSEX controls;
    controls.dwICC = mfc::ICC_WIN95_CLASSES;
    mfc::InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    mfc::AfxEnableControlContainer();
    const auto shellManager = std::make_unique<mfc::CShellManager>();
    mfc::CMFCVisualManager::SetDefaultManager<mfc::CMFCVisualManagerWindows>();
    SetRegistryKey(L"应用程序向导生成的本地应用程序");

    const std::wstring file = tessel::ResourceLoader::GetInstance()->GetFilePath(L"/log/timestamp.csv", false);
    TimestampLog::Instance().Open(tessel::Utility::ConvertString(file));
    return true;
}

void CVarselEXApp::RunDialogs()
{
    // Declared before both dialogs, so the icon handle they use stays valid until they are
    // destroyed.
    const ProgramIcon icon;
    VarselEXLogin login;
    login.UseIcon(icon.Handle());
    if (login.DoModal() != win32::IDOK) {
        return;
    }
    CVarselEXDlg main;
    main.UseIcon(icon.Handle());
    m_pMainWnd = &main;
    main.DoModal();
    // The dialog is a local object, so the pointer is cleared before it goes out of scope and
    // leaves the application pointing at a dead window.
    m_pMainWnd = nullptr;
}

int CVarselEXApp::ExitInstance()
{
    StopProgramServices();
    return CWinApp::ExitInstance();
}
