#pragma once
// The trading system's error document {"code": int32, "error": text in GBK}. Code 0, and an
// error that was never filled, mean success.

#include <bsoncompat/bson.h>

#include <string>

namespace kestu {

class RQError {
public:
    // The codes of errors found on this side of the connection.
    static constexpr int NotConnected = 200000;
    static constexpr int RequestTimedOut = 200001;
    static constexpr int ConnectionClosed = 200002;
    static constexpr int ConnectFailed = 200003;
    static constexpr int NoRpcClient = 200004;

    RQError() = default;
    RQError(int code, std::string text);

    // Takes "code" when it is a number and "error" when it is a string; what is missing stays.
    void bsonValueFromObj(const bson::BSONObj& object);

    bool isSuccess() const { return m_code == 0; }
    int code() const { return m_code; }
    // The error text in GBK.
    const std::string& errorMsg() const { return m_text; }

    bson::BSONObj toBson() const;

    // The document of one of the local codes above with its GBK text; another code gets the text
    // of an unknown error.
    static bson::BSONObj makeErrorBson(int code);

private:
    int m_code = 0;
    std::string m_text;
};

}  // namespace kestu
