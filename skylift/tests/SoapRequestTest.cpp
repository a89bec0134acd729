// What the helper's proxy puts on the wire: the exact request bytes and head, the Host line by port
// and the built-in endpoint, every operation's request element, and how the bytes of a text become
// XML characters.

#include "SoapCalls.h"

#include "skylift/sim/UpWellPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <utility>
#include <vector>

namespace skylift::testing {
namespace {

using sim::UpWellPeer;

// Everything that precedes the operation's element, up to and including the opened Body. The order
// of the namespace declarations and the line break after the XML declaration matter, because one
// test compares the whole body byte for byte. The ns1 address is taken from the peer, so client
// and peer are held to the same one.
std::string envelopeOpening() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:ns1=\"" +
           UpWellPeer::serviceNamespace() + "\"><SOAP-ENV:Body>";
}

// Builds the element by plain concatenation, with the children in the order given. Values are not
// escaped, so pass only text without markup characters. An empty value would give an opening and a
// closing tag here, while the runtime writes a single self-closed element, so the two would not
// match.
std::string requestElement(const std::string& operation, const std::vector<std::pair<std::string, std::string>>& children) {
    std::string element = "<ns1:" + operation + ">";
    for (const auto& [name, value] : children) {
        element += "<ns1:" + name + ">" + value + "</ns1:" + name + ">";
    }
    return element + "</ns1:" + operation + ">";
}

// Only reads the settings a new proxy carries. No operation is called, so port 1 is never dialled.
TEST(SoapRequest, TheHelperAimsAndSetsUpEveryProxy) {
    const std::string endpoint = "http://127.0.0.1:1/Upwell/services/UpWellService";
    const ServiceProxy proxy(endpoint);
    EXPECT_STREQ(proxy->soap_endpoint, endpoint.c_str());
    EXPECT_EQ(proxy->connect_timeout, 1);
    EXPECT_EQ(proxy->sndbuf, 65537);
    EXPECT_EQ(proxy->rcvbuf, 65537);
    // With this flag, a send to a peer that has closed fails with an error instead of raising
    // SIGPIPE, which by default would end the process.
    EXPECT_EQ(proxy->socket_flags, MSG_NOSIGNAL);
    // Positive waits are seconds. These two bound a single send or receive, while the transfer
    // timeout of 0 below sets no limit on a whole message.
    EXPECT_EQ(proxy->send_timeout, 60);
    EXPECT_EQ(proxy->recv_timeout, 60);
    EXPECT_EQ(proxy->transfer_timeout, 0);
    EXPECT_EQ(proxy->imode, 0);
    EXPECT_EQ(proxy->omode, 0);

    // The wait must exist before the proxy is built: the first proxy, made earlier, has 60
    // seconds, and the one made under it gets 250 ms, which is 250 * 1000 = 250000 microseconds.
    const ShortTransferWait wait(std::chrono::milliseconds(250));
    const ServiceProxy shortened(endpoint);
    // The runtime takes a negative wait as microseconds.
    EXPECT_EQ(shortened->send_timeout, -250000);
    EXPECT_EQ(shortened->recv_timeout, -250000);
}

TEST(SoapRequest, DownLoadLargeFileSendsExactlyItsEnvelopeAndHead) {
    UpWellPeer peer;
    ASSERT_EQ(downLoadLargeFile(peer.endpoint(), "2.0.1", 0).code, 0);

    // The line break after the closing Envelope tag belongs to the body, so Content-Length counts
    // it too.
    const std::string body = envelopeOpening() +
                             requestElement("downLoadLargeFile", {{"versionNo", "2.0.1"}, {"position", "0"}}) +
                             "</SOAP-ENV:Body></SOAP-ENV:Envelope>\r\n";
    // Checks the expected text itself against a fixed count. 464 is its length with the ten
    // characters of urn:upwell as the namespace, which occurs once, so a namespace of 12
    // characters gives 464 + 12 - 10 = 466.
    EXPECT_EQ(body.size(), 464 + UpWellPeer::serviceNamespace().size() - std::string("urn:upwell").size());
    const std::vector<UpWellPeer::Request> requests = peer.requests();
    // Stops the test here if the count is off, since the lines below index the first request. It
    // also shows that one call makes one request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, body);
    EXPECT_EQ(requests[0].head, "POST /Upwell/services/UpWellService HTTP/1.1\r\n"
                                "Host: 127.0.0.1:" + std::to_string(peer.port()) + "\r\n"
                                "User-Agent: gSOAP/2.8\r\n"
                                "Content-Type: text/xml; charset=utf-8\r\n"
                                "Content-Length: " + std::to_string(body.size()) + "\r\n"
                                "Connection: close\r\n"
                                "SOAPAction: \"\"\r\n"
                                "\r\n");
}

using Proxy = UpWellServiceSoapBindingProxy;
using Children = std::vector<std::pair<std::string, std::string>>;

// Takes a proxy's connection into the runtime's hooks: the endpoint it dials and the bytes it sends
// are recorded, the answer comes from memory, and no socket is opened.
class WireTap {
public:
    // The runtime's hooks are plain function pointers and carry no object, so the tap's address
    // travels in the proxy's user field and of() casts it back. The tap must therefore stay where
    // it is and live through each call made on the proxy.
    WireTap(Proxy& proxy, std::string answer) : answer_(std::move(answer)) {
        proxy.user = this;
        proxy.fopen = open;
        proxy.fsend = send;
        proxy.frecv = receive;
        proxy.fclose = close;
    }

    std::string endpoint;
    std::string host;
    int port = 0;
    // Head and body together, in the order sent. It is never cleared, so a second call on the same
    // proxy would add to it while head() still gave the first request's head.
    std::string sent;

    // What was sent up to the empty line that ends the head.
    std::string head() const { return sent.substr(0, sent.find("\r\n\r\n") + 4); }

private:
    static WireTap& of(struct soap* context) { return *static_cast<WireTap*>(context->user); }

    // Host and port arrive as the runtime split them from the endpoint, which lets a test check
    // that split apart from the Host line.
    static SOAP_SOCKET open(struct soap* context, const char* endpoint, const char* host, int port) {
        WireTap& tap = of(context);
        tap.endpoint = endpoint;
        tap.host = host;
        tap.port = port;
        // Valid to the runtime, but no descriptor, so that nothing reaches a real one if a path
        // outside the tap's hooks touched it.
        return -2;
    }
    // The runtime may hand over a message in several pieces, so they are appended. The hook
    // accepts each piece whole and reports success.
    static int send(struct soap* context, const char* bytes, std::size_t length) {
        of(context).sent.append(bytes, length);
        return SOAP_OK;
    }
    // Hands out the answer in pieces no longer than the runtime's buffer. A 300-byte answer read
    // with a 200-byte buffer gives 200, then 100, then 0, and the 0 tells the runtime that the
    // input has ended.
    static std::size_t receive(struct soap* context, char* buffer, std::size_t length) {
        WireTap& tap = of(context);
        const std::size_t count = std::min(length, tap.answer_.size() - tap.read_);
        std::memcpy(buffer, tap.answer_.data() + tap.read_, count);
        tap.read_ += count;
        return count;
    }
    // Uses nothing of the tap, so it may still be called once the tap is gone; in the tests here
    // the tap is declared after its proxy and destroyed before it.
    static int close(struct soap*) { return SOAP_OK; }

    std::string answer_;
    // Bytes of the answer already handed out. It grows by at most what is left, so it never passes
    // the answer's size and the subtraction in receive cannot wrap.
    std::size_t read_ = 0;
};

// Port 80 is left out of the Host line whether the endpoint spells it or leaves it to the default.
// 8080 and 800 both begin with the digits 80, so a comparison by prefix would fail here.
TEST(SoapRequest, TheHostLineNamesThePortUnlessItIsEighty) {
    const struct {
        std::string endpoint;
        std::string host;
        int port;
        std::string hostLine;
    } cases[] = {
        {"http://update.varselex.test:80/Upwell/services/UpWellService", "update.varselex.test", 80,
         "Host: update.varselex.test\r\n"},
        {"http://update.varselex.test/Upwell/services/UpWellService", "update.varselex.test", 80,
         "Host: update.varselex.test\r\n"},
        {"http://update.varselex.test:8080/Upwell/services/UpWellService", "update.varselex.test", 8080,
         "Host: update.varselex.test:8080\r\n"},
        {"http://update.varselex.test:800/Upwell/services/UpWellService", "update.varselex.test", 800,
         "Host: update.varselex.test:800\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endpoint);
        ServiceProxy proxy(c.endpoint);
        WireTap tap(*proxy, returnAnswer("judgeDownloadIsSuccess", "2001"));
        // The request's fields stay unset, since the tap gives its prepared answer whatever is
        // sent.
        _ns1__judgeDownloadIsSuccess request;
        _ns1__judgeDownloadIsSuccessResponse response;
        ASSERT_EQ(proxy->judgeDownloadIsSuccess(&request, response), 0) << faultReport(proxy);
        EXPECT_EQ(response.judgeDownloadIsSuccessReturn, "2001");
        EXPECT_EQ(tap.host, c.host);
        EXPECT_EQ(tap.port, c.port);
        // Cutting at User-Agent leaves the request line and the Host line alone, so another header
        // between them would fail the comparison too.
        EXPECT_EQ(tap.head().substr(0, tap.head().find("User-Agent")),
                  "POST /Upwell/services/UpWellService HTTP/1.1\r\n" + c.hostLine);
    }
}

// Uses the generated proxy class directly and sets no endpoint on it. The tap's open hook takes
// the connection, so nothing has to listen on localhost:8080.
TEST(SoapRequest, AProxyWithoutAnEndpointSendsToTheBuiltInOne) {
    Proxy proxy;
    // Checked before the call, so that the address seen afterwards can only come from the proxy's
    // own code.
    ASSERT_EQ(proxy.soap_endpoint, nullptr);
    WireTap tap(proxy, returnAnswer("getReleaseNote", "bm90ZQ=="));
    _ns1__getReleaseNote request;
    request.versionNo = "1.2";
    _ns1__getReleaseNoteResponse response;
    ASSERT_EQ(proxy.getReleaseNote(&request, response), 0);
    EXPECT_EQ(response.getReleaseNoteReturn, "bm90ZQ==");
    EXPECT_EQ(tap.endpoint, "http://localhost:8080/Upwell/services/UpWellService");
    EXPECT_EQ(tap.host, "localhost");
    EXPECT_EQ(tap.port, 8080);
    EXPECT_EQ(tap.head().substr(0, tap.head().find("User-Agent")),
              "POST /Upwell/services/UpWellService HTTP/1.1\r\nHost: localhost:8080\r\n");
    EXPECT_NE(tap.sent.find("<ns1:getReleaseNote><ns1:versionNo>1.2</ns1:versionNo></ns1:getReleaseNote>"),
              std::string::npos)
        << tap.sent;
}

// One operation called through the proxy: the request children it sends, and its answer as text.
struct OperationCase {
    std::string operation;
    // The fields expected on the wire, in their order there; they must repeat what call puts into
    // the request.
    Children children;
    // Makes the call, puts the answer into the string and returns the runtime's code, 0 for
    // success.
    std::function<int(ServiceProxy&, std::string&)> call;
};

// An operation whose request fill sets and whose answer is its return text.
template <class Request, class Response, class Fill>
OperationCase textCase(std::string operation, Children children, Fill fill, int (Proxy::*call)(Request*, Response&),
                       std::string Response::*returned) {
    // Captures by value, because the function is kept in the case and runs after textCase has
    // returned. The two member pointers settle the request and response types, so a response that
    // does not fit its operation does not compile.
    return {std::move(operation), std::move(children), [=](ServiceProxy& proxy, std::string& text) {
                Request request;
                fill(request);
                Response response;
                const int code = ((*proxy).*call)(&request, response);
                // Copied out before the response goes out of scope, and also when the call failed,
                // so look at the code before the text.
                text = response.*returned;
                return code;
            }};
}

// One case for each of the nine operations. Eight return plain text and go through textCase;
// downLoadLargeFile returns a structure and has its own function. User names and versions differ
// from case to case, so a value sent by the wrong operation would show.
std::vector<OperationCase> operationCases() {
    return {
        textCase("getAppUpdateFileInfo", {{"userID", "u1"}, {"clientID", "c1"}, {"versionNo", "1.0"}},
                 [](_ns1__getAppUpdateFileInfo& request) {
                     request.userID = "u1";
                     request.clientID = "c1";
                     request.versionNo = "1.0";
                 },
                 &Proxy::getAppUpdateFileInfo, &_ns1__getAppUpdateFileInfoResponse::getAppUpdateFileInfoReturn),
        textCase("getConvertedBondInfo", {{"id", "b7"}}, [](_ns1__getConvertedBondInfo& request) { request.id = "b7"; },
                 &Proxy::getConvertedBondInfo, &_ns1__getConvertedBondInfoResponse::getConvertedBondInfoReturn),
        textCase("getTheBondNameList", {{"date", "20240102"}},
                 [](_ns1__getTheBondNameList& request) { request.date = "20240102"; }, &Proxy::getTheBondNameList,
                 &_ns1__getTheBondNameListResponse::getTheBondNameListReturn),
        textCase("getServerIndexByUser", {{"userID", "u2"}},
                 [](_ns1__getServerIndexByUser& request) { request.userID = "u2"; }, &Proxy::getServerIndexByUser,
                 &_ns1__getServerIndexByUserResponse::getServerIndexByUserReturn),
        textCase("judgeDownloadIsSuccess", {{"userID", "u3"}, {"md5", "d41d8cd98f00b204e9800998ecf8427e"}},
                 [](_ns1__judgeDownloadIsSuccess& request) {
                     request.userID = "u3";
                     request.md5 = "d41d8cd98f00b204e9800998ecf8427e";
                 },
                 &Proxy::judgeDownloadIsSuccess, &_ns1__judgeDownloadIsSuccessResponse::judgeDownloadIsSuccessReturn),
        {"downLoadLargeFile", {{"versionNo", "2.1"}, {"position", "9007199254740993"}},
         [](ServiceProxy& proxy, std::string& text) {
             _ns1__downLoadLargeFile request;
             request.versionNo = "2.1";
             // This is 2 to the power 53, plus 1, the first whole number a double cannot hold.
             // Passing through a double would turn it into 9007199254740992 and fail the
             // comparison.
             request.position = 9007199254740993;
             _ns1__downLoadLargeFileResponse response;
             const int code = proxy->downLoadLargeFile(&request, response);
             // The structure and its buffer are both pointers and may be null. The text then stays
             // empty and the test fails on the comparison instead of crashing.
             if (const ns1__DownInfoBean* bean = response.downLoadLargeFileReturn; bean && bean->buffer) {
                 text = std::to_string(bean->bEof) + " " + *bean->buffer + " " + std::to_string(bean->readSize);
             }
             return code;
         }},
        textCase("getUpdateFileInfo", {{"userID", "u4"}, {"versionNo", "1.1"}},
                 [](_ns1__getUpdateFileInfo& request) {
                     request.userID = "u4";
                     request.versionNo = "1.1";
                 },
                 &Proxy::getUpdateFileInfo, &_ns1__getUpdateFileInfoResponse::getUpdateFileInfoReturn),
        textCase("getReleaseNote", {{"versionNo", "1.2"}}, [](_ns1__getReleaseNote& request) { request.versionNo = "1.2"; },
                 &Proxy::getReleaseNote, &_ns1__getReleaseNoteResponse::getReleaseNoteReturn),
        textCase("downLoadFile", {{"versionNo", "1.3"}}, [](_ns1__downLoadFile& request) { request.versionNo = "1.3"; },
                 &Proxy::downLoadFile, &_ns1__downLoadFileResponse::downLoadFileReturn),
    };
}

TEST(SoapRequest, EveryOperationSendsItsElementAndReadsItsReturn) {
    UpWellPeer peer;
    for (const OperationCase& operation : operationCases()) {
        SCOPED_TRACE(operation.operation);
        // Set for each operation, though the file chunk and the MD5 check answer from the package
        // instead, as the branches below expect.
        peer.setReturnText(operation.operation, operation.operation + " answered");
        ServiceProxy proxy(peer.endpoint());
        std::string text;
        ASSERT_EQ(operation.call(proxy, text), 0) << faultReport(proxy);

        // Takes the newest request, which is there because the assertion above has already
        // required a successful call.
        const UpWellPeer::Request request = peer.requests().back();
        EXPECT_EQ(request.operation, operation.operation);
        // The Body tags on both sides of the element make this fail when anything else stands in
        // the body.
        EXPECT_NE(request.body.find("<SOAP-ENV:Body>" + requestElement(operation.operation, operation.children) +
                                    "</SOAP-ENV:Body>"),
                  std::string::npos)
            << request.body;
        if (operation.operation == "downLoadLargeFile") {
            // The position lies past the peer's empty package, so it answers an empty last chunk.
            EXPECT_EQ(text, "1  0");
        } else if (operation.operation == "judgeDownloadIsSuccess") {
            // The MD5 sent is the empty package's.
            EXPECT_EQ(text, "2001");
        } else {
            EXPECT_EQ(text, operation.operation + " answered");
        }
    }
    // One request for each operation: a call that was quietly repeated would raise the count.
    EXPECT_EQ(peer.requests().size(), operationCases().size());
}

// Each byte is taken as the character with that number, so the byte E9 becomes U+00E9 and leaves
// as the two UTF-8 bytes C3 A9. Carriage return and the other control bytes tried go out as
// numeric references, since an XML reader would turn a bare carriage return into a line feed. Tab,
// quote and line feed stay as they are.
TEST(SoapRequest, TextBytesBecomeCharactersOneByOne) {
    const struct {
        std::string bytes;
        std::string wire;
    } cases[] = {
        {"\xe9", "<ns1:userID>\xc3\xa9</ns1:userID>"},
        {"&<>", "<ns1:userID>&amp;&lt;&gt;</ns1:userID>"},
        {std::string("\r\x01\x7f\x80\x9f"), "<ns1:userID>&#xD;&#x1;&#x7F;&#x80;&#x9F;</ns1:userID>"},
        {"\t\"\n", "<ns1:userID>\t\"\n</ns1:userID>"},
        {"", "<ns1:userID/>"},
    };
    UpWellPeer peer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire);
        // The bytes go in as the user ID, the first child. The search below starts at the
        // operation's tag and ends at clientID, so it covers the whole user ID element.
        ASSERT_EQ(getAppUpdateFileInfo(peer.endpoint(), c.bytes).code, 0);
        EXPECT_NE(peer.requests().back().body.find("<ns1:getAppUpdateFileInfo>" + c.wire + "<ns1:clientID>"),
                  std::string::npos)
            << peer.requests().back().body;
    }
}

}  // namespace
}  // namespace skylift::testing
