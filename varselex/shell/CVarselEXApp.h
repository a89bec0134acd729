#pragma once

#include "platform/mfc/CWinApp.h"
#include "varselex/shell/ProgramServices.h"
#include "varselex/shell/SingleInstance.h"

#include <filesystem>
#include <functional>
#include <string>

// The program: starts the framework, the data service and the backends, refuses a second copy started
// from the same folder, runs the login dialog and then the main dialog, and shuts everything down.
class CVarselEXApp : public mfc::CWinApp {
public:
    // What the program's main and tests put in place of the program's own parts.
    struct Seams {
        // The folder to run in (see ProgramStart); the program's own when empty.
        std::filesystem::path folder;
        // The very first step of the start-up: installs the crash handler.
        std::function<void()> installCrashHandler;
        // The backend factories; ProgramBackendFactories when empty.
        std::function<BackendFactories()> factories;
        // CheckSingleInstance when empty.
        std::function<InstanceCheck(const std::wstring& tradeDateChange)> checkSingleInstance;
    };

    explicit CVarselEXApp(Seams seams = {});

    // Always FALSE: the dialogs run inside it, and ExitInstance follows.
    win32::BOOL InitInstance() override;
    int ExitInstance() override;

private:
    // The local-storage item "TradeDateChange", the single-instance check and the MFC set-up; false
    // when start-up ends here.
    bool ConfirmSingleInstance();
    void RunDialogs();

    Seams seams_;
};
