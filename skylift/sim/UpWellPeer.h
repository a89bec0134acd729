#pragma once

#include "skylift/sim/LoopbackSocket.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace skylift::sim {

// A simulated update service on 127.0.0.1 for tests and for the program: it records every request
// and answers by operation, a set text for most, the package in Base64 chunks for
// "downLoadLargeFile" and a check of the package's MD5 for "judgeDownloadIsSuccess". Single
// requests can be scripted to fail in the ways a real server or network fails.
class UpWellPeer {
public:
    // One request as it arrived: its head up to the empty line, its body, and the local name of the
    // first element inside the Body.
    struct Request {
        std::string head;
        std::string body;
        std::string operation;

        // The content of the body's first element with this local name, as it is on the wire.
        std::string elementText(std::string_view localName) const;
    };

    // What the peer does with one scripted request instead of answering it.
    struct Reply {
        enum class Kind { Close, Fault, Raw, Delay, Silence, Cut, Stall };

        Kind kind = Kind::Close;
        std::string faultCode;
        std::string text;
        std::chrono::milliseconds delay{0};

        // Closes the connection without a word.
        static Reply close();
        // An HTTP 500 answer with a SOAP 1.1 Fault; the code is written as given, such as "S:Server".
        static Reply fault(std::string code, std::string faultString);
        // These bytes as the whole answer: status line, headers and body.
        static Reply raw(std::string answer);
        // The usual answer, after a pause.
        static Reply delayed(std::chrono::milliseconds delay);
        // Says nothing until the client closes or the peer stops.
        static Reply silence();
        // The first half of the usual answer, then the connection closes.
        static Reply cut();
        // The first half of the usual answer, then nothing until the client closes or the peer stops.
        static Reply stall();
    };

    static constexpr std::size_t maxHeadBytes = 64 * 1024;
    static constexpr std::size_t maxBodyBytes = 1024 * 1024;

    // Listens on host, which must be "127.0.0.1", at port, or at a port the system picks for 0.
    explicit UpWellPeer(std::uint16_t port = 0, const std::string& host = "127.0.0.1");
    ~UpWellPeer();

    std::uint16_t port() const { return listener_.port(); }
    // "http://127.0.0.1:<port>/Upwell/services/UpWellService"
    std::string endpoint() const;

    // The return text of an operation; an operation without one returns an empty text.
    void setReturnText(const std::string& operation, std::string text);
    // The package that "downLoadLargeFile" serves in chunks of chunkSize bytes.
    void setPackage(std::string bytes, std::size_t chunkSize);
    // What "judgeDownloadIsSuccess" returns for another MD5 than the package's.
    void setMismatchText(std::string text);
    // What "judgeDownloadIsSuccess" returns for the package's own MD5, "2001" unless set.
    void setMatchText(std::string text);
    // The reply to the n-th request from now, counting from 1.
    void script(std::size_t request, Reply reply);

    std::vector<Request> requests() const;

    // The service namespace the peer declares, the build's setting.
    static const std::string& serviceNamespace();
    // A SOAP 1.1 envelope under the prefixes "S" (envelope) and "u" (service) around the Body's content.
    static std::string envelope(std::string_view bodyContent);
    // An HTTP/1.1 answer with this status and body, its Content-Length and "Connection: close".
    static std::string httpAnswer(std::string_view body, int status = 200);
    static std::string base64(std::string_view bytes);
    // The MD5 of the bytes in 32 lower-case hexadecimal digits.
    static std::string md5Hex(std::string_view bytes);

private:
    void serve(PeerConnection& connection);
    // The answer to a request that no script changes.
    std::string answer(const Request& request) const;
    std::string chunkAnswer(const Request& request) const;

    mutable std::mutex mutex_;
    std::map<std::string, std::string> returnTexts_;
    std::string package_;
    std::string packageMd5_;
    std::size_t chunkSize_ = 64 * 1024;
    std::string matchText_ = "2001";
    std::string mismatchText_ = "0000";
    std::map<std::size_t, Reply> scripts_;
    std::vector<Request> requests_;
    LoopbackListener listener_;
    // Last, so that it stops before the state it serves goes.
    ServingThread thread_;
};

}  // namespace skylift::sim
