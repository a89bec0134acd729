// The program's start-up as the tests of whole processes need it, built from the program's own classes:
//
//   shell-test-program app      the program with headless windows and no backends: the login page
//                               prints "login shown", then closes its window at once, or, with
//                               SHELL_TEST_HOLD set, once standard input ends; with SHELL_TEST_FLUSH set
//                               too it meanwhile writes a counter to the local storage and flushes it
//                               in a loop, and prints "last N" with the last value it wrote.
//   shell-test-program restart ok|fail RECORD
//                               the main form's host asks for the trading-date restart; the program
//                               start is recorded in RECORD (path, then each argument, one a line)
//                               and succeeds, or fails.

#include "backendthird/FileEncrypter.h"
#include "dataservice/service/DataService.h"
#include "platform/win32/Headless.h"
#include "platform/win32/MessageLoop.h"
#include "platform/win32/Process.h"
#include "tesselcore/dom/tests/StubWindow.h"
#include "tesselcore/runtime/LogRecord.h"
#include "varselex/shell/CVarselEXApp.h"
#include "varselex/shell/MfcWindowWrapper.h"
#include "varselex/shell/ProgramServices.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

namespace tessel = norvane::tessel;

// A page window that hands its host's native-call handler to whoever waits for it.
class PageWindow : public tessel::test::StubWindow {
public:
    explicit PageWindow(std::function<void(NativeCallHandler)> take) : take_(std::move(take)) {}
    void SetNativeCallHandler(NativeCallHandler handler) override { take_(std::move(handler)); }

private:
    std::function<void(NativeCallHandler)> take_;
};

// Writes the counter until told to stop; the last value written.
int FlushInALoop(const std::atomic<bool>& stop)
{
    const auto service = tessel::dataservice::GetDataService();
    int last = 0;
    while (!stop) {
        service->SetLocalStorageItem(L"counter", std::to_wstring(last + 1));
        {
            const FileEncrypter guard("local-storage");
            service->FlushLocalStorage();
        }
        ++last;
        // The other copies' guards get their turn at the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return last;
}

int RunApp()
{
    const bool hold = std::getenv("SHELL_TEST_HOLD") != nullptr;
    const bool flush = std::getenv("SHELL_TEST_FLUSH") != nullptr;
    std::thread page;
    HostWindowBase::SetWindowFactory([&page, hold, flush](win32::HWND) {
        return std::make_shared<PageWindow>([&page, hold, flush](tessel::Window::NativeCallHandler handler) {
            std::puts("login shown");
            std::fflush(stdout);
            page = std::thread([handler, hold, flush] {
                std::atomic<bool> stop{false};
                std::thread writer;
                int last = 0;
                if (flush) {
                    writer = std::thread([&] { last = FlushInALoop(stop); });
                }
                if (hold) {
                    std::string ignored;
                    while (std::getline(std::cin, ignored)) {
                    }
                }
                stop = true;
                if (writer.joinable()) {
                    writer.join();
                    std::printf("last %d\n", last);
                    std::fflush(stdout);
                }
                handler(L"", L"close-window", nullptr);
            });
        });
    });
    CVarselEXApp::Seams seams;
    seams.factories = [] { return BackendFactories(); };
    CVarselEXApp application(seams);
    const int code = mfc::AfxWinMain(application);
    if (page.joinable()) {
        page.join();
    }
    return code;
}

int RunRestart(bool starts, const std::string& record)
{
    win32::SetProcessLauncher([starts, record](const std::filesystem::path& program, const std::vector<std::string>& arguments) {
        std::ofstream file(record);
        file << program.string() << "\n";
        for (const std::string& argument : arguments) {
            file << argument << "\n";
        }
        return starts;
    });
    StartProgramServices({.folder = {}, .factories = [] { return BackendFactories(); }, .beforeBackends = {}});
    tessel::Window::NativeCallHandler call;
    HostWindowBase::SetWindowFactory([&call](win32::HWND) {
        return std::make_shared<PageWindow>([&call](tessel::Window::NativeCallHandler handler) { call = std::move(handler); });
    });
    MfcWindowWrapper host(false);
    if (!host.Create(win32::RECT{0, 0, 800, 600}, nullptr, true) || !call) {
        return 3;
    }
    TESSEL_LOG(Info) << L"the last line before the restart";
    call(L"", L"TradeDateChange", nullptr);
    // The restart is queued on this thread and ends the process.
    win32::RunMessageLoop([] { return true; });
    return 4;
}

}  // namespace

int main(int argc, char** argv)
{
    win32::UseHeadlessMode(win32::HeadlessScreen{});
    if (argc == 2 && std::strcmp(argv[1], "app") == 0) {
        return RunApp();
    }
    if (argc == 4 && std::strcmp(argv[1], "restart") == 0) {
        return RunRestart(std::strcmp(argv[2], "ok") == 0, argv[3]);
    }
    std::fputs("usage: shell-test-program app | restart ok|fail RECORD\n", stderr);
    return 2;
}
