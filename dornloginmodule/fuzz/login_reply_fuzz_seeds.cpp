// Seeds of login-reply: the reader's byte, a spare byte, then a reply document.

#include <SeedWriter.h>

#include <records/Constants.h>
#include <tallbook/records/Records.h>
#include <tallbook/regist.h>

#include <bsoncompat/bson.h>

namespace {

// The two lead bytes sit where the fuzz target looks for them: data[0] picks the reader, data[1]
// is the spare, and the document starts at data + 2. The braces matter, because
// std::string(reader, spare) would mean that many copies of one character. The document is copied
// by its objsize(), since BSON holds zero bytes at which a C string would end.
std::string seed(char reader, const bson::BSONObj& document, char spare = 0) {
    return std::string{reader, spare} + std::string(document.objdata(), static_cast<std::size_t>(document.objsize()));
}

}  // namespace

int main(int argc, char** argv) {
    rqservice::regist_Structs();
    rqservice::CGetUserInfoResp info;
    info.m_mapPermission = {{"m_nLoginLCClient", 1}};
    bson::BSONObjBuilder picture;
    // Eight bytes are the whole PNG signature, counted without the literal's closing zero.
    picture.appendBinData("content", 8, mongo::BinDataGeneral, "\x89PNG\r\n\x1a\n");
    // The reader numbers have to follow the cases of the target's switch: after a renumbering
    // there, a seed would still run but reach another handler. Each of 0 to 12 has a seed here.
    // For reader 4 the spare byte is an index into the target's push names, so 0 sends kickOut, 1
    // notifyAlluser and 2 pushStopUseLevel2. For readers 7 and 11 a spare of 1 hands the document
    // over as the error instead of the reply.
    return kestu::fuzz::writeSeeds(
        argc, argv,
        {
            {"picture", seed(0, picture.obj())},
            {"picture-string", seed(0, BSON("content" << "x"))},
            {"picture-error", seed(1, BSON("code" << 200000 << "error" << "\xCE\xB4\xC1\xAC"))},
            {"password-success", seed(2, BSON("error" << BSON("code" << 0)))},
            {"password-refused", seed(2, BSON("error" << BSON("code" << 1 << "error" << "\xB4\xED")))},
            {"password-error", seed(3, BSON("code" << 200001 << "error" << "x"))},
            {"push-kick", seed(4, BSON("reason" << "r"), 0)},
            {"push-notify", seed(4, BSON("action" << 3), 1)},
            {"user-info", seed(5, BSON("error" << BSON("code" << 0) << "response" << info.toBsonWithBson()))},
            {"global", seed(6, BSON("pInfo" << BSON("m_nLoginLCClient" << 1)))},
            {"login-granted", seed(7, BSON("result" << 0 << "token" << "t" << "useLevel2" << 1 << "reguser" << "u"
                                                    << "module_auth" << "mdl_auth;mdl_auth_login_lanchuan_client"
                                                    << "pwdlength" << 12 << "type" << 2))},
            {"login-refused", seed(7, BSON("result" << 8))},
            {"login-reason", seed(7, BSON("result" << 110.5 << "reason" << "\xD1\xE9"))},
            {"login-full", seed(7, BSON("result" << 2 << "session" << BSON_ARRAY(BSON("ip" << "1.2.3.4" << "port" << 80))))},
            {"login-error", seed(7, BSON("code" << 200004 << "error" << "x"), 1)},
            {"relogin", seed(8, BSON("result" << 0 << "token" << "t" << "useLevel2" << 2))},
            {"relogin-failed", seed(8, BSON("result" << 5 << "reason" << "r"))},
            {"sessions", seed(9, BSON("session" << BSON_ARRAY(BSON("ip" << "h" << "port" << 1.5 << "datetime" << "d") << 3)))},
            {"push-level2", seed(4, BSON("reason" << "r"), 2)},
            {"push-deleted", seed(4, BSON("action" << 0.0), 1)},
            {"offline", seed(11, BSON("result" << 0))},
            {"offline-error", seed(11, BSON("code" << 1 << "error" << "\xD3\xC3"), 1)},
            {"kick-user", seed(12, BSON("result" << 0))},
            {"level2", seed(10, BSON("token" << "t" << "useLevel2" << 1 << "level2ExpireDate" << "20991231"))},
        });
}
