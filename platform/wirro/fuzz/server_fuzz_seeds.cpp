// Seeds of wirro-server: sessions of the SDK's requests, and bodies for every function.

#include <SeedWriter.h>

#include <wirro/Frame.h>

namespace {

using wirro::Frame;
using wirro::FrameKind;

// The length comes from objsize because BSON contains zero bytes, where a C string would stop.
std::string bytesOf(const bson::BSONObj& document) {
    return std::string(document.objdata(), static_cast<std::size_t>(document.objsize()));
}

// The id is fixed at 1, so both requests of the session seed share it.
std::string frame(FrameKind kind, const std::string& name = std::string(), const bson::BSONObj& body = bson::BSONObj()) {
    Frame made;
    made.kind = kind;
    made.id = 1;
    made.name = name;
    made.body = body;
    return wirro::encodeFrame(made);
}

}  // namespace

int main(int argc, char** argv) {
    // Used twice: inside the envelope for the framed session, and bare in login-body, where the
    // harness wraps it itself.
    const bson::BSONObj login = BSON("user" << "alice" << "client_id" << 12 << "pass"
                                            << "e53e230f35ee1f058832fec639bce320e95a6ebf" << "cmd" << 0
                                            << "identifyingCode" << "" << "checkPin" << true << "oriSign" << "text");
    const bson::BSONObj envelope = BSON("client_id" << 12 << "process_id" << "1" << "user" << "" << "function" << "login"
                                                    << "param" << login);
    const bson::BSONObj password = BSON("user" << "alice" << "oldPass" << "e53e230f35ee1f058832fec639bce320e95a6ebf"
                                               << "newPass" << "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    const bson::BSONObj trade = BSON("func" << "future_trade" << "params"
                                            << BSON("function" << "updateDornUserPassword" << "param" << password));
    // The first byte's low two bits pick the road. With 0 the session is not greeted, so the seed
    // opens with its own Hello; with 1 the harness sends one first. With 2 and 3 the rest is one
    // bare BSON document without a frame, and 3 also runs the picture request. The count in
    // std::string(1, '\0') keeps the zero byte, which a plain literal would drop.
    return kestu::fuzz::writeSeeds(
        argc, argv,
        {
            {"session", std::string(1, '\0') + frame(FrameKind::Hello, "dornservice") + frame(FrameKind::Request, "proxy", envelope) +
                            frame(FrameKind::Request, "updateDornUserPassword", trade) + frame(FrameKind::Ping) +
                            frame(FrameKind::Bye)},
            {"greeted-subscription", std::string(1, '\x01') + frame(FrameKind::Subscribe, "getUserInfo", bson::BSONObj())},
            {"login-body", std::string(1, '\x02') + bytesOf(login)},
            {"password-body", std::string(1, '\x02') + bytesOf(password)},
            {"picture-body", std::string(1, '\x03') + bytesOf(BSON("client_id" << 12))},
        });
}
