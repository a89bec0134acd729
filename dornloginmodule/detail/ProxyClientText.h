#pragma once
// The texts that the login session's sources share: the status log line and the reports that
// more than one step makes.

#include <kestu/BsonText.h>
#include <kestu/Charset.h>

#include <bsoncompat/bson.h>

#include <string>

namespace Dorn_SDK::msg {

inline constexpr char statusLine[] = "[proxy_login_status] status = %1%, message = %2%";

inline constexpr char connecting[] = "连接中";
inline constexpr char connected[] = "已建立连接";
inline constexpr char disconnected[] = "连接已断开";
inline constexpr char loggingIn[] = "登录中";
inline constexpr char loginFailed[] = "登录失败";
inline constexpr char reloginRequired[] = "登录失败,请重新登录";
inline const std::string serverSwitched = "交易服务器地址已切换到：";

// "登录失败" with the error document's reason, in UTF-8, when it has one.
inline std::string loginFailedBecause(const bson::BSONObj& error) {
    const bson::BSONElement reason = error.getField("error");
    std::string text = reason.type() == mongo::String ? bson::stringValue(reason) : std::string();
    kestu::safeGbk2Utf8(text);
    return text.empty() ? std::string(loginFailed) : std::string(loginFailed) + "：" + text;
}

// The text form of an error document, its GBK texts in UTF-8.
inline std::string ofError(const bson::BSONObj& error) {
    std::string text = kestu::bsonToString(error);
    kestu::safeGbk2Utf8(text);
    return text;
}

}  // namespace Dorn_SDK::msg
