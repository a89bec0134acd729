// The frames the simulated login server reads and what its service does with any body. The
// first byte's low bits pick the road:
//   0, 1: the bytes through a server session with the login service behind it, as a connection
//         reads them (1: greeted first);
//   2, 3: the bytes read as one request body (through the frame checks) and handed to every
//         function of the service, as a "proxy" envelope's "param" and as a trade request's
//         (3: the picture request too, which draws).

#include <wirro/Frame.h>
#include <wirro/sim/DornService.h>
#include <wirro/sim/ServerSession.h>

#include <bsoncompat/peer.h>

#include <kestu/Digest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using wirro::sim::Answer;
using wirro::sim::DornService;
using wirro::sim::Request;

std::string publicKeyPem() {
    EVP_PKEY* const key = EVP_RSA_gen(1024);
    BIO* const bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char* text = nullptr;
    const long length = BIO_get_mem_data(bio, &text);
    std::string pem(text, static_cast<std::size_t>(length));
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

DornService& service() {
    static DornService* const made = [] {
        wirro::sim::DornServiceSettings settings;
        unsigned char digest[20];
        sha1_checksum(digest, "secret", 6);
        char hex[41];
        hexlify(hex, digest, sizeof digest);
        settings.users.passwordHashes["alice"] = hex;
        settings.users.replyOverrides["alice"]["useLevel2"] = "0";
        settings.publicKeyPem = publicKeyPem();
        return new DornService(std::move(settings));
    }();
    return *made;
}

void check(const Answer& answer) {
    if (answer.kind == Answer::Kind::Result && !answer.document.isValid()) {
        std::abort();
    }
}

void dispatch(const bson::BSONObj& body, bool withPicture) {
    const char* const proxyFunctions[] = {"login", "loginoffline", "kickUser", "stationMessage", "getIdentifyingCode", "x"};
    for (const char* function : proxyFunctions) {
        if (!withPicture && std::string(function) == "getIdentifyingCode") {
            continue;
        }
        const bson::BSONObj envelope =
            BSON("client_id" << 12 << "process_id" << "1" << "user" << "alice" << "function" << function << "param" << body);
        check(service().handle(Request{1, 1, false, "proxy", envelope}));
    }
    check(service().handle(Request{1, 1, false, "proxy", body}));
    for (const char* function : {"getUserInfo", "queryGlobalFeaturePermissionInfo", "updateDornUserPassword"}) {
        const bson::BSONObj trade =
            BSON("func" << "future_trade" << "params" << BSON("function" << function << "param" << body));
        check(service().handle(Request{1, 1, false, function, trade}));
        check(service().handle(Request{1, 1, true, function, body}));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;
    const int road = data[0] & 3;
    if (road < 2) {
        wirro::sim::ServerSession session(
            1, [](const Request& request) { return service().handle(request); }, [] { return std::optional<std::string>(); });
        if (road == 1) {
            wirro::Frame hello;
            hello.kind = wirro::FrameKind::Hello;
            const std::string greeting = wirro::encodeFrame(hello);
            session.receive(greeting.data(), greeting.size());
        }
        session.receive(bytes, length);
    } else if (const std::optional<bson::BSONObj> body = bson::documentFromBytes(bytes, length)) {
        if (bson::nestingDepth(*body, wirro::maxFrameNesting - 2) <= wirro::maxFrameNesting - 2) {
            dispatch(*body, road == 3);
        }
    }
    service().clearRequestLog();
    return 0;
}
