// The error codes and reports of the helper's proxy when the peer, the network or the answer fails.

#include "Loopback.h"
#include "SoapCalls.h"

#include "skylift/sim/UpWellPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace skylift::testing {
namespace {

using sim::UpWellPeer;
using Reply = UpWellPeer::Reply;

std::string endpointAt(std::uint16_t port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/Upwell/services/UpWellService";
}

// The count is read after the call and before the peer is destroyed, so it covers whatever the
// call sent, repeated requests included.
TextCall textFrom(const Reply& reply, std::size_t* requestsSeen = nullptr) {
    UpWellPeer peer;
    peer.script(1, reply);
    TextCall call = getAppUpdateFileInfo(peer.endpoint());
    if (requestsSeen) {
        *requestsSeen = peer.requests().size();
    }
    return call;
}

// Names the envelope prefix SOAP-ENV, as the runtime itself does, and puts the code in unchanged;
// the fault tests depend on that spelling. The status is 500, the usual one for a SOAP fault over
// HTTP.
std::string soapEnvFault(const std::string& code) {
    return UpWellPeer::httpAnswer("<?xml version=\"1.0\"?><SOAP-ENV:Envelope "
                                  "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
                                  "<SOAP-ENV:Fault><faultcode>" + code + "</faultcode><faultstring>refused"
                                  "</faultstring></SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>",
                                  500);
}

// A listener on 127.0.0.1 with a backlog of 0, filled by connections nobody accepts, so that one
// more connect is never completed.
class FullBacklog {
public:
    FullBacklog() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // Zero-initialised, so the port is 0 and the system picks a free one at bind; getsockname
        // then writes the chosen port back into the same structure.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(listener_.get(), 0);
        ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
        // The system reports the port in network byte order.
        port_ = ntohs(address.sin_port);
        // How many connections fit beyond a backlog of 0 depends on the system, so they are added
        // until one hangs, with 8 as the upper limit.
        while (fillers_.size() < 8) {
            // Non-blocking, so that connect returns at once and the wait is bounded by the poll
            // below.
            sim::Descriptor filler(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
            ::connect(filler.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
            pollfd fd{filler.get(), POLLOUT, 0};
            // A finished connect makes the socket writable within the 200 ms; a poll that returns
            // 0 means the queue has no room left.
            const bool completed = ::poll(&fd, 1, 200) > 0;
            // Kept even when it did not complete: closing a filler could free its place in the
            // queue.
            fillers_.push_back(std::move(filler));
            if (!completed) {
                break;
            }
        }
    }

    std::uint16_t port() const { return port_; }

private:
    sim::Descriptor listener_;
    std::vector<sim::Descriptor> fillers_;
    std::uint16_t port_ = 0;
};

// A refusal and a connect that never completes both end in 28, so the code alone does not tell
// them apart.
TEST(SoapError, UnreachablePeersFailWithCode28) {
    const ClosedPort closed;
    EXPECT_EQ(getAppUpdateFileInfo(endpointAt(closed.port())).code, 28);

    const FullBacklog full;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(getAppUpdateFileInfo(endpointAt(full.port())).code, 28);
    // The lower bound shows that the second call really waited for its connect and was not refused
    // at once; 900 ms leaves some slack below a wait of about a second.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

// The HTTP status becomes the call's code, and the page appears word for word in the report, so a
// caller can log what the server said.
TEST(SoapError, AnHttpErrorKeepsThePageAsDetail) {
    const std::string page = "<html><body>no such service</body></html>";
    const TextCall call = textFrom(Reply::raw("HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nContent-Length: " +
                                              std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page));
    EXPECT_EQ(call.code, 404);
    EXPECT_EQ(call.report, "Error 404 fault detected [no subcode]\n\"HTTP Error\"\nDetail: " + page + "\n");
}

// The fault code is compared by its written prefix. "S:Server" gives the general 12, while
// "SOAP-ENV:Server" gives 2 and "SOAP-ENV:Client" gives 1. The report nevertheless prints
// SOAP-ENV:Server for the first, so the code cannot be read off the report.
TEST(SoapError, FaultsMapToCodesOnlyUnderTheRuntimesOwnPrefix) {
    const TextCall server = textFrom(Reply::fault("S:Server", "boom"));
    EXPECT_EQ(server.code, 12);
    EXPECT_EQ(server.report, "SOAP 1.1 fault SOAP-ENV:Server [no subcode]\n\"boom\"\nDetail: [no detail]\n");

    for (const char* code : {"S:Client", "S:MustUnderstand", "S:VersionMismatch", "u:Busy"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(textFrom(Reply::fault(code, "no")).code, 12);
    }

    EXPECT_EQ(textFrom(Reply::raw(soapEnvFault("SOAP-ENV:Server"))).code, 2);
    EXPECT_EQ(textFrom(Reply::raw(soapEnvFault("SOAP-ENV:Client"))).code, 1);

    const TextCall soap12 = textFrom(Reply::raw(UpWellPeer::httpAnswer(
        "<?xml version=\"1.0\"?><env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
        "<env:Fault><env:Code><env:Value>env:Receiver</env:Value></env:Code><env:Reason><env:Text xml:lang=\"en\">"
        "down</env:Text></env:Reason></env:Fault></env:Body></env:Envelope>",
        500)));
    EXPECT_EQ(soap12.code, 12);
    // Only the start of the report is compared, which leaves the wording after the fault code
    // open.
    EXPECT_EQ(soap12.report.rfind("SOAP 1.2 fault SOAP-ENV:Receiver", 0), 0u) << soap12.report;
}

// Collects answers that arrive without a usable response. Most end with the HTTP status as the
// code, so 200 here means failure; only 0 is success.
TEST(SoapError, AnswersThatAreNoSoapAnswer) {
    EXPECT_EQ(textFrom(Reply::raw("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")).code, 200);

    // An empty Body counts as success with an empty text, whereas a Body holding an unknown
    // element fails with 200.
    const TextCall emptyBody = textFrom(Reply::raw(UpWellPeer::httpAnswer(UpWellPeer::envelope(""))));
    EXPECT_EQ(emptyBody.code, 0) << emptyBody.report;
    EXPECT_EQ(emptyBody.text, "");

    EXPECT_EQ(textFrom(Reply::raw(UpWellPeer::httpAnswer(UpWellPeer::envelope("<u:unexpected>x</u:unexpected>")))).code,
              200);

    // With no answer at all there is no status to report, and the code is -1.
    EXPECT_EQ(textFrom(Reply::close()).code, -1);

    // The redirect is handed to the caller as 302 and not followed; the count shows that the
    // request was not sent to the peer a second time.
    std::size_t requests = 0;
    EXPECT_EQ(textFrom(Reply::raw("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/elsewhere\r\nContent-Length: 0\r\n"
                                  "Connection: close\r\n\r\n"),
                       &requests)
                  .code,
              302);
    EXPECT_EQ(requests, 1u);

    // The body is in truth plain XML that would be read without error, so it is the
    // Content-Encoding header alone that makes the call fail.
    const std::string body = UpWellPeer::envelope("<u:getAppUpdateFileInfoResponse/>");
    const TextCall gzip = textFrom(Reply::raw("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Encoding: gzip\r\n"
                                              "Content-Length: " + std::to_string(body.size()) +
                                              "\r\nConnection: close\r\n\r\n" + body));
    EXPECT_EQ(gzip.code, 200);
    EXPECT_NE(gzip.report.find("HTTP Error"), std::string::npos) << gzip.report;
}

// An answer claiming more than 64 MiB is refused at its header, before the runtime allocates the
// claimed body of an error answer and reads into it: an answer of 433 GB asked for as much memory.
// The call still ends with the answer's status, and with no body taken in as its detail.
TEST(SoapError, AnAnswerWhoseLengthClaimsTooMuchIsRefusedAtItsHeader) {
    // 67108865 is one byte over 64 MiB. 8589934592 is 2 to the power 33, which would turn into 0
    // if cut to 32 bits, and the last value does not fit into 64 bits at all.
    for (const char* length : {"433333000000", "8589934592", "67108865", "99999999999999999999999"}) {
        SCOPED_TRACE(length);
        const TextCall call = textFrom(
            Reply::raw(std::string("HTTP/1.1 506 Variant\r\nContent-Length: ") + length + "\r\n\r\n<?xml"));
        EXPECT_EQ(call.code, 506);
        EXPECT_EQ(call.report, "Error 506 fault detected [no subcode]\n\"HTTP Error\"\nDetail: [no detail]\n");
    }
    // A genuine answer of 1 MiB still comes through whole, so the limit does not get in the way of
    // large texts.
    const TextCall large = textFrom(Reply::raw(returnAnswer("getAppUpdateFileInfo", std::string(1024 * 1024, 'a'))));
    EXPECT_EQ(large.code, 0) << large.report;
    EXPECT_EQ(large.text.size(), 1024u * 1024u);
}

// The shortened wait must be set before textFrom makes its proxy. The code is the same -1 as for a
// closed connection; the limit of 10 seconds is far above 300 ms so that a slow machine does not
// fail the test.
TEST(SoapError, ASilentPeerEndsTheCallWhenTheWaitRunsOut) {
    const ShortTransferWait wait(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(textFrom(Reply::silence()).code, -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// The script delays only the first answer and leaves its content to setReturnText. The wait is not
// shortened here, so 100 ms stays well inside it.
TEST(SoapError, ADelayedAnswerWithinTheWaitIsRead) {
    UpWellPeer peer;
    peer.setReturnText("getAppUpdateFileInfo", "late");
    peer.script(1, Reply::delayed(std::chrono::milliseconds(100)));
    const TextCall call = getAppUpdateFileInfo(peer.endpoint());
    EXPECT_EQ(call.code, 0) << call.report;
    EXPECT_EQ(call.text, "late");
}

// 4 MiB is meant to be more than the socket buffers take in, so sending cannot finish while the
// peer does not read. Only a code other than 0 is required, since the failure may show while
// sending or while reading the answer; the peer records no request.
TEST(SoapError, ARequestToAPeerThatClosesWithoutReadingFails) {
    UpWellPeer peer;
    const TextCall call = getAppUpdateFileInfo(peer.endpoint(), std::string(4 * 1024 * 1024, 'x'));
    EXPECT_NE(call.code, 0);
    EXPECT_TRUE(peer.requests().empty());
}

}  // namespace
}  // namespace skylift::testing
