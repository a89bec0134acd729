/*
 * Serves a small SOAP service over HTTP, one request for each connection. serve reads a request
 * with readRequest, records it, and takes a scripted reply if one is due; otherwise answer builds
 * the usual one, going through chunkAnswer for package chunks. The XML is read by nextTag, a plain
 * tag scanner on which bodyOperation and elementText are built. The setters and the serving thread
 * share the texts, the package, the scripts and the recorded requests under mutex_, which is not
 * recursive, so a method that holds it must not call another that locks it.
 */
#include "skylift/sim/UpWellPeer.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>

namespace skylift::sim {

namespace {

constexpr std::string_view headEnd = "\r\n\r\n";

// The next tag of an XML text from pos on: its name and whether it opens an element.
struct Tag {
    // A view into the scanned text, prefix included, so it must not outlive that text. For a
    // closing tag the slash is left out: "</S:Body>" gives "S:Body".
    std::string_view name;
    bool opening = false;
    bool selfClosing = false;
    std::size_t contentStart = 0;
};

// Moves pos past the tag it returns, so repeated calls walk the text in order. Declarations and
// other tags that begin with "<?" or "<!" are skipped. A tag without its ">" ends the scan like
// the end of the text.
std::optional<Tag> nextTag(std::string_view xml, std::size_t& pos) {
    for (;;) {
        const std::size_t open = xml.find('<', pos);
        if (open == std::string_view::npos || open + 1 >= xml.size()) {
            return std::nullopt;
        }
        const std::size_t close = xml.find('>', open);
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        pos = close + 1;
        const char first = xml[open + 1];
        if (first == '?' || first == '!') {
            continue;
        }
        Tag tag;
        tag.opening = first != '/';
        const std::size_t nameStart = open + (tag.opening ? 1 : 2);
        const std::size_t nameEnd = xml.find_first_of(" \t\r\n/>", nameStart);
        tag.name = xml.substr(nameStart, nameEnd - nameStart);
        tag.selfClosing = xml[close - 1] == '/';
        tag.contentStart = close + 1;
        return tag;
    }
}

// Drops the namespace prefix, so "S:Body" and "soapenv:Body" both compare equal to "Body",
// whatever prefix the client picked.
std::string_view localName(std::string_view name) {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The local name of the first element inside the Body, or an empty text.
std::string bodyOperation(std::string_view xml) {
    std::size_t pos = 0;
    bool inBody = false;
    while (const std::optional<Tag> tag = nextTag(xml, pos)) {
        // Only the tag right after the opening Body decides. If it is a closing tag, the Body is
        // empty and so is the operation, which answer turns into a fault.
        if (inBody) {
            return tag->opening ? std::string(localName(tag->name)) : std::string();
        }
        inBody = tag->opening && !tag->selfClosing && localName(tag->name) == "Body";
    }
    return {};
}

// Returns 0 when the head has no such header, so that a request without a body is accepted, and
// nothing when the header's value does not start with a number or overflows. The search begins at
// the first line break, which leaves out the request line.
std::optional<std::size_t> contentLength(std::string_view head) {
    constexpr std::string_view name = "content-length:";
    std::size_t lineStart = head.find("\r\n");
    while (lineStart != std::string_view::npos && lineStart + 2 < head.size()) {
        lineStart += 2;
        const std::size_t lineEnd = head.find("\r\n", lineStart);
        const std::string_view line = head.substr(lineStart, lineEnd - lineStart);
        if (line.size() >= name.size() &&
            std::equal(name.begin(), name.end(), line.begin(),
                       [](char a, char b) { return a == static_cast<char>(std::tolower(static_cast<unsigned char>(b))); })) {
            std::string_view value = line.substr(name.size());
            // A value of blanks alone gives npos here; the minimum limits it to the value's size,
            // as remove_prefix must not go past the end.
            value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
            std::size_t length = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), length);
            if (error != std::errc() || end == value.data()) {
                return std::nullopt;
            }
            return length;
        }
        lineStart = lineEnd;
    }
    return 0;
}

// Reads one request within the limits; nothing when the client went, or a limit was passed.
std::optional<UpWellPeer::Request> readRequest(const PeerConnection& connection) {
    std::string bytes;
    char buffer[8192];
    std::size_t end = std::string::npos;
    while ((end = bytes.find(headEnd)) == std::string::npos) {
        // Checked before each receive, so a client that never sends the empty line cannot make the
        // buffer grow without end.
        if (bytes.size() > UpWellPeer::maxHeadBytes) {
            return std::nullopt;
        }
        const long received = connection.receive(buffer, sizeof buffer);
        if (received <= 0) {
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(received));
    }
    UpWellPeer::Request request;
    request.head = bytes.substr(0, end + headEnd.size());
    // The last receive can carry the head past the limit and complete it at once, which the check
    // in the loop does not see.
    if (request.head.size() > UpWellPeer::maxHeadBytes) {
        return std::nullopt;
    }
    const std::optional<std::size_t> length = contentLength(request.head);
    if (!length || *length > UpWellPeer::maxBodyBytes) {
        return std::nullopt;
    }
    // The receive that completed the head may already have brought the start of the body, or all
    // of it.
    request.body = bytes.substr(request.head.size());
    while (request.body.size() < *length) {
        // Asks for no more than is missing: with 10000 bytes to come, first up to 8192, then the
        // rest.
        const long received = connection.receive(buffer, std::min(sizeof buffer, *length - request.body.size()));
        if (received <= 0) {
            return std::nullopt;
        }
        request.body.append(buffer, static_cast<std::size_t>(received));
    }
    // The body holds at least the announced length here, so this only cuts off bytes that arrived
    // with the head beyond it.
    request.body.resize(*length);
    request.operation = bodyOperation(request.body);
    return request;
}

// Escapes what would break element content. Quotes stay as they are, so the result does not suit
// an attribute value.
std::string escapeText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// The content goes in unescaped, so that elements can be nested; a caller with plain text passes
// it through escapeText first.
std::string element(std::string_view name, std::string_view content) {
    return "<u:" + std::string(name) + ">" + std::string(content) + "</u:" + std::string(name) + ">";
}

// For "getReleaseNote" the Body holds getReleaseNoteResponse, and in it getReleaseNoteReturn
// around the content, which must already be escaped.
std::string operationAnswer(const std::string& operation, std::string_view returnContent) {
    return UpWellPeer::httpAnswer(
        UpWellPeer::envelope(element(operation + "Response", element(operation + "Return", returnContent))));
}

std::string faultAnswer(std::string_view code, std::string_view faultString) {
    return UpWellPeer::httpAnswer(UpWellPeer::envelope("<S:Fault><faultcode>" + std::string(code) +
                                                       "</faultcode><faultstring>" + escapeText(faultString) +
                                                       "</faultstring></S:Fault>"),
                                  500);
}

const char* reasonPhrase(int status) {
    if (status >= 200 && status < 300) {
        return "OK";
    }
    return status == 500 ? "Internal Server Error" : "Error";
}

}  // namespace

std::string UpWellPeer::Request::elementText(std::string_view name) const {
    std::size_t pos = 0;
    while (const std::optional<Tag> tag = nextTag(body, pos)) {
        if (tag->opening && localName(tag->name) == name) {
            if (tag->selfClosing) {
                return {};
            }
            // The content ends at the next tag of any kind, and entities are not decoded. With no
            // further tag, substr stops at the end of the body.
            const std::size_t end = body.find('<', tag->contentStart);
            return body.substr(tag->contentStart, end - tag->contentStart);
        }
    }
    return {};
}

UpWellPeer::Reply UpWellPeer::Reply::close() { return Reply{}; }

UpWellPeer::Reply UpWellPeer::Reply::fault(std::string code, std::string faultString) {
    return Reply{Kind::Fault, std::move(code), std::move(faultString), {}};
}

UpWellPeer::Reply UpWellPeer::Reply::raw(std::string answer) { return Reply{Kind::Raw, {}, std::move(answer), {}}; }

UpWellPeer::Reply UpWellPeer::Reply::delayed(std::chrono::milliseconds delay) {
    return Reply{Kind::Delay, {}, {}, delay};
}

UpWellPeer::Reply UpWellPeer::Reply::silence() { return Reply{Kind::Silence, {}, {}, {}}; }

UpWellPeer::Reply UpWellPeer::Reply::cut() { return Reply{Kind::Cut, {}, {}, {}}; }

UpWellPeer::Reply UpWellPeer::Reply::stall() { return Reply{Kind::Stall, {}, {}, {}}; }

// The members are built in the order of their declaration, so the thread comes after the state
// that serve uses. The MD5 starts as that of no bytes, to agree with the empty package until
// setPackage is called.
UpWellPeer::UpWellPeer(std::uint16_t port, const std::string& host)
    : packageMd5_(md5Hex({})),
      listener_(host, port),
      thread_(listener_, [this](PeerConnection& connection) { serve(connection); }) {}

UpWellPeer::~UpWellPeer() = default;

std::string UpWellPeer::endpoint() const {
    return "http://127.0.0.1:" + std::to_string(port()) + "/Upwell/services/UpWellService";
}

void UpWellPeer::setReturnText(const std::string& operation, std::string text) {
    const std::lock_guard lock(mutex_);
    returnTexts_[operation] = std::move(text);
}

void UpWellPeer::setPackage(std::string bytes, std::size_t chunkSize) {
    const std::lock_guard lock(mutex_);
    // The digest must be taken before the bytes are moved away. Both change under one lock, so a
    // check never sees the MD5 of one package beside the bytes of another.
    packageMd5_ = md5Hex(bytes);
    package_ = std::move(bytes);
    // At least 1, because a chunk size of 0 would give empty chunks that never reach the end of a
    // package.
    chunkSize_ = std::max<std::size_t>(chunkSize, 1);
}

void UpWellPeer::setMismatchText(std::string text) {
    const std::lock_guard lock(mutex_);
    mismatchText_ = std::move(text);
}

void UpWellPeer::setMatchText(std::string text) {
    const std::lock_guard lock(mutex_);
    matchText_ = std::move(text);
}

void UpWellPeer::script(std::size_t request, Reply reply) {
    const std::lock_guard lock(mutex_);
    // Turns the count from now into the absolute number that serve looks up. After 3 recorded
    // requests, script(1, ...) is stored under 4. A second script for the same request replaces
    // the first.
    scripts_[requests_.size() + request] = std::move(reply);
}

// Returns a copy, so the caller can go through it while the peer records more.
std::vector<UpWellPeer::Request> UpWellPeer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

const std::string& UpWellPeer::serviceNamespace() {
    static const std::string value = SKYLIFT_SERVICE_NS;
    return value;
}

std::string UpWellPeer::envelope(std::string_view bodyContent) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:u=\"" +
           serviceNamespace() + "\"><S:Body>" + std::string(bodyContent) + "</S:Body></S:Envelope>";
}

std::string UpWellPeer::httpAnswer(std::string_view body, int status) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reasonPhrase(status) +
           "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + std::string(body);
}

std::string UpWellPeer::base64(std::string_view bytes) {
    // EVP_EncodeBlock writes 4 characters for each 3 bytes begun, and a terminating zero, for
    // which the 1 makes room. 5 bytes need 8 characters, so the text has 9 until it is cut to the
    // returned length, which leaves out the zero.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string UpWellPeer::md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // Two digits and the terminating zero; MD5's 16 bytes thus give 32 digits.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

void UpWellPeer::serve(PeerConnection& connection) {
    std::optional<Request> request = readRequest(connection);
    if (!request) {
        return;
    }
    std::optional<Reply> reply;
    {
        // The lock covers only the recording and the script. It must be free again before answer,
        // which locks it too, and before a pause or hold, during which a test may call requests.
        const std::lock_guard lock(mutex_);
        // Recorded before any reply, so requests that are then closed or stalled count too. The
        // size after this is the request's own number, starting at 1.
        requests_.push_back(*request);
        if (const auto scripted = scripts_.find(requests_.size()); scripted != scripts_.end()) {
            reply = std::move(scripted->second);
            scripts_.erase(scripted);
        }
    }
    if (!reply) {
        connection.sendAll(answer(*request));
        return;
    }
    switch (reply->kind) {
    case Reply::Kind::Close:
        return;
    case Reply::Kind::Fault:
        connection.sendAll(faultAnswer(reply->faultCode, reply->text));
        return;
    case Reply::Kind::Raw:
        connection.sendAll(reply->text);
        return;
    case Reply::Kind::Delay:
        // The answer is built after the pause, from the state at that time, and is sent only if
        // pause returns true.
        if (connection.pause(reply->delay)) {
            connection.sendAll(answer(*request));
        }
        return;
    case Reply::Kind::Silence:
        connection.holdUntilClosed();
        return;
    case Reply::Kind::Cut:
    case Reply::Kind::Stall: {
        // The head inside this text announces the full Content-Length, so the client can tell that
        // the body is short.
        const std::string whole = answer(*request);
        connection.sendAll(std::string_view(whole).substr(0, whole.size() / 2));
        if (reply->kind == Reply::Kind::Stall) {
            connection.holdUntilClosed();
        }
        return;
    }
    }
}

std::string UpWellPeer::answer(const Request& request) const {
    // Handled before the lock is taken, because chunkAnswer locks the mutex itself.
    if (request.operation == "downLoadLargeFile") {
        return chunkAnswer(request);
    }
    const std::lock_guard lock(mutex_);
    if (request.operation == "judgeDownloadIsSuccess") {
        return operationAnswer(request.operation,
                               escapeText(request.elementText("md5") == packageMd5_ ? matchText_ : mismatchText_));
    }
    if (request.operation.empty()) {
        return faultAnswer("S:Client", "no operation in the Body");
    }
    const auto text = returnTexts_.find(request.operation);
    // An operation with no set text is still answered with status 200 and an empty return, not
    // with a fault.
    return operationAnswer(request.operation, escapeText(text == returnTexts_.end() ? "" : text->second));
}

std::string UpWellPeer::chunkAnswer(const Request& request) const {
    const std::string positionText = request.elementText("position");
    long long position = 0;
    const auto [end, error] = std::from_chars(positionText.data(), positionText.data() + positionText.size(), position);
    // The whole text must be a number from 0 up: an empty text, "5x" and "-1" each get a fault
    // that quotes them.
    if (error != std::errc() || end != positionText.data() + positionText.size() || position < 0) {
        return faultAnswer("S:Client", "bad position '" + positionText + "'");
    }
    const std::lock_guard lock(mutex_);
    // A position past the end is moved back to it and yields an empty last chunk, as substr would
    // throw beyond the size.
    const std::size_t start = std::min(static_cast<std::size_t>(position), package_.size());
    const std::string chunk = package_.substr(start, chunkSize_);
    // With 12 bytes in chunks of 5, position 5 reaches 10 and is not the last, while position 10
    // gives 2 bytes, reaches 12 and is. A package of exactly 10 bytes ends at position 5, without
    // an extra empty chunk.
    const bool last = start + chunk.size() >= package_.size();
    return operationAnswer("downLoadLargeFile", element("bEof", last ? "1" : "0") + element("buffer", base64(chunk)) +
                                                    element("readSize", std::to_string(chunk.size())));
}

}  // namespace skylift::sim
