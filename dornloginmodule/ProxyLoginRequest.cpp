// The login request of the session: the user's data, a description of the machine, the SDK
// version and the signature made with the companion module's key.

#include "dornloginmodule/CProxyClient.h"

#include "dornloginmodule/CServiceClient.h"
#include "dornloginmodule/DornLoginModule.h"
#include "dornloginmodule/detail/ProxyClientText.h"

#include <platform/win32/StringResource.h>

#include <kestu/CCipherBase.h>
#include <kestu/MachineIdentity.h>
#include <kestu/Network.h>

#include <boost/bind/bind.hpp>

#include <memory>
#include <vector>

namespace Dorn_SDK {

namespace {

constexpr char companionModule[] = "rmgzzid_FO";
constexpr int signatureTextId = 105;
constexpr int signatureKeyId = 106;
// Of the string buffer in wide characters, and of the signature in bytes.
constexpr int bufferSize = 2048;

// The (IP, MAC) pair of the interface that the request names: the first physical one, else the
// first virtual one.
std::pair<std::string, std::string> chosenInterface(const std::string& localAddress) {
    const kestu::IpMacMap interfaces = kestu::getLocalIpMacMap(localAddress, std::string(), true);
    // The order of the two names is the preference. A kind with an empty list is passed over like
    // a missing one; if neither has an entry, the pair is two empty strings, and the request still
    // carries its "mac" and "localip" fields.
    for (const char* kind : {"physical", "virtual"}) {
        const auto found = interfaces.find(kind);
        if (found != interfaces.end() && !found->second.empty()) {
            return found->second.front();
        }
    }
    return {};
}

}  // namespace

// Collects the request, signs it, reports the logging-in status and sends it. The user and
// password come from the arguments, but the pin and broker from the stored login data. The relogin
// flag travels with the callback and picks the path in onLogin.
void CProxyClient::doOnceLogin(bool relogin, std::string user, std::string password) {
    CServiceClient* const service = getServiceClient();
    // Without a service client the request is still built: the interface lookup then gets an empty
    // local address and client_id becomes -1.
    const boost::shared_ptr<wirro::RPCClient> client = service ? service->getClient() : nullptr;
    const auto [ip, mac] = chosenInterface(client ? client->localAddress() : std::string());
    // A local copy, so a setPin that runs after this point affects a later request and not this
    // one.
    const LoginInfo info = loginInfo();
    bson::BSONObjBuilder builder;
    builder.append("user", user);
    builder.append("client_id", service ? service->getClientID() : -1);
    builder.append("pass", password);
    // The command number tells requests apart: 0 logs in here, 1 logs out in logoutRequest through
    // the same "login" method, and 3 goes with the offline login.
    builder.append("cmd", 0);
    builder.append("mac", mac);
    builder.append("cpuid", kestu::getCpuId(true));
    builder.append("diskid", kestu::getDiskId());
    builder.append("guid", kestu::getGuid());
    builder.append("cpuidex", kestu::getCpuIdEx());
    builder.append("biosid", kestu::getBiosId(false));
    builder.append("diskname", kestu::getDiskName());
    builder.append("hostname", kestu::getUserName());
    builder.append("diskserialnumber", kestu::getDiskVolumeSerialNumber());
    builder.append("diskinfo", kestu::getDiskInfo());
    builder.append("localip", ip);
    builder.append("identifyingCode", info.pin);
    builder.appendBool("checkPin", !relogin);
    builder.append("brokerIdentify", info.brokerId);
    signSDKLCRequest(builder, companionModule);
    rsaSign(builder);
    // obj() completes the document, so the version, clientid and signature fields have to be
    // appended before it.
    const bson::BSONObj request = builder.obj();
    // Before the hand-over, so that the reply's status, which may come before it returns, is the last.
    report("Dorn_SDK::CProxyClient::doOnceLogin", PROXY_LOGGING_IN, msg::loggingIn);
    requestProxy("login", request,
                 boost::bind(&CProxyClient::onLogin, this, relogin, user, password, boost::placeholders::_1,
                             boost::placeholders::_2));
}

// Shared by the login, logout and offline requests. The clientid joins three machine values with
// four underscores, so A, B and C give "A____B____C".
void CProxyClient::signSDKLCRequest(bson::BSONObjBuilder& builder, std::string) {
    builder.append("version", sdkVersion());
    builder.append("clientid", kestu::getCpuId(true) + "____" + kestu::getBiosId(false) + "____" + kestu::getDiskId());
}

// Signs a text from the companion module's string table with the key stored beside it. If the
// module is not loaded, or the text, key or signature cannot be had, the builder is left unchanged
// and the login goes out without the two fields.
void CProxyClient::rsaSign(bson::BSONObjBuilder& builder) {
    const std::string text = getStringTable(companionModule, signatureTextId);
    const std::string key = getStringTable(companionModule, signatureKeyId);
    if (text.empty() || key.empty()) {
        return;
    }
    const auto cipher = std::make_unique<kestu::CCipherBase>();
    cipher->init(kestu::CCipherBase::s_rsa);
    EVP_PKEY* const rsaKey = cipher->getPriKeyFromString(key.c_str());
    if (!rsaKey) {
        return;
    }
    const std::vector<unsigned char> data(text.begin(), text.end());
    std::vector<unsigned char> signature(bufferSize);
    unsigned int length = static_cast<unsigned int>(signature.size());
    // Filled by getPKEY in the first operand of the condition below. The || chain stops at the
    // first failure, so sign runs only after that call has returned 0.
    EVP_PKEY* evpKey = nullptr;
    // Without a signature that sign made, neither field goes out.
    if (cipher->getPKEY(rsaKey, &evpKey) != 0 ||
        cipher->sign(data.data(), data.size(), signature.data(), length, evpKey) != 0 || length == 0 ||
        length > signature.size()) {
        return;
    }
    builder.append("oriSign", text);
    // Sends the bytes that were produced, not the whole buffer: a 2048-bit RSA key, for example,
    // makes a signature of 256 bytes.
    builder.appendBinData("cryptSign", static_cast<int>(length), mongo::BinDataGeneral, signature.data());
}

// GetModuleHandleW finds a module already loaded in the process and does not load it, so the
// result is empty until the companion module is present. A negative id is refused before the cast,
// which would turn -1 into 4294967295.
std::string CProxyClient::getStringTable(std::string module, int id) {
    const win32::HMODULE loaded = win32::GetModuleHandleW(kestu::sToWString(module).c_str());
    if (!loaded || id < 0) {
        return std::string();
    }
    std::vector<wchar_t> buffer(bufferSize);
    const int length = win32::LoadStringW(loaded, static_cast<unsigned int>(id), buffer.data(), bufferSize);
    // LoadStringW returns the number of characters without the terminator, and 0 when the string
    // does not exist.
    if (length <= 0) {
        return std::string();
    }
    std::string text = kestu::wsToString(std::wstring(buffer.data(), static_cast<std::size_t>(length)));
    // The caller gets GBK bytes, so these are the bytes that rsaSign signs and sends as "oriSign".
    kestu::safeUtf82Gbk(text);
    return text;
}

// Stores the code that the next doOnceLogin sends as "identifyingCode". The mutex is the one that
// guards the other writes to m_loginInfo.
void CProxyClient::setPin(std::string code) {
    const std::lock_guard<std::mutex> lock(m_textMutex);
    m_loginInfo.pin = std::move(code);
}

}  // namespace Dorn_SDK
