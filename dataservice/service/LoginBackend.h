#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace norvane::tessel::dataservice {

// The login backend: starts the login SDK, logs in and out, refreshes the verification picture,
// changes the password and hands the SDK's messages to named handlers on the SDK's threads.
class LoginBackend {
public:
    // Registered under a name; no event of this kind is raised.
    using ExtraEventHandler = std::function<void()>;
    // A status and its text in the ANSI code page.
    using LoginMsgHandler = std::function<void(int status, std::string text)>;
    // The bytes of a verification picture, or length 0 when fetching it failed.
    using PinDataHandler = std::function<void(const char* data, int length)>;
    // 1 changed, 0 refused or failed, and the SDK's text in the ANSI code page.
    using ChangePwdMsgHandler = std::function<void(int result, std::string text)>;

    // The size of the buffer GetL2ExpireDate writes into, terminator included.
    static constexpr std::size_t kL2ExpireDateSize = 64;

    LoginBackend();
    LoginBackend(const LoginBackend&) = delete;
    LoginBackend& operator=(const LoginBackend&) = delete;
    virtual ~LoginBackend();

    // "backend.login.dorn".
    virtual std::wstring GetUri() = 0;
    virtual void SetExtraEventHandler1(std::wstring name, ExtraEventHandler handler) = 0;
    virtual void SetExtraEventHandler2(std::wstring name, ExtraEventHandler handler) = 0;
    virtual void SetLoginMsgEventHandler(std::wstring name, LoginMsgHandler handler) = 0;
    virtual void SetPinDataEventHandler(std::wstring name, PinDataHandler handler) = 0;
    virtual void SetChangePwdMsgEventHandler(std::wstring name, ChangePwdMsgHandler handler) = 0;
    // InitSdk, SetSdkVersion and the three callback registrations; returns what InitSdk returned.
    virtual int Init(const char* relativeConfigDir, const char* sdkVersion) = 0;
    // Starts the login SDK with the working folder joined with relativeConfigDir.
    virtual bool InitSdk(const char* relativeConfigDir) = 0;
    virtual void SetSdkVersion(const char* version) = 0;
    virtual int RegisterLoginMsgCallback() = 0;
    virtual int RegisterPinDataCallback() = 0;
    virtual int RegisterChangePwdMsgCallback() = 0;
    // Writes the Level-2 right's expiry date into a buffer of kL2ExpireDateSize bytes, cut to fit and
    // NUL-terminated; 0.
    virtual int GetL2ExpireDate(char* out) = 0;
    // The outcome arrives through the change-password handlers; 0.
    virtual int ChangePassword(const char* user, const char* oldPassword, const char* newPassword) = 0;
    // A new picture arrives through the picture handlers.
    virtual void RefreshPin() = 0;
    // Progress and outcome arrive through the login-message handlers; 0.
    virtual int Login(const char* user, const char* password, const char* pin) = 0;
    virtual void Logout() = 0;
    // Logs out, releases the SDK session and drops every handler.
    virtual void Close() = 0;
};

}  // namespace norvane::tessel::dataservice
