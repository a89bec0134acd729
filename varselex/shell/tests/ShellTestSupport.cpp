/*
 * Puts a test on a headless screen and has the hosts build windows that write into the test's
 * journal. SetUp installs a window factory and a pause hook that both capture the fixture, so
 * TearDown has to take them out again. PumpOne handles one queued message and Pump repeats it
 * until none is left.
 */
#include "ShellTestSupport.h"

#include "platform/mfc/CWnd.h"
#include "platform/win32/Text.h"
#include "varselex/shell/MfcWindowWrapper.h"

namespace shell::test {

std::string RecordingWindow::Narrow(const std::wstring& text)
{
    return win32::WideToUtf8(text);
}

OwnerWindow::OwnerWindow(int x, int y, int width, int height)
{
    win32::WNDCLASS windowClass;
    windowClass.className = L"shell-test-owner";
    win32::RegisterClass(windowClass);
    Create(L"shell-test-owner", L"owner", win32::WS_POPUP, win32::RECT{x, y, x + width, y + height}, nullptr, 0);
}

OwnerWindow::~OwnerWindow()
{
    DestroyWindow();
}

ShellTest::ShellTest()
{
    win32::UseHeadlessMode(win32::HeadlessScreen{1280, 1024, win32::RECT(), 144});
    win32::TakeHeadlessJournal();
}

void ShellTest::SetUp()
{
    HostWindowBase::SetWindowFactory([this](win32::HWND) -> std::shared_ptr<Window> {
        auto window = std::make_shared<RecordingWindow>(journal_);
        journal_->Write("CreateInstance");
        std::lock_guard lock(windowsMutex_);
        windows_.push_back(window);
        return window;
    });
    MfcWindowWrapper::SetSizeReportPause(
        [this](std::chrono::milliseconds span) { journal_->Write("Pause " + std::to_string(span.count())); });
}

void ShellTest::TearDown()
{
    // Both hooks go before the last Pump, so nothing its messages set off can call back into a
    // fixture that is about to end.
    HostWindowBase::SetWindowFactory(nullptr);
    MfcWindowWrapper::SetSizeReportPause(nullptr);
    Pump();
}

bool ShellTest::PumpOne()
{
    win32::MSG message;
    if (!win32::PeekMessage(&message, nullptr, 0, 0, win32::PM_REMOVE)) {
        return false;
    }
    // A message consumed by the pre-translation is not dispatched, yet still counts as handled.
    if (!mfc::WalkPreTranslateTree(nullptr, &message)) {
        win32::TranslateMessage(&message);
        win32::DispatchMessage(&message);
    }
    return true;
}

void ShellTest::Pump()
{
    while (PumpOne()) {
    }
}

}  // namespace shell::test
