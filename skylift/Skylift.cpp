/*
 * Turns method calls into SOAP requests to one endpoint. The text operations go through
 * returnText(), which makes a proxy for the one call and gives back the text, or nothing when the
 * call fails; its callers map failures and exceptions to a fallback text, a code or an untouched
 * out. Package downloads go through ChunkedDownload or, for FTP, CFTPManager. The converted-bond
 * calls need an order: getConvertedBondDataSize() records the size that getConvertedBondInfo()
 * checks its text against. The C functions forward to one process-wide client, which connectInit()
 * has to create first.
 */
#include "skylift/Skylift.h"

#include "skylift/Base64.h"
#include "skylift/BondNames.h"
#include "skylift/CFTPManager.h"
#include "skylift/ChunkedDownload.h"
#include "skylift/ServiceProxy.h"

#include <openssl/evp.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>

namespace {

using Proxy = UpWellServiceSoapBindingProxy;
using skylift::ServiceProxy;

constexpr int bondCallFailed = -3;
constexpr int bondTextInvalid = -2;
constexpr std::size_t md5ReadBytes = 512;

// The size from the latest successful getConvertedBondDataSize(), one value for every Skylift of
// the process. It starts at 0, so before that call getConvertedBondInfo() answers 1 for a text
// that is not empty.
std::atomic<std::int32_t> convertedBondSize{0};
// The client of the C functions; it lives until the process ends.
std::optional<Skylift> globalClient;

void printException(const std::exception& error) { std::cout << error.what() << std::endl; }

// An FTP reply that completed its command; a refusal (4xx, 5xx), no answer or an unknown one did not.
bool completed(int code) { return code >= 200 && code < 300; }
bool intermediate(int code) { return code >= 300 && code < 400; }

// Puts the text into out, into the string it holds or as a new one; true when it made a new one.
bool answerInto(std::shared_ptr<std::string>& out, std::string text) {
    // Assigning into the existing string lets everyone who shares it see the new text; the pointer
    // itself stays the same.
    if (out) {
        *out = std::move(text);
        return false;
    }
    out = std::make_shared<std::string>(std::move(text));
    return true;
}

// The return text of one request, or nothing when the call failed; exceptions reach the caller.
template <class Request, class Response>
std::optional<std::string> returnText(const std::string& endpoint, Request request,
                                      int (Proxy::*call)(Request*, Response&), std::string Response::*returned) {
    // call picks the operation and returned the response field that holds its text. The proxy ends
    // with this function, so the text goes back by value and outlives both it and the response.
    const ServiceProxy proxy(endpoint);
    Response response;
    if (((*proxy).*call)(&request, response) != 0) {
        return std::nullopt;
    }
    return response.*returned;
}

// An information text into out: the return text, or "0000" on any failure.
template <class Request, class Response>
void information(const std::string& endpoint, Request request, int (Proxy::*call)(Request*, Response&),
                 std::string Response::*returned, std::shared_ptr<std::string>& out) {
    // The fallback stands unless an answer replaces it. An answer that is an empty text counts as
    // a success and is passed on empty.
    std::string text = "0000";
    try {
        if (std::optional<std::string> answer = returnText(endpoint, std::move(request), call, returned)) {
            text = std::move(*answer);
        }
    } catch (const std::exception& error) {
        printException(error);
    }
    if (answerInto(out, std::move(text))) {
        std::cout << "fileinfo dll alloc" << std::endl;
    }
}

// The decoded converted-bond text, or the negative code of its failure.
struct BondText {
    // Test this before bytes: 0 means that bytes holds the decoded text, which may be empty, and a
    // negative code comes with empty bytes.
    int code = 0;
    std::string bytes;
};

BondText convertedBondText(const std::string& endpoint) {
    try {
        const std::optional<std::string> text = returnText(endpoint, _ns1__getConvertedBondInfo(),
                                                           &Proxy::getConvertedBondInfo,
                                                           &_ns1__getConvertedBondInfoResponse::getConvertedBondInfoReturn);
        if (!text) {
            return {bondCallFailed, {}};
        }
        return {0, skylift::Base64::decode(*text)};
    } catch (const std::exception& error) {
        // An exception gives -2, while a call that returns an error code has already given -3
        // above.
        printException(error);
        return {bondTextInvalid, {}};
    }
}

// The file's MD5 in lower-case hexadecimal, or an empty text when it cannot be read.
std::string fileMd5(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return {};
    }
    // The deleter frees the context on every way out, also when building the text throws.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr);
    char piece[md5ReadBytes];
    // The last read usually comes up short and fails, yet its bytes still count, hence the
    // gcount() test. A file of 1300 bytes gives pieces of 512, 512 and 276 bytes, and the next
    // read gives 0 and ends the loop.
    while (file.read(piece, sizeof piece) || file.gcount() > 0) {
        EVP_DigestUpdate(context.get(), piece, static_cast<std::size_t>(file.gcount()));
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context.get(), digest, &length);
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, and a digit for each half even when it is 0: the byte 0x0f becomes
        // "0f", so the 16 bytes of an MD5 make 32 characters.
        hex += hexDigits[digest[i] >> 4];
        hex += hexDigits[digest[i] & 0x0f];
    }
    return hex;
}

}  // namespace

Skylift::Skylift(const std::string& host, const std::string& port)
    : endpoint_("http://" + host + ":" + port + "/Upwell/services/UpWellService") {}

Skylift::~Skylift() = default;

void Skylift::getAppUpdateFileInfo(std::string userID, std::string clientID, std::string versionNo,
                                   std::shared_ptr<std::string>& out) {
    _ns1__getAppUpdateFileInfo request;
    request.userID = std::move(userID);
    request.clientID = std::move(clientID);
    request.versionNo = std::move(versionNo);
    information(endpoint_, std::move(request), &Proxy::getAppUpdateFileInfo,
                &_ns1__getAppUpdateFileInfoResponse::getAppUpdateFileInfoReturn, out);
}

void Skylift::getUpdateFileInfo(const std::string& userID, const std::string& versionNo,
                                std::shared_ptr<std::string>& out) {
    _ns1__getUpdateFileInfo request;
    request.userID = userID;
    request.versionNo = versionNo;
    information(endpoint_, std::move(request), &Proxy::getUpdateFileInfo,
                &_ns1__getUpdateFileInfoResponse::getUpdateFileInfoReturn, out);
}

void Skylift::getServerIndexByUser(const std::string& userID, std::shared_ptr<std::string>& out) {
    _ns1__getServerIndexByUser request;
    request.userID = userID;
    information(endpoint_, std::move(request), &Proxy::getServerIndexByUser,
                &_ns1__getServerIndexByUserResponse::getServerIndexByUserReturn, out);
}

void Skylift::getReleaseNote(const std::string& versionNo, std::shared_ptr<std::string>& out) {
    try {
        _ns1__getReleaseNote request;
        request.versionNo = versionNo;
        const std::optional<std::string> text = returnText(endpoint_, std::move(request), &Proxy::getReleaseNote,
                                                           &_ns1__getReleaseNoteResponse::getReleaseNoteReturn);
        if (text && !text->empty()) {
            // Decoding comes first: a text that is no Base64 throws before out is touched.
            answerInto(out, skylift::Base64::decode(*text));
        }
    } catch (const std::exception& error) {
        printException(error);
    }
}

int Skylift::getInstallFile(const std::string& versionNo, const std::string& localPath) {
    try {
        // run() catches its own exceptions; the handler below is for those thrown while the
        // download object is made.
        return skylift::ChunkedDownload(endpoint_, versionNo, localPath).run();
    } catch (const std::exception& error) {
        printException(error);
        return 0;
    }
}

int Skylift::getInstallFile(const std::string& host, const std::string& port, const std::string& remotePath,
                            const std::string& localPath, const std::string& user, const std::string& password) {
    CFTPManager ftp;
    if (!completed(ftp.connectTo(host + ":" + port))) {
        return -1;
    }
    // A server that takes the user without a password answers USER with 230.
    const int userReply = ftp.sendUser(user);
    // A reply of 230 logs in without the password being sent, 331 sends it and needs a 2xx reply
    // to it, and 530 fails at once.
    if (!completed(userReply) && !(intermediate(userReply) && completed(ftp.sendPassword(password)))) {
        return -1;
    }
    // A server starts in ASCII type, which would change the package's line ends.
    if (ftp.binaryType() != 200) {
        std::printf("@@@@ Set Binary Type error!!!\n");
        return -1;
    }
    ftp.fileSize(remotePath);
    return ftp.downloadFile(remotePath, localPath);
}

int Skylift::judgeDownloadIsSuccess(const std::string& userID, const std::string& md5) {
    try {
        _ns1__judgeDownloadIsSuccess request;
        request.userID = userID;
        request.md5 = md5;
        const std::optional<std::string> text =
            returnText(endpoint_, std::move(request), &Proxy::judgeDownloadIsSuccess,
                       &_ns1__judgeDownloadIsSuccessResponse::judgeDownloadIsSuccessReturn);
        // The test of text comes first, so a failed call gives 0 without reading an empty
        // optional.
        return text && *text == "2001" ? 1 : 0;
    } catch (const std::exception& error) {
        printException(error);
        return 0;
    }
}

void Skylift::md5FromFile(const std::string& path, std::shared_ptr<std::string>& out) {
    // Noted before out is set, because afterwards it holds a string in either case.
    const bool announce = !out;
    // The pointer is replaced here, unlike in answerInto(): others who share the old string keep
    // its old text.
    out = std::make_shared<std::string>(fileMd5(path));
    if (announce) {
        std::cout << "md5 dll alloc" << std::endl;
    }
}

std::chrono::microseconds Skylift::transferWait() { return skylift::ServiceProxy::transferWait(); }

void Skylift::setTransferWait(std::chrono::microseconds wait) { skylift::ServiceProxy::setTransferWait(wait); }

std::chrono::milliseconds Skylift::stallWait() { return skylift::ChunkedDownload::stallWait(); }

void Skylift::setStallWait(std::chrono::milliseconds wait) { skylift::ChunkedDownload::setStallWait(wait); }

// The count is an atomic, so another thread can poll it while getInstallFile() blocks its caller.
std::int32_t Skylift::getDownLoadSize() { return skylift::ChunkedDownload::downloadedBytes(); }

void Skylift::getTheBondNameList(const std::string& date, std::shared_ptr<std::vector<std::wstring>>& out) {
    try {
        _ns1__getTheBondNameList request;
        request.date = date;
        const std::optional<std::string> text = returnText(endpoint_, std::move(request), &Proxy::getTheBondNameList,
                                                           &_ns1__getTheBondNameListResponse::getTheBondNameListReturn);
        if (!text || text->empty()) {
            return;
        }
        // Decoding and parsing finish before out is touched, so an exception in either leaves the
        // old names in place.
        std::vector<std::wstring> names = skylift::BondNames::parse(skylift::Base64::decode(*text));
        if (out) {
            *out = std::move(names);
        } else {
            out = std::make_shared<std::vector<std::wstring>>(std::move(names));
        }
    } catch (const std::exception& error) {
        printException(error);
    }
}

int Skylift::getConvertedBondDataSize() {
    const BondText text = convertedBondText(endpoint_);
    if (text.code != 0) {
        return text.code;
    }
    // Recorded on success only; a failed call leaves the earlier size in force. The caller needs a
    // buffer of the returned size plus one for the NUL.
    convertedBondSize.store(static_cast<std::int32_t>(text.bytes.size()));
    return static_cast<int>(text.bytes.size());
}

int Skylift::getConvertedBondInfo(char* buffer) {
    if (buffer == nullptr) {
        return -1;
    }
    // This is a second request, so the text may differ from the one that was measured.
    const BondText text = convertedBondText(endpoint_);
    // An empty text also leaves here, with code 0, and buffer is not written, not even with a NUL.
    if (text.code != 0 || text.bytes.empty()) {
        return text.code;
    }
    // With a recorded size of 100 the buffer has 101 bytes: a text of 100 fits with its NUL at
    // index 100, and one of 101 is refused before the copy.
    if (text.bytes.size() > static_cast<std::size_t>(convertedBondSize.load())) {
        return 1;
    }
    std::memcpy(buffer, text.bytes.data(), text.bytes.size());
    buffer[text.bytes.size()] = '\0';
    return static_cast<int>(text.bytes.size());
}

extern "C" {

int connectInit(const char* host, const char* port) {
    // Once the client exists, further calls answer 0 and ignore their arguments, even null ones or
    // another host.
    if (!globalClient) {
        if (host == nullptr || port == nullptr) {
            return -1;
        }
        try {
            globalClient.emplace(host, port);
        } catch (const std::exception&) {
            // The exception stops here because the callers may be C code, which cannot handle it.
            // globalClient stays empty, so a later call can try again.
            return -1;
        }
    }
    return 0;
}

int getConvertedBondDataSize() { return globalClient ? globalClient->getConvertedBondDataSize() : -1; }

int getConvertedBondInfo(char* buffer) { return globalClient ? globalClient->getConvertedBondInfo(buffer) : -1; }

}  // extern "C"
