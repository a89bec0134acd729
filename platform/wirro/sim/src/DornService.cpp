/*
 * Answers the login SDK's requests from tables in memory that are first filled from the users
 * file. handle logs a request, takes at most one queued script for its function and, unless the
 * script is itself the outcome, passes the request to answer, which unpacks either the proxy
 * envelope or that of a trade request. picture sets the code that a later login compares, and
 * changePassword replaces the hash that it checks. After construction m_mutex guards the users,
 * code, scripts, log and random generator. It is not recursive: methods that lock it must be
 * called without it, while signatureHolds and randomHex rely on their caller holding it.
 */
#include "wirro/sim/DornService.h"

#include <wirro/detail/Log.h>

#include <records/Constants.h>
#include <tallbook/records/Records.h>
#include <tallbook/regist.h>

#include <kestu/Charset.h>
#include <kestu/Configuration.h>
#include <kestu/Strings.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <stdexcept>

namespace wirro::sim {

namespace {

void logService(const std::string& text) {
    detail::logLine("dornsim", log4cxx::Level::getInfo(), text);
}

// Converts a copy, as safeUtf82Gbk works in place. Texts are UTF-8 in this source and GBK in the
// replies.
std::string gbk(const std::string& utf8) {
    std::string text = utf8;
    kestu::safeUtf82Gbk(text);
    return text;
}

// "0042" passes; "42" and "12a4" do not. The size is tested first, so an empty code fails too.
bool isPinCode(const std::string& code) {
    return code.size() == 4 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A missing field and one of another type both read as "", so callers need no separate check for a
// malformed request.
std::string stringField(const bson::BSONObj& document, const char* key) {
    const bson::BSONElement element = document.getField(key);
    return element.type() == mongo::String ? bson::stringValue(element) : std::string();
}

// Gives the empty document for a missing field or another type; reading a field of that then ends
// in "" as well.
bson::BSONObj objectField(const bson::BSONObj& document, const char* key) {
    const bson::BSONElement element = document.getField(key);
    return element.type() == mongo::Object ? element.embeddedObject() : bson::BSONObj();
}

// Used in two places: as the whole document of an error answer, and nested under "error" in the
// result of changePassword.
bson::BSONObj errorDocument(int code, const std::string& utf8Text) {
    return BSON("code" << code << "error" << gbk(utf8Text));
}

bson::BSONObj success() {
    return BSON("error" << BSON("code" << 0));
}

// The whole value must parse as an int to be sent as a number: "30" becomes the int32 30, while
// "30d", "+30" and "3000000000" (out of range) stay strings. That is why the end pointer is
// compared as well as the error code.
void appendOverride(bson::BSONObjBuilder& builder, const std::string& key, const std::string& value) {
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error == std::errc() && end == value.data() + value.size()) {
        builder.append(key, number);
    } else {
        builder.append(key, key == "reguser" ? gbk(value) : value);
    }
}

// Signatures that are required but cannot be verified would let any signature through.
constexpr const char* noKeyToVerify = "require_signature = 1 needs a public key to verify the signatures with (--public-key)";

}  // namespace

DornUsers DornUsers::load(const std::string& path) {
    kestu::Configuration file(path);
    std::error_code error;
    // The error_code overload keeps a bad path from throwing a filesystem exception, so it ends in
    // the runtime_error below like a failed load.
    if (!std::filesystem::is_regular_file(path, error) || !file.load()) {
        throw std::runtime_error("cannot read the users file \"" + path + "\"");
    }
    DornUsers users;
    for (const std::string& name : file.keys("users")) {
        // Hashes are kept in lower case because login and changePassword lower the hash they
        // receive before comparing; a hash stored in capitals would never match.
        users.passwordHashes[name] = kestu::toLower(kestu::trimWhiteSpaces(file.read("users", name)));
    }
    const std::string prefix = "reply.";
    for (const std::string& section : file.sections()) {
        // rfind from position 0 tests for the prefix alone: "reply.alice" gives the user "alice".
        // The user need not be listed in [users].
        if (section.rfind(prefix, 0) == 0) {
            std::map<std::string, std::string>& fields = users.replyOverrides[section.substr(prefix.size())];
            for (const std::string& key : file.keys(section)) {
                // An empty value is stored, not skipped, since goodLogin reads it as an order to
                // leave the field out.
                fields[key] = kestu::trimWhiteSpaces(file.read(section, key));
            }
        }
    }
    const std::string pin = kestu::trimWhiteSpaces(file.read("server", "pin_code"));
    if (!pin.empty()) {
        if (!isPinCode(pin)) {
            throw std::runtime_error("the pin_code of \"" + path + "\" is not four digits");
        }
        users.pinCode = pin;
    }
    users.requireSignature = file.readInt("server", "require_signature", 0) == 1;
    return users;
}

// Defined here so that the header needs no OpenSSL. The destructor also runs when the key could
// not be read, which is fine as EVP_PKEY_free accepts null.
struct DornService::PublicKey {
    EVP_PKEY* key = nullptr;
    ~PublicKey() { EVP_PKEY_free(key); }
};

// The initializers depend on the member order in the header: m_users comes before m_fixedPin,
// which falls back to its pinCode, and m_random before m_picture, which is seeded from it.
DornService::DornService(DornServiceSettings settings)
    : m_users(std::move(settings.users)),
      m_fixedPin(settings.pinCode ? settings.pinCode : m_users.pinCode),
      m_random(std::random_device()()),
      m_picture(static_cast<unsigned int>(m_random())) {
    // Checks the code again after load, because it may have come from the settings instead of the
    // file.
    if (m_fixedPin && !isPinCode(*m_fixedPin)) {
        throw std::runtime_error("the picture code \"" + *m_fixedPin + "\" is not four digits");
    }
    // Without a fixed code this is "", and login skips the picture check until picture has set a
    // code.
    m_pinCode = m_fixedPin.value_or(std::string());
    if (!settings.publicKeyPem.empty()) {
        m_publicKey = std::make_unique<PublicKey>();
        // The BIO reads the settings' string in place, without a copy, so it is freed here while
        // that string still exists.
        BIO* const source = BIO_new_mem_buf(settings.publicKeyPem.data(), static_cast<int>(settings.publicKeyPem.size()));
        m_publicKey->key = source ? PEM_read_bio_PUBKEY(source, nullptr, nullptr, nullptr) : nullptr;
        BIO_free(source);
        if (!m_publicKey->key) {
            throw std::runtime_error("the public key is no PEM public key");
        }
    }
    if (m_users.requireSignature && !m_publicKey) {
        throw std::runtime_error(noKeyToVerify);
    }
    rqservice::regist_Structs();
    rqservice::regist_ClientTraderCommon();
}

// Must stand after the definition of PublicKey, which the unique_ptr needs complete in order to
// delete it.
DornService::~DornService() = default;

Answer DornService::handle(const Request& request) {
    // Proxy requests all share one name, so their log entries and scripts go by the "function"
    // inside the body; other requests go by their own name.
    const bool proxyRequest = request.name == rqservice::RQSERVICE_CMD_PROXY_MANAGER;
    const std::string function = proxyRequest ? stringField(request.body, "function") : request.name;
    std::optional<Script> script;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // At the limit the oldest entry makes room, so the log holds the latest maxLoggedRequests
        // in order of arrival.
        if (m_log.size() == maxLoggedRequests) {
            m_log.erase(m_log.begin());
        }
        m_log.push_back({request.name, function,
                         std::string(request.body.objdata(), static_cast<std::size_t>(request.body.objsize()))});
        const auto queue = m_scripts.find(function);
        if (queue != m_scripts.end() && !queue->second.empty()) {
            // The script is taken out under the lock, so it serves one request even if another
            // thread is adding scripts. The lock ends with this block because answer leads to
            // methods that lock m_mutex themselves.
            script = std::move(queue->second.front());
            queue->second.pop_front();
        }
    }
    if (script) {
        // Reply, Error and NoReply return without calling answer, so the request has no effect: a
        // scripted "getIdentifyingCode" leaves the current code as it was. Delay and Fault go on
        // to the usual answer, effects included, and change only how it is sent.
        switch (script->kind) {
        case Script::Kind::Reply:
            return {Answer::Kind::Result, script->document, script->delay};
        case Script::Kind::Error:
            return {Answer::Kind::Error, script->document, script->delay};
        case Script::Kind::NoReply:
            return Answer::none();
        case Script::Kind::Delay:
        case Script::Kind::Fault:
            break;
        }
    }
    Answer reply = answer(request.name, function, request.body);
    if (script) {
        reply.delay = script->delay;
        reply.fault = script->fault;
    }
    return reply;
}

// A trade request must have the form {"func": RQSERVICE_CMD_FUTURE_TRADE, "params": {"function":
// name, "param": {...}}}, with the inner function equal to the request's name. This is checked
// before the name is looked up, so an unknown name in a bad envelope gets 13, not -1.
Answer DornService::answer(const std::string& name, const std::string& function, const bson::BSONObj& body) {
    if (name == rqservice::RQSERVICE_CMD_PROXY_MANAGER) {
        return proxy(function, objectField(body, "param"));
    }
    const bson::BSONObj params = objectField(body, "params");
    if (stringField(body, "func") != rqservice::RQSERVICE_CMD_FUTURE_TRADE || stringField(params, "function") != name) {
        return Answer::error(errorDocument(13, "请求格式错误"));
    }
    if (name == "getUserInfo") {
        rqservice::CGetUserInfoResp info;
        info.m_mapPermission = {{"m_nLoginLCClient", 1}};
        return Answer::result(BSON("error" << BSON("code" << 0) << "response" << info.toBsonWithBson()));
    }
    if (name == "queryGlobalFeaturePermissionInfo") {
        rqservice::CGlobalFeaturePermissionInfo permissions;
        permissions.m_nLoginLCClient = 1;
        bson::BSONObjBuilder info;
        permissions.appendElementsWithNoTypeIdWithBson(info);
        return Answer::result(BSON("error" << BSON("code" << 0) << "pInfo" << info.obj()));
    }
    if (name == "updateDornUserPassword") {
        return Answer::result(changePassword(objectField(params, "param")));
    }
    return Answer::error(errorDocument(-1, "未知的请求"));
}

Answer DornService::proxy(const std::string& function, const bson::BSONObj& param) {
    if (function == "getIdentifyingCode") {
        return Answer::result(picture());
    }
    if (function == "login") {
        const bson::BSONElement command = param.getField("cmd");
        // A "cmd" of int32 1 succeeds at once, with no check of user or password. Other values go
        // to login, which takes int32 0 and answers 13 to the rest, the number 0 in another type
        // included.
        if (command.type() == mongo::NumberInt && command._numberInt() == 1) {
            return Answer::result(BSON("result" << 0));
        }
        return Answer::result(login(param));
    }
    if (function == "loginoffline") {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_users.passwordHashes.count(stringField(param, "user"))) {
            return Answer::error(errorDocument(1, "用户不存在"));
        }
        return Answer::result(BSON("result" << 0));
    }
    if (function == "kickUser") {
        return Answer::result(BSON("result" << 0));
    }
    if (function == "stationMessage") {
        return Answer::result(BSON("messages" << bson::BSONArrayBuilder().arr()));
    }
    return Answer::error(errorDocument(-1, "未知的功能"));
}

// Refusals are also sent as results, with the reason in "result", not as error answers.
bson::BSONObj DornService::login(const bson::BSONObj& param) {
    const bson::BSONElement command = param.getField("cmd");
    if (command.type() != mongo::NumberInt || command._numberInt() != 0) {
        return BSON("result" << 13);
    }
    const std::string user = stringField(param, "user");
    int result = 0;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto hash = m_users.passwordHashes.find(user);
        const bson::BSONElement checkPin = param.getField("checkPin");
        // The order decides which code a request with several faults gets: a wrong picture code
        // together with a wrong password gives 110, not 8. The picture code counts only if the
        // client sent "checkPin" as true and a code exists.
        if (hash == m_users.passwordHashes.end()) {
            result = 1;
        } else if (!signatureHolds(param)) {
            result = 13;
        } else if (checkPin.type() == mongo::Bool && checkPin.boolean() && !m_pinCode.empty() &&
                   stringField(param, "identifyingCode") != m_pinCode) {
            result = 110;
        } else if (kestu::toLower(stringField(param, "pass")) != hash->second) {
            result = 8;
        }
    }
    logService("login: result " + std::to_string(result));
    // goodLogin locks m_mutex itself, so it is called after the block above has released it.
    return result == 0 ? goodLogin(user) : BSON("result" << result);
}

bson::BSONObj DornService::goodLogin(const std::string& user) {
    // The overrides are copied so that the reply can be built without the lock, and so that used
    // entries can be erased from the copy.
    std::map<std::string, std::string> overrides;
    std::string token;
    std::string sessionTag;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_users.replyOverrides.find(user);
        if (found != m_users.replyOverrides.end()) {
            overrides = found->second;
        }
        token = randomHex(32);
        sessionTag = randomHex(16);
    }
    bson::BSONObjBuilder defaults;
    defaults.append("result", 0);
    defaults.append("reguser", gbk(user));
    defaults.append("token", token);
    defaults.append("useLevel2", 1);
    defaults.append("level2ExpireDate", "20991231");
    defaults.append("module_auth", "mdl_auth,mdl_auth_login_lanchuan_client");
    defaults.append("maxdisconnecttime", 86400);
    defaults.append("user_type", 1);
    defaults.append("pwdlength", 8);
    defaults.append("effectiveDay", 30);
    defaults.append("sessionTag", sessionTag);
    const bson::BSONObj standard = defaults.obj();
    bson::BSONObjBuilder reply;
    // Defaults keep their order while overrides are worked in. With pwdlength = 12, an empty token
    // and extra = x, the reply carries pwdlength 12 in the place of 8, has no token, and gets
    // "extra" at its end from the loop below.
    for (bson::BSONObjIterator fields(standard); fields.more();) {
        const bson::BSONElement field = fields.next();
        const auto replaced = overrides.find(field.fieldName());
        if (replaced == overrides.end()) {
            reply.append(field);
        } else if (!replaced->second.empty()) {
            appendOverride(reply, replaced->first, replaced->second);
        }
        // Used overrides are erased, or the loop below would append the same field a second time.
        if (replaced != overrides.end()) {
            overrides.erase(replaced);
        }
    }
    for (const auto& [key, value] : overrides) {
        if (!value.empty()) {
            appendOverride(reply, key, value);
        }
    }
    return reply.obj();
}

bson::BSONObj DornService::picture() {
    std::string code;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_fixedPin) {
            code = *m_fixedPin;
        } else {
            code = std::to_string(std::uniform_int_distribution<int>(0, 9999)(m_random));
            // Pads to four digits: 7 becomes "0007", which isPinCode and the four cells of the
            // picture call for.
            code.insert(0, 4 - code.size(), '0');
        }
        // One code serves the whole service, so a new picture replaces the code for every
        // connection.
        m_pinCode = code;
    }
    // Drawn outside the lock, which does not guard m_picture: it belongs to the thread that
    // handles requests. If drawing yields no bytes, "content" is empty but the new code still
    // holds.
    const std::string png = m_picture.draw(code);
    bson::BSONObjBuilder reply;
    reply.appendBinData("content", static_cast<int>(png.size()), mongo::BinDataGeneral, png.data());
    return reply.obj();
}

// The outcome is in the "error" document of a result, code 0 meaning success. A change lives in
// memory and is not written to the users file.
bson::BSONObj DornService::changePassword(const bson::BSONObj& param) {
    const std::string user = stringField(param, "user");
    const std::string oldPass = kestu::toLower(stringField(param, "oldPass"));
    const std::string newPass = kestu::toLower(stringField(param, "newPass"));
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto hash = m_users.passwordHashes.find(user);
    // An unknown user and a wrong old password get the same answer.
    if (hash == m_users.passwordHashes.end() || hash->second != oldPass) {
        return BSON("error" << errorDocument(1, "原密码错误"));
    }
    // A SHA-1 hash in hex has 40 digits; capitals were lowered above, so they are accepted.
    if (newPass.size() != 40 || newPass.find_first_not_of("0123456789abcdef") != std::string::npos) {
        return BSON("error" << errorDocument(2, "新密码格式错误"));
    }
    hash->second = newPass;
    return success();
}

// Call with m_mutex held, as setRequireSignature may change the requirement from another thread.
bool DornService::signatureHolds(const bson::BSONObj& param) const {
    const bson::BSONElement signature = param.getField("cryptSign");
    const bson::BSONElement text = param.getField("oriSign");
    // With neither field present the requirement decides. With just one present, the type check
    // below fails, as a missing field has neither type.
    if (signature.eoo() && text.eoo()) {
        return !m_users.requireSignature;
    }
    if (signature.type() != mongo::BinData || text.type() != mongo::String) {
        return false;
    }
    if (!m_publicKey) {
        return true;
    }
    int length = 0;
    const char* bytes = signature.binData(length);
    const std::string signedText = bson::stringValue(text);
    EVP_MD_CTX* const context = EVP_MD_CTX_new();
    // Verifies a SHA-256 signature over the bytes of "oriSign". EVP_DigestVerify returns 0 for a
    // mismatch and may return a negative value for other failures, so the result is compared with
    // 1 and not taken as a truth value.
    const bool holds = context && EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, m_publicKey->key) == 1 &&
                       EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(bytes), static_cast<std::size_t>(length),
                                        reinterpret_cast<const unsigned char*>(signedText.data()), signedText.size()) == 1;
    EVP_MD_CTX_free(context);
    return holds;
}

// Call with m_mutex held: m_random is shared with picture.
std::string DornService::randomHex(std::size_t digits) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    std::uniform_int_distribution<int> digit(0, 15);
    for (std::size_t index = 0; index < digits; ++index) {
        text.push_back(hex[digit(m_random)]);
    }
    return text;
}

void DornService::script(const std::string& function, Script script) {
    // The script outlives this call in the queue, so it takes its own copy of the document's
    // bytes.
    script.document = script.document.getOwned();
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_scripts[function].push_back(std::move(script));
}

// Returns a copy, which later requests do not change.
std::vector<LoggedRequest> DornService::requestLog() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

void DornService::clearRequestLog() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_log.clear();
}

std::string DornService::currentPinCode() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_pinCode;
}

std::optional<std::string> DornService::passwordHash(const std::string& user) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_users.passwordHashes.find(user);
    if (found == m_users.passwordHashes.end()) {
        return std::nullopt;
    }
    return found->second;
}

void DornService::setRequireSignature(bool require) {
    // m_publicKey is set in the constructor alone, so it can be read before the lock is taken.
    if (require && !m_publicKey) {
        throw std::logic_error(noKeyToVerify);
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_users.requireSignature = require;
}

}  // namespace wirro::sim
