#pragma once

#include "platform/win32/WinTypes.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace mfc {

using win32::COLORREF;
using win32::HWND;
using win32::UINT;

// One entry of a file dialog's type list: its name and the pattern of its files.
struct FileFilter {
    std::wstring name;
    std::wstring pattern;
    bool operator==(const FileFilter&) const = default;
};

// What a file dialog opens with.
struct FileDialogRequest {
    // A save dialog, else an open one.
    bool save = false;
    // The folder it starts in and the file name it proposes; empty for none.
    std::wstring folder;
    std::wstring fileName;
    // Added to a chosen name without one; empty for none.
    std::wstring defaultExtension;
    std::vector<FileFilter> filters;
};

// Shows the program's common dialogs and message boxes. Each call waits until the user answered; an
// empty answer is a cancel.
class DialogProvider {
public:
    virtual ~DialogProvider();
    // The button chosen: IDOK, IDCANCEL, IDYES or IDNO, of those the type offers.
    virtual int MessageBox(HWND owner, const std::wstring& text, UINT type) = 0;
    // A colour chosen from the full range, starting at initial.
    virtual std::optional<COLORREF> ChooseColor(HWND owner, COLORREF initial) = 0;
    // A folder, starting in start.
    virtual std::optional<std::wstring> PickFolder(HWND owner, const std::wstring& start) = 0;
    // The path of the file chosen.
    virtual std::optional<std::wstring> ChooseFile(HWND owner, const FileDialogRequest& request) = 0;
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
    // The answers of the next colour, and of the next folder or file dialogs; without one a dialog is
    // cancelled.
    void AnswerColor(std::optional<COLORREF> colour);
    void AnswerPath(std::optional<std::wstring> path);
    // Each dialog shown, as a line: "colour #RRGGBB", "folder START", or "open"/"save" with the folder,
    // the file name, the default extension and each filter as "name=pattern", separated by " | ".
    std::vector<std::wstring> Dialogs() const;

    int MessageBox(HWND owner, const std::wstring& text, UINT type) override;
    std::optional<COLORREF> ChooseColor(HWND owner, COLORREF initial) override;
    std::optional<std::wstring> PickFolder(HWND owner, const std::wstring& start) override;
    std::optional<std::wstring> ChooseFile(HWND owner, const FileDialogRequest& request) override;

private:
    void Record(std::wstring dialog);

    const bool echo_;
    mutable std::mutex mutex_;
    std::deque<int> answers_;
    std::deque<std::optional<COLORREF>> colours_;
    std::deque<std::optional<std::wstring>> paths_;
    std::vector<std::wstring> texts_;
    std::vector<std::wstring> dialogs_;
};

// Shows real dialogs with GTK 3, which runs on one thread of its own for the whole process, started by
// the first dialog (GTK starts once per process). Without a display the text goes to standard error and
// the first button answers.
class GtkDialogProvider : public DialogProvider {
public:
    int MessageBox(HWND owner, const std::wstring& text, UINT type) override;
    // Without a display these are cancelled.
    std::optional<COLORREF> ChooseColor(HWND owner, COLORREF initial) override;
    std::optional<std::wstring> PickFolder(HWND owner, const std::wstring& start) override;
    std::optional<std::wstring> ChooseFile(HWND owner, const FileDialogRequest& request) override;
};

}  // namespace mfc
