#pragma once

#include "platform/mfc/CWnd.h"

#include <string>

namespace mfc {

// Registers the class; TRUE also when it is registered already, which changes nothing.
BOOL AfxRegisterClass(const WNDCLASS* windowClass);
// A message box of the dialog provider (DialogProvider.h): the button the user chose (IDOK, IDCANCEL,
// IDYES, IDNO).
int AfxMessageBox(const std::wstring& text, UINT type = MB_OK);

}  // namespace mfc
