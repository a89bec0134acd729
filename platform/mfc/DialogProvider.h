#pragma once

#include "platform/win32/WinTypes.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mfc {

using win32::HWND;
using win32::UINT;

// Shows the program's common dialogs and message boxes. Each call waits until the user answered.
class DialogProvider {
public:
    virtual ~DialogProvider();
    // The button chosen: IDOK, IDCANCEL, IDYES or IDNO, of those the type offers.
    virtual int MessageBox(HWND owner, const std::wstring& text, UINT type) = 0;
};

// The provider in use: set by SetDialogProvider, else chosen by the environment variable
// VARSELEX_DIALOGS, "scripted" for a ScriptedDialogProvider that writes each text to standard error,
// anything else for the GTK provider.
DialogProvider& GetDialogProvider();
// Replaces the provider in use (a test's); an empty one goes back to the environment's choice.
void SetDialogProvider(std::shared_ptr<DialogProvider> provider);

// Answers from a script and records every text it is shown, for tests.
class ScriptedDialogProvider : public DialogProvider {
public:
    // With echo, each text also goes to standard error as "message box: TEXT", for tests of whole
    // programs that read it.
    explicit ScriptedDialogProvider(bool echo = false);

    // The answer of the next message box not yet answered; without one a box answers its first
    // button (IDOK, or IDYES for MB_YESNO).
    void Answer(int result);
    std::vector<std::wstring> Texts() const;

    int MessageBox(HWND owner, const std::wstring& text, UINT type) override;

private:
    const bool echo_;
    mutable std::mutex mutex_;
    std::deque<int> answers_;
    std::vector<std::wstring> texts_;
};

// Shows real dialogs with GTK 3, which runs on one thread of its own for the whole process, started by
// the first dialog (GTK starts once per process). Without a display the text goes to standard error and
// the first button answers.
class GtkDialogProvider : public DialogProvider {
public:
    int MessageBox(HWND owner, const std::wstring& text, UINT type) override;
};

}  // namespace mfc
