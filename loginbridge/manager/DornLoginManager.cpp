/*
 * Forwards C-linkage calls to the one DornLoginModule of the process and keeps no state of its
 * own. Only the two functions that take passwords do more: they hash scratch copies, which are
 * wiped on the way out. Callbacks can be registered before init, but a login needs the session
 * that init sets up.
 */
#include "loginbridge/manager/DornLoginManager.h"

#include "loginbridge/detail/PasswordCopy.h"

#include "dornloginmodule/CProxyClient.h"
#include "dornloginmodule/DornLoginModule.h"

using Dorn_SDK::DornLoginModule;
using norvane::tessel::dornlogin::detail::CopyPassword;
using norvane::tessel::dornlogin::detail::ScrubOnExit;

extern "C" {

void init(const std::string& configDir)
{
    DornLoginModule::getIns()->setConfigDir(std::string(configDir.c_str()));
}

void setSDKVersion(const std::string& version)
{
    DornLoginModule::getIns()->setSDKVersion(version);
}

void registerLoginMsgCb(std::function<void(int, std::string)> callback)
{
    DornLoginModule::getIns()->registerLoginMsgCb(std::move(callback));
}

void registerGetPinDataCb(std::function<void(const char*, int)> callback)
{
    DornLoginModule::getIns()->registerGetPinDataCb(std::move(callback));
}

void registerChangePwdMsgCb(std::function<void(int, std::string)> callback)
{
    DornLoginModule::getIns()->registerChangePwdMsgCb(std::move(callback));
}

std::string getL2ExpireDate()
{
    return DornLoginModule::getIns()->getL2ExpireDate();
}

void changeUsePwd(const std::string& user, const std::string& oldPassword, const std::string& newPassword)
{
    DornLoginModule* const sdk = DornLoginModule::getIns();
    std::string oldHash;
    std::string newHash;
    // The guards stand before the copies are filled, so an exception in any later step still wipes
    // both buffers.
    const ScrubOnExit scrubOld(oldHash);
    const ScrubOnExit scrubNew(newHash);
    CopyPassword(oldHash, oldPassword);
    CopyPassword(newHash, newPassword);
    // cryptPWD replaces the text in place; the room reserved by CopyPassword keeps the 40-digit
    // hash in the same buffer.
    sdk->cryptPWD(oldHash);
    sdk->cryptPWD(newHash);
    sdk->changeUsePwd(user, oldHash, newHash);
}

void refreshPin()
{
    DornLoginModule::getIns()->refreshPin();
}

void loginUser(const Dorn_SDK::LoginInfo& info)
{
    DornLoginModule* const sdk = DornLoginModule::getIns();
    Dorn_SDK::CProxyClient* const session = sdk->getProxyClient();
    // This check precedes the one for an empty user because that status is reported through the
    // session.
    if (!session) {
        return;
    }
    if (info.user.empty()) {
        session->setProxyLoginStatus(Dorn_SDK::PROXY_LOGIN_ERROR, "用户名为空");
        return;
    }
    session->setPin(info.pin);
    // A second LoginInfo takes the hash, since info is const and holds the typed password. The pin
    // is not copied, as the session already has it.
    Dorn_SDK::LoginInfo hashed;
    const ScrubOnExit scrub(hashed.password);
    CopyPassword(hashed.password, info.password);
    sdk->cryptPWD(hashed.password);
    hashed.user = info.user;
    hashed.brokerId = info.brokerId;
    session->login(hashed);
}

void logout()
{
    DornLoginModule::getIns()->logout();
}

void clear()
{
    DornLoginModule::getIns()->clear();
}
}
