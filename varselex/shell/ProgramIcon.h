#pragma once

#include "platform/win32/Icon.h"

// The program icon (resource 128) in the sizes its windows show, read from the resources "/icon/" for
// as long as it lives. Without a readable picture there is no icon, and the window manager shows its own.
class ProgramIcon {
public:
    ProgramIcon();
    ~ProgramIcon();
    ProgramIcon(const ProgramIcon&) = delete;
    ProgramIcon& operator=(const ProgramIcon&) = delete;

    win32::HICON Handle() const { return icon_; }

private:
    win32::HICON icon_ = nullptr;
};
