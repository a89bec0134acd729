/*
 * Stands in for the login service: calls from the pages are logged and answered with fixed values,
 * and nothing happens by itself afterwards. Handlers are kept by name in one map per event kind,
 * guarded by mutex_. When the test fires an event, the handlers are copied under the lock and then
 * run on the handler thread without it. A handler may therefore call back into this object, even
 * to register or close, without a deadlock.
 */
#include "varselex/testing/FakeLoginBackend.h"

#include "tesselcore/runtime/Utility.h"

#include <algorithm>
#include <cstring>

namespace norvane::tessel::test {

namespace {

std::string Gbk(const std::wstring& text)
{
    return Utility::ConvertStringWidthEncoding(text, L"GBK");
}

}  // namespace

// Takes the map by reference and reads it only once the lock is held. Being defined here, the
// template can be used only within this source file.
template <typename Handler>
std::map<std::wstring, Handler> FakeLoginBackend::Copy(const std::map<std::wstring, Handler>& handlers) const
{
    const std::lock_guard lock(mutex_);
    return handlers;
}

void FakeLoginBackend::SetL2ExpireDate(std::string date)
{
    const std::lock_guard lock(mutex_);
    l2ExpireDate_ = std::move(date);
}

void FakeLoginBackend::FireLoginMsg(int status, const std::wstring& text)
{
    const auto handlers = Copy(loginMsgHandlers_);
    // The function captures the handlers and the text by reference, which is valid only because
    // Run returns after it has finished.
    thread_.Run([&] {
        for (const auto& [name, handler] : handlers) {
            handler(status, Gbk(text));
        }
    });
}

void FakeLoginBackend::FirePinData(const std::string& bytes)
{
    const auto handlers = Copy(pinDataHandlers_);
    thread_.Run([&] {
        for (const auto& [name, handler] : handlers) {
            // An empty string's data() is not null, so the null pointer has to be passed
            // explicitly. The size goes along because picture bytes may contain zeros.
            handler(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));
        }
    });
}

void FakeLoginBackend::FireChangePwdMsg(int result, const std::wstring& text)
{
    const auto handlers = Copy(changePwdMsgHandlers_);
    thread_.Run([&] {
        for (const auto& [name, handler] : handlers) {
            handler(result, Gbk(text));
        }
    });
}

void FakeLoginBackend::SetExtraEventHandler1(std::wstring name, ExtraEventHandler)
{
    log_.Add("SetExtraEventHandler1", {Argument(name)});
}

void FakeLoginBackend::SetExtraEventHandler2(std::wstring name, ExtraEventHandler)
{
    log_.Add("SetExtraEventHandler2", {Argument(name)});
}

void FakeLoginBackend::SetLoginMsgEventHandler(std::wstring name, LoginMsgHandler handler)
{
    // The name is logged before it is moved into the map. Registering again under the same name
    // replaces the earlier handler.
    log_.Add("SetLoginMsgEventHandler", {Argument(name)});
    const std::lock_guard lock(mutex_);
    loginMsgHandlers_[std::move(name)] = std::move(handler);
}

void FakeLoginBackend::SetPinDataEventHandler(std::wstring name, PinDataHandler handler)
{
    log_.Add("SetPinDataEventHandler", {Argument(name)});
    const std::lock_guard lock(mutex_);
    pinDataHandlers_[std::move(name)] = std::move(handler);
}

void FakeLoginBackend::SetChangePwdMsgEventHandler(std::wstring name, ChangePwdMsgHandler handler)
{
    log_.Add("SetChangePwdMsgEventHandler", {Argument(name)});
    const std::lock_guard lock(mutex_);
    changePwdMsgHandlers_[std::move(name)] = std::move(handler);
}

int FakeLoginBackend::Init(const char* relativeConfigDir, const char* sdkVersion)
{
    log_.Add("Init", {Argument(relativeConfigDir), Argument(sdkVersion)});
    return 1;
}

bool FakeLoginBackend::InitSdk(const char* relativeConfigDir)
{
    log_.Add("InitSdk", {Argument(relativeConfigDir)});
    return true;
}

void FakeLoginBackend::SetSdkVersion(const char* version)
{
    log_.Add("SetSdkVersion", {Argument(version)});
}

int FakeLoginBackend::RegisterLoginMsgCallback()
{
    log_.Add("RegisterLoginMsgCallback");
    return 0;
}

int FakeLoginBackend::RegisterPinDataCallback()
{
    log_.Add("RegisterPinDataCallback");
    return 0;
}

int FakeLoginBackend::RegisterChangePwdMsgCallback()
{
    log_.Add("RegisterChangePwdMsgCallback");
    return 0;
}

int FakeLoginBackend::GetL2ExpireDate(char* out)
{
    log_.Add("GetL2ExpireDate");
    const std::lock_guard lock(mutex_);
    // The caller's buffer must hold kL2ExpireDateSize bytes. A longer date is cut to leave room
    // for the terminator; "20300101" fills out[0] to out[7] and ends at out[8] if the size allows
    // it. With no date set the result is an empty text.
    const std::size_t length = std::min(l2ExpireDate_.size(), kL2ExpireDateSize - 1);
    std::memcpy(out, l2ExpireDate_.data(), length);
    out[length] = '\0';
    return 0;
}

int FakeLoginBackend::ChangePassword(const char* user, const char* oldPassword, const char* newPassword)
{
    log_.Add("ChangePassword", {Argument(user), Argument(oldPassword), Argument(newPassword)});
    return 0;
}

void FakeLoginBackend::RefreshPin()
{
    log_.Add("RefreshPin");
}

int FakeLoginBackend::Login(const char* user, const char* password, const char* pin)
{
    log_.Add("Login", {Argument(user), Argument(password), Argument(pin)});
    // Says only that the request was taken; the outcome reaches the pages when the test calls
    // FireLoginMsg.
    return 0;
}

void FakeLoginBackend::Logout()
{
    log_.Add("Logout");
}

void FakeLoginBackend::Close()
{
    log_.Add("Close");
    const std::lock_guard lock(mutex_);
    // Events fired from now on reach nobody until a handler is registered again, but one that has
    // already copied its handlers still calls them. The log and the expiry date are kept.
    loginMsgHandlers_.clear();
    pinDataHandlers_.clear();
    changePwdMsgHandlers_.clear();
}

}  // namespace norvane::tessel::test
