// VarselEX: the market-quote viewer. Its arguments are ignored ("-r" marks a restart).

#include "platform/mfc/CWinApp.h"
#include "varselex/shell/CVarselEXApp.h"

int main()
{
    CVarselEXApp application;
    return mfc::AfxWinMain(application);
}
