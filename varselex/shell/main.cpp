// VarselEX: the market-quote viewer. Its arguments are ignored ("-r" marks a restart).

#include "platform/mfc/CWinApp.h"
#include "platform/win32/Headless.h"
#include "varselex/shell/CVarselEXApp.h"
#include "varselex/shell/CrashHandler.h"

#include <cstdio>
#include <string>

int main()
{
    // Without a screen the program would run unseen and hold its folder against every later start.
    std::string noDisplay;
    if (!win32::RequireDisplay(noDisplay)) {
        std::fprintf(stderr, "VarselEX: %s\n", noDisplay.c_str());
        return 1;
    }
    CVarselEXApp::Seams seams;
    seams.installCrashHandler = &CrashHandler::Install;
    CVarselEXApp application(std::move(seams));
    return mfc::AfxWinMain(application);
}
