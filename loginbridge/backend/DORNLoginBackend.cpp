/*
 * Passes login calls down to the SDK's global functions and carries the SDK's events back up to
 * named handlers. An event enters through a lambda installed by one of the Register...Callback
 * methods, which locks a weak reference and calls the matching On... method; that one copies the
 * handlers and runs the copies. One shared mutex guards all five handler maps: registration and
 * Close take it exclusively, fan-outs share it just while copying. Init is the usual start, and
 * Close ends the session and forgets the handlers, so they must be registered again for later
 * events.
 */
#include "loginbridge/backend/DORNLoginBackend.h"

#include "loginbridge/backend/Utf8ToAnsi.h"
#include "loginbridge/detail/PasswordCopy.h"
#include "loginbridge/manager/DornLoginManager.h"
#include "tesselcore/runtime/LogRecord.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace norvane::tessel::dornlogin {

namespace {

// What Init waits after installing the callbacks.
constexpr std::chrono::milliseconds kInitSettle{100};

// Null arguments become empty text here, because building a std::string from a null pointer is
// undefined.
const char* OrEmpty(const char* text)
{
    return text ? text : "";
}

template <typename Handler>
void Register(std::shared_mutex& lock, std::map<std::wstring, Handler>& handlers, std::wstring name, Handler handler)
{
    // An empty function is ignored before the lock is taken, so it neither removes nor replaces
    // what the name already holds. Calling an empty std::function in a fan-out would throw.
    if (!handler) {
        return;
    }
    const std::unique_lock<std::shared_mutex> exclusive(lock);
    handlers.insert_or_assign(std::move(name), std::move(handler));
}

// The handlers in name order, copied so that they run without the lock.
template <typename Handler>
std::vector<Handler> CopyHandlers(std::shared_mutex& lock, const std::map<std::wstring, Handler>& handlers)
{
    // A shared lock lets fan-outs on different threads copy at the same time and keeps out only
    // registration, Close and destruction.
    const std::shared_lock<std::shared_mutex> shared(lock);
    std::vector<Handler> copies;
    copies.reserve(handlers.size());
    for (const auto& entry : handlers) {
        copies.push_back(entry.second);
    }
    return copies;
}

// The process's current directory; empty when it cannot be read (it was removed, for one).
std::string CurrentDirectory()
{
    // The buffer doubles while getcwd reports ERANGE: 256, 512, 1024 bytes and so on. Another
    // error ends the loop, since more room would not help.
    std::vector<char> buffer(256);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE) {
            return std::string();
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace

DORNLoginBackend::DORNLoginBackend(std::wstring name) : name_(std::move(name)) {}

DORNLoginBackend::~DORNLoginBackend()
{
    const std::unique_lock<std::shared_mutex> exclusive(handlerLock_);
    loginMsgHandlers_.clear();
    pinDataHandlers_.clear();
    changePwdMsgHandlers_.clear();
}

// The same text whatever name the constructor was given; the factory compares the requested uri
// with this text too.
std::wstring DORNLoginBackend::GetUri()
{
    return L"backend.login.dorn";
}

void DORNLoginBackend::SetExtraEventHandler1(std::wstring name, ExtraEventHandler handler)
{
    Register(handlerLock_, extraHandlers1_, std::move(name), std::move(handler));
}

void DORNLoginBackend::SetExtraEventHandler2(std::wstring name, ExtraEventHandler handler)
{
    Register(handlerLock_, extraHandlers2_, std::move(name), std::move(handler));
}

void DORNLoginBackend::SetLoginMsgEventHandler(std::wstring name, LoginMsgHandler handler)
{
    Register(handlerLock_, loginMsgHandlers_, std::move(name), std::move(handler));
}

void DORNLoginBackend::SetPinDataEventHandler(std::wstring name, PinDataHandler handler)
{
    Register(handlerLock_, pinDataHandlers_, std::move(name), std::move(handler));
}

void DORNLoginBackend::SetChangePwdMsgEventHandler(std::wstring name, ChangePwdMsgHandler handler)
{
    Register(handlerLock_, changePwdMsgHandlers_, std::move(name), std::move(handler));
}

// A failed InitSdk does not stop the rest: the version is still set and the callbacks are
// installed, and the failure shows only in the result, 1 for started and 0 for not. The call
// blocks for at least the settling time.
int DORNLoginBackend::Init(const char* relativeConfigDir, const char* sdkVersion)
{
    const bool started = InitSdk(relativeConfigDir);
    SetSdkVersion(sdkVersion);
    RegisterLoginMsgCallback();
    RegisterPinDataCallback();
    RegisterChangePwdMsgCallback();
    std::this_thread::sleep_for(kInitSettle);
    return started ? 1 : 0;
}

bool DORNLoginBackend::InitSdk(const char* relativeConfigDir)
{
    // Linux paths are UTF-8 already, so the folder goes to the SDK as it is.
    const std::string current = CurrentDirectory();
    // Without a current directory there is no absolute folder to build, so the SDK's init is not
    // called at all.
    if (current.empty()) {
        return false;
    }
    ::init(current + OrEmpty(relativeConfigDir));
    return true;
}

void DORNLoginBackend::SetSdkVersion(const char* version)
{
    ::setSDKVersion(OrEmpty(version));
}

// The backend must already be owned by a shared pointer here; otherwise weak_from_this gives an
// empty reference and each status is dropped. For the same reason this cannot be called from the
// constructor.
int DORNLoginBackend::RegisterLoginMsgCallback()
{
    ::registerLoginMsgCb([self = weak_from_this()](int status, std::string text) {
        // The locked pointer keeps the backend alive until the fan-out returns, even if the last
        // other owner lets go meanwhile.
        if (const std::shared_ptr<DORNLoginBackend> backend = self.lock()) {
            backend->OnLoginMsg(status, std::move(text));
        }
    });
    return 0;
}

int DORNLoginBackend::RegisterPinDataCallback()
{
    ::registerGetPinDataCb([self = weak_from_this()](const char* data, int length) {
        if (const std::shared_ptr<DORNLoginBackend> backend = self.lock()) {
            backend->OnPinData(data, length);
        }
    });
    return 0;
}

int DORNLoginBackend::RegisterChangePwdMsgCallback()
{
    ::registerChangePwdMsgCb([self = weak_from_this()](int result, std::string text) {
        if (const std::shared_ptr<DORNLoginBackend> backend = self.lock()) {
            backend->OnChangePwdMsg(result, std::move(text));
        }
    });
    return 0;
}

// The buffer behind out must hold kL2ExpireDateSize bytes. A null out still asks the SDK and logs
// the date. The result is 0 in either case.
int DORNLoginBackend::GetL2ExpireDate(char* out)
{
    const std::string text = ::getL2ExpireDate();
    TESSEL_LOG(Info) << L"sdk charExpireDate:" << Utility::ConvertString(text);
    if (out) {
        // Copies up to the first zero byte and leaves one byte for the terminator, so a longer
        // date is cut rather than written past the buffer.
        const std::size_t length = std::min(std::strlen(text.c_str()), kL2ExpireDateSize - 1);
        std::memcpy(out, text.data(), length);
        out[length] = '\0';
    }
    return 0;
}

int DORNLoginBackend::ChangePassword(const char* user, const char* oldPassword, const char* newPassword)
{
    const std::string userCopy(OrEmpty(user));
    std::string oldCopy;
    std::string newCopy;
    // The guards are declared after the strings and so are destroyed before them, while the
    // strings still exist. Being in place before the passwords are copied, they also act when a
    // later step throws.
    const detail::ScrubOnExit scrubOld(oldCopy);
    const detail::ScrubOnExit scrubNew(newCopy);
    detail::CopyPassword(oldCopy, OrEmpty(oldPassword));
    detail::CopyPassword(newCopy, OrEmpty(newPassword));
    ::changeUsePwd(userCopy, oldCopy, newCopy);
    return 0;
}

void DORNLoginBackend::RefreshPin()
{
    ::refreshPin();
}

int DORNLoginBackend::Login(const char* user, const char* password, const char* pin)
{
    Dorn_SDK::LoginInfo info;
    // Declared after info, so it runs before info is destroyed, and also when loginUser throws.
    const detail::ScrubOnExit scrub(info.password);
    info.user = OrEmpty(user);
    detail::CopyPassword(info.password, OrEmpty(password));
    info.pin = OrEmpty(pin);
    ::loginUser(info);
    return 0;
}

void DORNLoginBackend::Logout()
{
    ::logout();
}

// The SDK calls come before the lock: a callback raised from inside them on this thread needs the
// shared lock and would deadlock if the exclusive one were held. Such an event still finds its
// handlers registered.
void DORNLoginBackend::Close()
{
    ::logout();
    ::clear();
    const std::unique_lock<std::shared_mutex> exclusive(handlerLock_);
    extraHandlers1_.clear();
    extraHandlers2_.clear();
    loginMsgHandlers_.clear();
    pinDataHandlers_.clear();
    changePwdMsgHandlers_.clear();
}

void DORNLoginBackend::OnLoginMsg(int status, std::string text)
{
    for (const LoginMsgHandler& handler : CopyHandlers(handlerLock_, loginMsgHandlers_)) {
        // The conversion reads a C string, so a text with a zero byte inside ends there.
        handler(status, Utf8ToAnsi(text.c_str()));
    }
}

void DORNLoginBackend::OnPinData(const char* data, int length)
{
    // Clamping keeps the copy inside the buffer: 1500 becomes 1024 and -5 becomes 0. Null data
    // counts as length 0 whatever length says, yet the handlers are still called, with zeros.
    const int copied = data ? std::clamp(length, 0, kPinDataSize) : 0;
    for (const PinDataHandler& handler : CopyHandlers(handlerLock_, pinDataHandlers_)) {
        std::array<char, kPinDataSize> buffer{};
        if (copied > 0) {
            std::memcpy(buffer.data(), data, static_cast<std::size_t>(copied));
        }
        handler(buffer.data(), copied);
    }
}

void DORNLoginBackend::OnChangePwdMsg(int result, std::string text)
{
    for (const ChangePwdMsgHandler& handler : CopyHandlers(handlerLock_, changePwdMsgHandlers_)) {
        handler(result, Utf8ToAnsi(text.c_str()));
    }
}

std::shared_ptr<DORNLoginBackend> GetDORNLoginBackend()
{
    // A local static is initialised once even when several threads make the first call together,
    // and it keeps its reference until the program ends.
    static const std::shared_ptr<DORNLoginBackend> instance = std::make_shared<DORNLoginBackend>(L"backend.login.dorn");
    return instance;
}

}  // namespace norvane::tessel::dornlogin
