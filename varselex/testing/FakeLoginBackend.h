#pragma once

#include "dataservice/service/LoginBackend.h"
#include "varselex/testing/CallLog.h"
#include "varselex/testing/HandlerThread.h"

#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace norvane::tessel::test {

// The login backend of the program's tests. It records every call with its arguments (Init, Login,
// RefreshPin, Logout and ChangePassword among them; the log stays in memory, passwords included, for
// the test to compare), keeps the handlers the pages register by name, and
// calls them on a thread of its own when the test raises a status, a picture or a password result, as
// the login SDK does from its threads. Texts reach the handlers in the ANSI code page (GBK).
class FakeLoginBackend : public dataservice::LoginBackend {
public:
    FakeLoginBackend() = default;
    ~FakeLoginBackend() override = default;

    // ---- the test's side

    const CallLog& Log() const { return log_; }
    CallLog& Log() { return log_; }
    std::thread::id HandlerThreadId() const { return thread_.Id(); }

    // The text GetL2ExpireDate writes.
    void SetL2ExpireDate(std::string date);
    // Each raises the event to every handler of its kind, in name order, on the handler thread, and
    // returns once they ran.
    void FireLoginMsg(int status, const std::wstring& text);
    // The bytes of a picture; no bytes reach the handlers as (null, 0), a failed picture request.
    void FirePinData(const std::string& bytes);
    void FireChangePwdMsg(int result, const std::wstring& text);

    // ---- the login backend

    std::wstring GetUri() override { return L"backend.login.dorn"; }
    // No event of these kinds exists: only the calls are recorded.
    void SetExtraEventHandler1(std::wstring name, ExtraEventHandler handler) override;
    void SetExtraEventHandler2(std::wstring name, ExtraEventHandler handler) override;
    void SetLoginMsgEventHandler(std::wstring name, LoginMsgHandler handler) override;
    void SetPinDataEventHandler(std::wstring name, PinDataHandler handler) override;
    void SetChangePwdMsgEventHandler(std::wstring name, ChangePwdMsgHandler handler) override;
    // 1, the login SDK started.
    int Init(const char* relativeConfigDir, const char* sdkVersion) override;
    bool InitSdk(const char* relativeConfigDir) override;
    void SetSdkVersion(const char* version) override;
    int RegisterLoginMsgCallback() override;
    int RegisterPinDataCallback() override;
    int RegisterChangePwdMsgCallback() override;
    int GetL2ExpireDate(char* out) override;
    int ChangePassword(const char* user, const char* oldPassword, const char* newPassword) override;
    void RefreshPin() override;
    int Login(const char* user, const char* password, const char* pin) override;
    void Logout() override;
    // Drops every handler.
    void Close() override;

private:
    // A copy of the handlers of one kind, taken under the lock.
    template <typename Handler>
    std::map<std::wstring, Handler> Copy(const std::map<std::wstring, Handler>& handlers) const;

    CallLog log_;
    mutable std::mutex mutex_;
    std::string l2ExpireDate_;
    std::map<std::wstring, LoginMsgHandler> loginMsgHandlers_;
    std::map<std::wstring, PinDataHandler> pinDataHandlers_;
    std::map<std::wstring, ChangePwdMsgHandler> changePwdMsgHandlers_;
    // Last: it ends, and so stops calling handlers, before the members above go.
    HandlerThread thread_;
};

}  // namespace norvane::tessel::test
