#pragma once
// The login status that every report of the SDK carries, and the user data of one login.

#include <string>

namespace Dorn_SDK {

// The status of the login session.
enum EProxyConnectionStatus : int {
    PROXY_DISCONNECTED = 1,
    PROXY_CONNECTING = 2,
    PROXY_CONNECTED = 3,
    PROXY_LOGGING_IN = 4,
    PROXY_AUTH_INIT_COMPLETE = 6,
    PROXY_LOGIN_SUCCESS = 12,
    PROXY_LOGGING_OUT = 13,
    PROXY_LOGIN_ERROR = 14,
    PROXY_LOGIN_FAILED = 15,
    PROXY_AUTH_REFUSED = 16,
    PROXY_RELOGIN_REQUIRED = 17,
    PROXY_LEVEL2_REVOKED = 19,
};

// The user data of one login.
struct LoginInfo {
    std::string user;
    // The SHA-1 hex of the password.
    std::string password;
    // The verification code.
    std::string pin;
    std::string brokerId;
};

}  // namespace Dorn_SDK
