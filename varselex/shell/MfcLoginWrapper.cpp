/*
 * Hosts the login page in a native window, either as the child inside a dialog or as a secondary
 * window that the page opened. Page requests arrive through OnNativeCall and OnOpenWindow, and
 * work on windows is handed to the host with PostHostTask. Secondary windows are listed in a set
 * shared under a mutex and delete themselves once their native window is gone; destroying the
 * child host destroys them as well.
 */
#include "varselex/shell/MfcLoginWrapper.h"

#include "platform/mfc/CDialogEx.h"
#include "platform/win32/Screen.h"
#include "varselex/shell/HostCommands.h"

#include <atomic>
#include <future>

using namespace win32;

namespace {

std::mutex secondaryMutex;
std::set<MfcLoginWrapper*> secondaryWindows;
std::atomic<long long> openWindowWaitMilliseconds{5000};

void Forget(MfcLoginWrapper* host)
{
    std::lock_guard lock(secondaryMutex);
    secondaryWindows.erase(host);
}

}  // namespace

MfcLoginWrapper::MfcLoginWrapper(int isChild) : HostWindowBase(isChild != 0)
{
}

MfcLoginWrapper::~MfcLoginWrapper()
{
    if (IsChild()) {
        // The dialog's host takes the secondary login windows with it.
        std::set<MfcLoginWrapper*> open;
        {
            std::lock_guard lock(secondaryMutex);
            // The set is emptied under the lock and the windows are destroyed after its release.
            // DestroyWindow leads to PostNcDestroy and Forget, which locks the same mutex and
            // would also erase from a set still being walked.
            open.swap(secondaryWindows);
        }
        for (MfcLoginWrapper* secondary : open) {
            secondary->DestroyWindow();
        }
    } else {
        Forget(this);
    }
    DestroyWindow();
}

std::set<MfcLoginWrapper*> MfcLoginWrapper::SecondaryWindows()
{
    std::lock_guard lock(secondaryMutex);
    // The copy does not own the windows; a pointer in it dangles once that window has deleted
    // itself.
    return secondaryWindows;
}

void MfcLoginWrapper::SetOpenWindowWait(std::chrono::milliseconds wait)
{
    // Applies to waits that begin after this call.
    openWindowWaitMilliseconds = wait.count();
}

HBRUSH MfcLoginWrapper::Background() const
{
    // The login form's own colour, which the window shows until the page's first frame.
    static const HBRUSH formColour = CreateSolidBrush(RGB(0x1B, 0x26, 0x31));
    return formColour;
}

DWORD MfcLoginWrapper::SecondaryStyle(bool resizable) const
{
    return WS_VISIBLE | WS_CLIPSIBLINGS |
           (resizable ? WS_OVERLAPPEDWINDOW : WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
}

void MfcLoginWrapper::OnFocusRequest()
{
    SetFocus();
}

void MfcLoginWrapper::OnNativeCall(const std::wstring& name, const std::wstring& param, const Window::Reply& reply)
{
    if (param == L"close" || param == L"close-window") {
        // "close" ends the owning dialog with IDOK and "close-window" with IDCANCEL. Without a
        // dialog as owner the result is dropped and the window gets WM_CLOSE.
        const int result = param == L"close" ? IDOK : IDCANCEL;
        PostHostTask([this, result] {
            if (auto* dialog = dynamic_cast<mfc::CDialogEx*>(Owner())) {
                dialog->EndDialog(result);
            } else {
                PostMessage(WM_CLOSE);
            }
        });
    } else if (name == L"Input-CtrlC" || name == L"Input-CtrlX") {
        host_commands::CopyToClipboard(m_hWnd, param);
    } else if (name == L"Input-CtrlV") {
        const std::wstring text = host_commands::PasteFromClipboard(m_hWnd);
        if (reply) {
            reply(text);
        }
    } else if (param == L"drag-invalidation") {
        SetDragging(false);
    } else if (param == L"drag-activity") {
        SetDragging(true);
    }
}

std::shared_ptr<norvane::tessel::Window> MfcLoginWrapper::OnOpenWindow(const std::wstring& url,
                                                                        const std::wstring& name,
                                                                        const std::wstring& features)
{
    // Shared with the task, which may run after the wait below has timed out and must still have a
    // promise to fulfil.
    auto made = std::make_shared<std::promise<std::shared_ptr<Window>>>();
    std::future<std::shared_ptr<Window>> window = made->get_future();
    PostHostTask([made, url, name, features] {
        auto* host = new MfcLoginWrapper(0);
        {
            std::lock_guard lock(secondaryMutex);
            secondaryWindows.insert(host);
        }
        if (!OpenSecondary(*host, url, name, features)) {
            // The destructor takes the host out of the set again.
            delete host;
            made->set_value(nullptr);
            return;
        }
        made->set_value(host->GetWindow());
    });
    // Blocks the calling thread, so the host's tasks must run on another one; otherwise the window
    // could not be made before the time is up.
    if (window.wait_for(std::chrono::milliseconds(openWindowWaitMilliseconds.load())) != std::future_status::ready) {
        return nullptr;
    }
    return window.get();
}

void MfcLoginWrapper::PostNcDestroy()
{
    // A child host is left to its owner. A secondary one has no other owner, and nothing may touch
    // its members after the delete.
    if (!IsChild()) {
        Forget(this);
        delete this;
    }
}
