/*
 * Carries an error code and its text into and out of a BSON document with the fields code and
 * error. Locally raised errors get a fixed text, converted to GBK before it is stored.
 */
#include "kestu/RQError.h"

#include "kestu/Charset.h"

namespace kestu {

namespace {

std::string localText(int code) {
    switch (code) {
    case RQError::NotConnected:
        return "未连接到服务器";
    case RQError::RequestTimedOut:
        return "请求超时";
    case RQError::ConnectionClosed:
        return "连接已断开";
    case RQError::ConnectFailed:
        return "连接服务器失败";
    case RQError::NoRpcClient:
        return "RPC客户端不存在";
    default:
        return "未知错误";
    }
}

}  // namespace

RQError::RQError(int code, std::string text) : m_code(code), m_text(std::move(text)) {}

void RQError::bsonValueFromObj(const bson::BSONObj& object) {
    const bson::BSONElement code = object.getField("code");
    // A missing or non-numeric field leaves the old code in place; the text below is treated the
    // same way.
    if (code.isNumber()) {
        m_code = bson::numberInt(code);
    }
    const bson::BSONElement text = object.getField("error");
    if (text.type() == mongo::String) {
        m_text = bson::stringValue(text);
    }
}

bson::BSONObj RQError::toBson() const {
    bson::BSONObjBuilder builder;
    builder.append("code", m_code);
    builder.append("error", m_text);
    return builder.obj();
}

bson::BSONObj RQError::makeErrorBson(int code) {
    std::string text = localText(code);
    // The literals are UTF-8, while the document carries GBK.
    safeUtf82Gbk(text);
    return RQError(code, std::move(text)).toBson();
}

}  // namespace kestu
