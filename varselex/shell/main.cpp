// VarselEX: the market-quote viewer. Its arguments are ignored ("-r" marks a restart).

#include "platform/mfc/CWinApp.h"
#include "varselex/shell/CVarselEXApp.h"
#include "varselex/shell/CrashHandler.h"

int main()
{
    CVarselEXApp::Seams seams;
    seams.installCrashHandler = &CrashHandler::Install;
    CVarselEXApp application(std::move(seams));
    return mfc::AfxWinMain(application);
}
