#pragma once
// The plain exported functions of DornLoginManager in front of the login SDK. Each fetches the SDK's
// process-wide facade and forwards to it; loginUser and changeUsePwd hash the passwords first. Texts
// are UTF-8 both ways. The functions take standard-library objects, so the library and its callers
// are built with one standard library.

#include "dornloginmodule/ProxyTypes.h"

#include <functional>
#include <string>

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif

extern "C" {

// Sets the SDK up from the configuration folder (up to its first zero character); an empty folder
// reports status 14 "配置文件路径不能为空！".
void init(const std::string& configDir);
// The client version that every login request sends; no effect before init.
void setSDKVersion(const std::string& version);
// Each replaces the earlier callback of its kind.
void registerLoginMsgCb(std::function<void(int, std::string)> callback);
void registerGetPinDataCb(std::function<void(const char*, int)> callback);
void registerChangePwdMsgCb(std::function<void(int, std::string)> callback);
// The level-2 right's expiry date of the last successful login; empty without a session.
std::string getL2ExpireDate();
// Sends the change with both passwords hashed; the outcome reaches the password-change callback.
void changeUsePwd(const std::string& user, const std::string& oldPassword, const std::string& newPassword);
// Asks the server for a new verification picture.
void refreshPin();
// Logs in with the typed password, which goes out hashed; an empty user reports 14 "用户名为空".
// Nothing happens without a session.
void loginUser(const Dorn_SDK::LoginInfo& info);
void logout();
// Tears the session down; until the next init every function but the registrations does nothing.
void clear();
}

#if defined(__clang__)
#pragma clang diagnostic pop
#endif
