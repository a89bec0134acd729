#pragma once

#include "dataservice/service/LoginBackend.h"

#include <map>
#include <memory>
#include <shared_mutex>
#include <string>

namespace norvane::tessel::dornlogin {

// The data service's login backend: forwards every call to the login SDK's C facade and fans the
// SDK's statuses, verification pictures and password-change results out to the handlers registered
// under names, in name order, with texts in the ANSI code page. Always held by a shared pointer: the
// SDK's callbacks reach it through a weak reference and drop what arrives after it is gone.
class DORNLoginBackend : public dataservice::LoginBackend, public std::enable_shared_from_this<DORNLoginBackend> {
public:
    // The most bytes of a verification picture that a handler receives.
    static constexpr int kPinDataSize = 1024;

    explicit DORNLoginBackend(std::wstring name);
    ~DORNLoginBackend() override;

    std::wstring GetUri() override;
    void SetExtraEventHandler1(std::wstring name, ExtraEventHandler handler) override;
    void SetExtraEventHandler2(std::wstring name, ExtraEventHandler handler) override;
    void SetLoginMsgEventHandler(std::wstring name, LoginMsgHandler handler) override;
    void SetPinDataEventHandler(std::wstring name, PinDataHandler handler) override;
    void SetChangePwdMsgEventHandler(std::wstring name, ChangePwdMsgHandler handler) override;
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
    void Close() override;

    // The fan-outs that the SDK's callbacks run. Each copies the handlers under the lock and calls
    // them after releasing it, so that a handler may register handlers or call Close.
    void OnLoginMsg(int status, std::string text);
    // Each handler gets its own zeroed buffer of kPinDataSize bytes holding the first bytes of data.
    void OnPinData(const char* data, int length);
    void OnChangePwdMsg(int result, std::string text);

private:
    std::wstring name_;
    std::shared_mutex handlerLock_;
    std::map<std::wstring, ExtraEventHandler> extraHandlers1_;
    std::map<std::wstring, ExtraEventHandler> extraHandlers2_;
    std::map<std::wstring, LoginMsgHandler> loginMsgHandlers_;
    std::map<std::wstring, PinDataHandler> pinDataHandlers_;
    std::map<std::wstring, ChangePwdMsgHandler> changePwdMsgHandlers_;
};

// A process-wide backend named "backend.login.dorn", made on the first call; not the data service's.
std::shared_ptr<DORNLoginBackend> GetDORNLoginBackend();

}  // namespace norvane::tessel::dornlogin
