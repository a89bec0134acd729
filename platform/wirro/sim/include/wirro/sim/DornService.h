#pragma once
// The simulated trading-system login service: what it answers to the requests of the login SDK,
// without the network. Requests named "proxy" carry the SDK's envelope and go by its "function"
// ("getIdentifyingCode", "login", "loginoffline", "kickUser", "stationMessage"); the trade
// requests go by their own name ("getUserInfo", "queryGlobalFeaturePermissionInfo",
// "updateDornUserPassword"). Safe to control from any thread while one thread handles requests.
//
// The users file is an ini file:
//     [users]            name = SHA-1 hex of the password
//     [server]           pin_code = a fixed four-digit picture code; require_signature = 1
//     [reply.<name>]     field = value, replacing a field of that user's good-login reply: a
//                        decimal integer is an int32, an empty value removes the field, any other
//                        text is a string ("reguser" is sent in GBK)

#include <wirro/sim/PinPicture.h>
#include <wirro/sim/ServerSession.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace wirro::sim {

// The users file: password hashes, reply overrides and the server settings.
struct DornUsers {
    std::map<std::string, std::string> passwordHashes;
    std::map<std::string, std::map<std::string, std::string>> replyOverrides;
    std::optional<std::string> pinCode;
    bool requireSignature = false;

    // Throws std::runtime_error for a file that cannot be read or a pin_code that is not four digits.
    static DornUsers load(const std::string& path);
};

// What the service is made from.
struct DornServiceSettings {
    DornUsers users;
    // Replaces the file's pin_code.
    std::optional<std::string> pinCode;
    // The PEM public key that verifies "cryptSign"; without one signatures are not checked, and
    // they cannot be required.
    std::string publicKeyPem;
};

// A request as it came, its body byte for byte.
struct LoggedRequest {
    std::string name;
    std::string function;
    std::string body;
};

// What the service does with the next request of a function instead of, or before, its answer.
struct Script {
    enum class Kind { Reply, Error, NoReply, Delay, Fault };
    Kind kind = Kind::Reply;
    bson::BSONObj document;
    std::chrono::milliseconds delay{0};
    // Fault: the usual answer goes out spoiled so.
    ReplyFault fault = ReplyFault::None;
};

// The answers of the simulated login service.
class DornService {
public:
    // The request log keeps the latest requests only, so that a long run stays small.
    static constexpr std::size_t maxLoggedRequests = 10000;

    // Throws std::runtime_error for a public key that cannot be read, a pin code that is not four
    // digits, or signatures required without a public key to verify them.
    explicit DornService(DornServiceSettings settings);
    ~DornService();
    DornService(const DornService&) = delete;
    DornService& operator=(const DornService&) = delete;

    Answer handle(const Request& request);

    // Scripts are used once each, in the order given, per function.
    void script(const std::string& function, Script script);
    std::vector<LoggedRequest> requestLog() const;
    void clearRequestLog();
    // The code of the last picture, or the fixed code; "" before the first picture without one.
    std::string currentPinCode() const;
    std::optional<std::string> passwordHash(const std::string& user) const;
    // Throws std::logic_error when signatures are required of a service without a public key.
    void setRequireSignature(bool require);

private:
    Answer answer(const std::string& name, const std::string& function, const bson::BSONObj& body);
    Answer proxy(const std::string& function, const bson::BSONObj& param);
    bson::BSONObj login(const bson::BSONObj& param);
    bson::BSONObj goodLogin(const std::string& user);
    bson::BSONObj picture();
    bson::BSONObj changePassword(const bson::BSONObj& param);
    bool signatureHolds(const bson::BSONObj& param) const;
    std::string randomHex(std::size_t digits);

    struct PublicKey;

    mutable std::mutex m_mutex;
    DornUsers m_users;
    std::optional<std::string> m_fixedPin;
    std::string m_pinCode;
    std::unique_ptr<PublicKey> m_publicKey;
    std::map<std::string, std::deque<Script>> m_scripts;
    std::vector<LoggedRequest> m_log;
    std::mt19937_64 m_random;
    PinPicture m_picture;
};

}  // namespace wirro::sim
