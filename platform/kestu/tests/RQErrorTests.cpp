/*
 * Checks how RQError goes into and out of BSON, and the text forms of BSON documents. The first
 * test feeds several documents to one object, so its expectations also depend on what the earlier
 * documents left behind. The table test builds a document for each listed code, compares its text
 * after conversion to UTF-8 and reads the document back into an RQError.
 */
#include <kestu/BsonText.h>
#include <kestu/Charset.h>
#include <kestu/RQError.h>

#include <gtest/gtest.h>

namespace {

using kestu::RQError;

std::string utf8Text(const bson::BSONObj& document) {
    std::string text = bson::stringValue(document.getField("error"));
    // Converts in place, because the expected texts are UTF-8 literals.
    EXPECT_EQ(kestu::safeGbk2Utf8(text), 0);
    return text;
}

TEST(RQError, DefaultAndCodeZeroAreSuccess) {
    EXPECT_TRUE(RQError().isSuccess());
    EXPECT_EQ(RQError().errorMsg(), "");

    RQError error;
    error.bsonValueFromObj(BSON("code" << 0));
    EXPECT_TRUE(error.isSuccess());
    error.bsonValueFromObj(BSON("code" << 200000 << "error" << "x"));
    EXPECT_FALSE(error.isSuccess());
    EXPECT_EQ(error.code(), 200000);
    EXPECT_EQ(error.errorMsg(), "x");
    error.bsonValueFromObj(BSON("code" << 12.0));
    EXPECT_EQ(error.code(), 12) << "a double code counts";
    EXPECT_EQ(error.errorMsg(), "x") << "what the document lacks stays";
    error.bsonValueFromObj(BSON("code" << "3" << "error" << 5));
    EXPECT_EQ(error.code(), 12) << "fields of another type are not read";
    EXPECT_EQ(error.errorMsg(), "x");
}

TEST(RQError, LocalErrorDocumentsCarryGbkTexts) {
    struct Case {
        int code;
        const char* text;
    };
    // 7 has no text of its own and falls to the general one.
    const Case cases[] = {
        {RQError::NotConnected, "未连接到服务器"}, {RQError::RequestTimedOut, "请求超时"},
        {RQError::ConnectionClosed, "连接已断开"},  {RQError::ConnectFailed, "连接服务器失败"},
        {RQError::NoRpcClient, "RPC客户端不存在"}, {7, "未知错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const bson::BSONObj document = RQError::makeErrorBson(c.code);
        // An empty BSON document already takes 5 bytes: a four-byte length and the closing zero.
        EXPECT_GT(document.objsize(), 5);
        EXPECT_EQ(utf8Text(document), c.text);
        RQError error;
        error.bsonValueFromObj(document);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_FALSE(error.isSuccess());
    }
    EXPECT_EQ(RQError::makeErrorBson(200000).firstElementFieldName(), std::string("code"));
}

TEST(BsonText, NullAndTextForms) {
    EXPECT_EQ(kestu::bsonNull().objsize(), 5);
    const bson::BSONObj document = BSON("code" << 1 << "error" << "e");
    EXPECT_EQ(kestu::bsonToString(document), document.toString());

    bson::BSONObj nested;
    // Wraps the document 150 times, past the limit of 100 levels, where a fixed text replaces the
    // whole output.
    for (int level = 0; level < 150; ++level) {
        nested = BSON("a" << nested);
    }
    EXPECT_EQ(kestu::bsonToString(nested), "{ document nested deeper than 100 levels }");
}

}  // namespace
