/*
 * Carries out single requests for a host window: copying and pasting text, opening the log folder
 * or a configured web address, answering one page event, and restarting the program. The functions
 * can be called separately and keep no state of their own here. Only the restart runs in stages: a
 * flag goes into local storage and is flushed, then a task posted to the host starts the new copy
 * and ends this process.
 */
#include "varselex/shell/HostCommands.h"

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Process.h"
#include "platform/win32/Text.h"
#include "tesselcore/runtime/Json.h"
#include "tesselcore/runtime/LogRecord.h"
#include "tesselcore/runtime/Logger.h"
#include "tesselcore/runtime/Utility.h"
#include "varselex/shell/HostWindowBase.h"

#include <cstring>
#include <exception>
#include <unistd.h>

namespace host_commands {

namespace {

namespace tessel = norvane::tessel;
using namespace win32;

// Starts the program again and ends this copy. Other threads still run, so no static destructor may:
// the log is written first, then the process ends at once.
[[noreturn]] void RestartNow()
{
    if (!CreateProcess(WideToUtf8(GetModuleFileName()), {"-r"})) {
        TESSEL_LOG(Trace) << L"CreateProcess 出错，恢复程序失败";
    }
    // Flushing after the launch attempt also gets its failure message into the log; the process
    // ends whether or not the new copy started.
    tessel::Logger::GetInstance()->Flush();
    _exit(0);
}

}  // namespace

void CopyToClipboard(HWND owner, const std::wstring& text)
{
    if (!OpenClipboard(owner)) {
        return;
    }
    EmptyClipboard();
    // One extra character leaves room for the terminator, which the zeroed block supplies since
    // only the text is copied: for "AB" with a 4-byte wchar_t, 12 bytes are allocated and 8
    // copied.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, (text.size() + 1) * sizeof(wchar_t));
    if (block != nullptr) {
        std::memcpy(GlobalLock(block), text.c_str(), text.size() * sizeof(wchar_t));
        GlobalUnlock(block);
        SetClipboardData(CF_UNICODETEXT, block);
    }
    CloseClipboard();
}

// An empty result can mean that the clipboard could not be opened, that it holds no Unicode text,
// or that the text is empty.
std::wstring PasteFromClipboard(HWND owner)
{
    if (!OpenClipboard(owner)) {
        return std::wstring();
    }
    std::wstring text;
    if (const HGLOBAL block = GetClipboardData(CF_UNICODETEXT)) {
        // The text is copied up to its terminator while the block is still locked and the
        // clipboard open.
        text = static_cast<const wchar_t*>(GlobalLock(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

void OpenLoggerFolder()
{
    // The folder is appended without a separator, so the base must end with one: "/opt/app/" gives
    // "/opt/app/Resources/log".
    ShellExecuteOpen(tessel::Utility::ConvertString(tessel::Utility::GetBaseUrl() + L"Resources/log"));
}

void OpenDepositCenter()
{
    // Stays empty when the configuration does not load or lacks the key; nothing is opened then.
    std::wstring address;
    try {
        const FileEncrypter guard;
        if (const std::shared_ptr<tessel::Json> config = tessel::Json::Load(L"/config/config.json")) {
            address = config->GetString(L"/investor-service-url", std::wstring());
        }
    } catch (const std::exception& failure) {
        TESSEL_LOG(Error) << L"The investor-service address cannot be read: " << failure.what();
    }
    // Only a web address goes to the desktop's handler, which would open a file or run a program too.
    if (address.starts_with(L"https://") || address.starts_with(L"http://")) {
        ShellExecuteOpen(tessel::Utility::ConvertString(address));
    } else if (!address.empty()) {
        TESSEL_LOG(Error) << L"The investor-service address is no http or https address and is not opened.";
    }
}

void RestartForTradeDate(HostWindowBase& host)
{
    const std::shared_ptr<tessel::dataservice::DataService> service = tessel::dataservice::GetDataService();
    // Must be stored and flushed before the task is posted, since the restart ends in _exit, which
    // runs no destructors. A failed flush is logged and the restart still goes ahead.
    service->SetLocalStorageItem(L"TradeDateChange", L"Y");
    try {
        const FileEncrypter guard("local-storage");
        service->FlushLocalStorage();
    } catch (const std::exception& failure) {
        TESSEL_LOG(Error) << L"The local storage cannot be written before the restart: " << failure.what();
    }
    host.PostHostTask([] { RestartNow(); });
}

// False means the event is not this one, or could not be parsed; true means it was recognised,
// even when there is no reply to call.
bool AnswerOverlappedSetting(const std::wstring& param, const tessel::Window::Reply& reply)
{
    const std::shared_ptr<tessel::Json> event = tessel::Json::Parse(param);
    if (event == nullptr || event->GetString(L"/event-type", std::wstring()) != L"open-overlapped-setting") {
        return false;
    }
    if (reply) {
        reply(L"{\"keys\":[\"000001.SH.S\",\"399001.SZ.S\",\"399300.SZ.S\"]}");
    }
    return true;
}

}  // namespace host_commands
