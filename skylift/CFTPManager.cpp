/*
 * Drives an FTP session on one control socket and receives each file over a second socket. A
 * command goes through buildCommand, which records its line and kind, to sendCommand, which holds
 * back everything but USER and PASS until a PASS went out; readReply then takes one framed reply.
 * The working order is connect, log in, set the binary type, ask the size and download, because
 * downloadFile compares its byte count with the size fileSize stored. Connected sockets are
 * non-blocking, so poll bounds the waits, with limits shared by all clients.
 */
#include "skylift/CFTPManager.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Indexed by kind - User, so the order must match CommandKind from User to Appe: Size is 1014, and
// 1014 - 1001 = 13 picks "SIZE ". A verb added in only one of the two places shifts the ones after
// it.
constexpr const char* verbs[] = {"USER ", "PASS ", "QUIT ", "PWD ",  "TYPE ", "PASV ", "LIST ", "CWD ",  "DELE ",
                                 "RMD ",  "MKD ",  "RNFR ", "RNTO ", "SIZE ", "REST ", "RETR ", "STOR ", "APPE "};
constexpr std::size_t replyPieceBytes = 260;
constexpr std::size_t dataBlockBytes = 4096;
constexpr int sizeReply = 213;
constexpr int partialNameAttempts = 8;

using Clock = std::chrono::steady_clock;

// Guards currentWaits, which all clients in the process share.
std::mutex waitsMutex;
CFTPManager::Waits currentWaits;

// Waits for the events on the socket; false when the wait ran out first.
bool waitFor(int socket, short events, std::chrono::milliseconds wait) {
    pollfd fd{socket, events, 0};
    for (;;) {
        // A signal restarts the poll with the full wait, not with what was left of it. A result
        // above zero can also mean an error or a hang-up on the socket; the send, recv or
        // getsockopt that follows tells which.
        const int ready = ::poll(&fd, 1, static_cast<int>(wait.count()));
        if (ready >= 0 || errno != EINTR) {
            return ready > 0;
        }
    }
}

// A decimal number read as atoi reads one, held to the int range.
int decimal(const std::string& text) {
    // strtoll stops at the first character that is no digit, so a line end after the number does
    // no harm, and text without a number gives 0.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The end of the line that starts at start, past its line feed; npos while it has none.
std::size_t lineEnd(const std::string& text, std::size_t start) {
    const std::size_t feed = text.find('\n', start);
    return feed == std::string::npos ? feed : feed + 1;
}

// The new file of a transfer, in the destination's folder under a name of its own: it takes the
// destination's name on commit and is removed on every other way out.
class PartialFile {
public:
    // Tries up to eight random names, such as ".a.bin.123.part" for "a.bin". O_EXCL makes open
    // fail on a name already taken, so another file is never overwritten. When no attempt succeeds
    // the descriptor stays -1, which the caller must check before writing. Keeping the file in the
    // destination's folder lets commit rename it without crossing file systems.
    explicit PartialFile(std::filesystem::path destination) : destination_(std::move(destination)) {
        std::random_device seed;
        for (int attempt = 0; attempt < partialNameAttempts && descriptor_ < 0; ++attempt) {
            path_ = destination_;
            path_.replace_filename("." + destination_.filename().string() + "." + std::to_string(seed()) + ".part");
            descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        }
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    ~PartialFile() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
            ::unlink(path_.c_str());
        }
    }

    int descriptor() const { return descriptor_; }

    // Closes the file and gives it the destination's name: false, the file removed, when either failed.
    bool commit() {
        // The result of close counts because a file system may report a failed write only then.
        // The descriptor becomes -1 whatever the result, so the destructor neither closes it again
        // nor unlinks the path after a successful rename.
        const bool closed = ::close(descriptor_) == 0;
        descriptor_ = -1;
        if (closed && ::rename(path_.c_str(), destination_.c_str()) == 0) {
            return true;
        }
        ::unlink(path_.c_str());
        return false;
    }

private:
    std::filesystem::path destination_;
    std::filesystem::path path_;
    int descriptor_ = -1;
};

// A write may take only part of the bytes, so the pointer and the length move on until nothing is
// left. An interrupted write is repeated; any other error, or a write of zero bytes, ends in
// false.
bool writeAll(int file, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(file, bytes, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

// Sets the caller's variable to -1, which makes a second call on the same variable do nothing.
void closeSocket(int& socket) {
    if (socket >= 0) {
        ::close(socket);
    }
    socket = -1;
}

// Closes the socket on every way out of a scope.
struct SocketGuard {
    // A reference, not a copy: when openConnection or downloadFile has already closed the socket,
    // the guard sees -1 and does not close a descriptor number that may since belong to something
    // else.
    int& socket;
    ~SocketGuard() { closeSocket(socket); }
};

}  // namespace

// Returns a copy, so the lock is released before the caller starts to wait on a socket.
CFTPManager::Waits CFTPManager::waits() {
    const std::lock_guard lock(waitsMutex);
    return currentWaits;
}

void CFTPManager::setWaits(const Waits& waits) {
    const std::lock_guard lock(waitsMutex);
    currentWaits = waits;
}

// The control socket exists from construction on but is connected only by connectTo. If it could
// not be created it stays -1, and commands fail with -1.
CFTPManager::CFTPManager() : controlSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}

// QUIT passes sendCommand only after a PASS went out, so a client that never logged in just closes
// its socket. The reply to QUIT is not awaited.
CFTPManager::~CFTPManager() {
    buildCommand(Quit, "");
    if (controlSocket != -1) {
        sendCommand(controlSocket, lastCommand.data(), lastCommand.size());
    }
    closeSocket(controlSocket);
    loggedIn = false;
}

// A kind out of range returns early and leaves the last command and its kind unchanged. Size with
// "a.bin" gives "SIZE a.bin" and a line end; Base and the kinds after Appe have no verb and send
// the argument as it is.
std::string CFTPManager::buildCommand(int kind, const std::string& argument) {
    if (kind < Base || kind > Last) {
        return {};
    }
    lastCommandKind = kind;
    const std::string verb = kind >= User && kind <= Appe ? verbs[kind - User] : "";
    lastCommand = verb + argument + "\r\n";
    // The trace of a PASS command leaves the password out.
    std::printf("parseCommand: %s\n", kind == Pass ? (verb + "\r\n").c_str() : lastCommand.c_str());
    return lastCommand;
}

// The login check looks at lastCommandKind, not at the text, so buildCommand must have run for
// this command first.
int CFTPManager::sendCommand(int socket, const char* text, std::size_t length) {
    if (lastCommandKind != User && lastCommandKind != Pass && !loggedIn) {
        return -1;
    }
    if (socket < 0 || !waitFor(socket, POLLOUT, waits().send)) {
        return -1;
    }
    while (length > 0) {
        // MSG_NOSIGNAL turns a send to a closed connection into an error return; without it
        // SIGPIPE would end the process by default. A partial send moves the pointer on, and a
        // full socket buffer waits again for room.
        const ssize_t sent = ::send(socket, text, length, MSG_NOSIGNAL);
        if (sent > 0) {
            text += sent;
            length -= static_cast<std::size_t>(sent);
        } else if (sent < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(socket, POLLOUT, waits().send)) {
                return -1;
            }
        } else {
            return -2;
        }
    }
    return 0;
}

std::string CFTPManager::readReply(int socket) {
    if (socket == -1) {
        return {};
    }
    // Left-over bytes belong to the socket they came from, so a change of socket drops them.
    if (socket != pendingSocket) {
        pendingReplies.clear();
        pendingSocket = socket;
    }
    // One deadline covers the whole reply, so a server that sends a few bytes at a time cannot
    // stretch the wait. The time left is rounded up, so a last fraction of a millisecond does not
    // become a wait of zero.
    const Clock::time_point deadline = Clock::now() + waits().reply;
    // One recv can bring two replies, such as 150 and 226 for a small file. The second is then
    // already complete here and is returned without touching the socket.
    std::size_t length = replyLength(pendingReplies);
    while (length == 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !waitFor(socket, POLLIN, left)) {
            break;
        }
        char piece[replyPieceBytes];
        const ssize_t received = ::recv(socket, piece, sizeof piece, 0);
        if (received < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue;
        }
        if (received <= 0) {
            break;
        }
        pendingReplies.append(piece, static_cast<std::size_t>(received));
        length = replyLength(pendingReplies);
    }
    // A reply cut by the wait or by the server's close is all there is to read.
    const std::size_t taken = length == 0 ? pendingReplies.size() : length;
    lastReply = pendingReplies.substr(0, taken);
    pendingReplies.erase(0, taken);
    return lastReply;
}

// Non-blocking mode is set before connect, so that the connect wait applies, and stays on
// afterwards; this is why the send and receive loops handle EAGAIN.
int CFTPManager::openConnection(int& socket, const std::string& host, int port) {
    if (socket == -1) {
        return -1;
    }
    const int flags = ::fcntl(socket, F_GETFL);
    if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0) {
        return -1;
    }
    std::printf("Address: %s %d\n", host.c_str(), port);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // inet_pton accepts only a dotted address, so a host name is not resolved. It and a port
    // outside 0 to 65535, such as the -1 from parsePassiveAddress, go straight to the failure
    // path, which closes the socket.
    if (port >= 0 && port <= 65535 && ::inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1) {
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            std::printf("Connect Immediately!!!\n");
            return 0;
        }
        // A non-blocking connect is complete only when the socket reports no error.
        int error = 0;
        socklen_t length = sizeof error;
        // errno must still be the one connect set, so no call that could change it may come
        // between the two. Being writable only means that the attempt has ended; SO_ERROR says
        // whether it succeeded.
        if (errno == EINPROGRESS && waitFor(socket, POLLOUT, waits().connect) &&
            ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
            return 0;
        }
    }
    closeSocket(socket);
    std::fprintf(stderr, "cannot connect server!!\n");
    return -1;
}

int CFTPManager::connectTo(const std::string& address) {
    // "HOST:2121" splits into the host and port 2121. A colon in first place does not split: the
    // whole text stays the host, with port 21. The host is kept because openDataLink dials it
    // again.
    const std::size_t colon = address.find(':');
    std::string port = "21";
    serverHost = address;
    if (colon != std::string::npos && colon > 0) {
        serverHost = address.substr(0, colon);
        port = address.substr(colon + 1);
    }
    serverPort = decimal(port);
    std::printf("IP: %s port: %d\n", serverHost.c_str(), serverPort);
    if (openConnection(controlSocket, serverHost, serverPort) != 0) {
        return -1;
    }
    const std::string greeting = readReply(controlSocket);
    std::printf("@@@@Response: %s", greeting.c_str());
    return replyCode(greeting);
}

int CFTPManager::sendUser(const std::string& user) {
    userName = user;
    return loginStep(User, user);
}

int CFTPManager::sendPassword(const std::string& pass) {
    password = pass;
    return loginStep(Pass, pass);
}

std::int64_t CFTPManager::fileSize(const std::string& remotePath) {
    // Cleared before the request, so a failed SIZE leaves no size from an earlier file for
    // downloadFile to compare with.
    announcedSize.reset();
    if (command(Size, remotePath) != 0) {
        return -1;
    }
    const std::string reply = readReply(controlSocket);
    std::printf("@@@@Response: %s\n", reply.c_str());
    if (replyCode(reply) != sizeReply) {
        return -1;
    }
    std::printf("strData: %s\n", reply.size() > 4 ? reply.c_str() + 4 : "");
    const std::int64_t size = sizeFromReply(reply);
    if (size >= 0) {
        announcedSize = size;
    }
    return size;
}

int CFTPManager::binaryType() {
    if (command(Type, "I") != 0) {
        return -1;
    }
    const std::string reply = readReply(controlSocket);
    std::printf("@@@@Response: %s\n", reply.c_str());
    return replyCode(reply);
}

std::string CFTPManager::passiveMode() {
    if (command(Pasv, "") != 0) {
        return {};
    }
    return readReply(controlSocket);
}

// The PASV reply is cut to the part in parentheses, split at commas and turned into a port, which
// openConnection dials. When PASV or the parsing fails, the data socket is left open, and the
// caller must close it.
int CFTPManager::openDataLink(int& dataSocket) {
    const std::string reply = passiveMode();
    if (reply.empty()) {
        return -1;
    }
    std::vector<std::string> fields;
    splitText(passiveFields(reply), fields, ",");
    int port = 0;
    std::string host;
    if (parsePassiveAddress(fields, port, host) != 0) {
        return -1;
    }
    // The reply's host is not dialled: the data link goes where the control connection went.
    return openConnection(dataSocket, serverHost, port);
}

// Appends to the list without clearing it. "a,,b" gives "a" and then ",b", because the delimiter
// now stands in first place and stops the loop. An empty delimiter gives the whole text as one
// field.
int CFTPManager::splitText(std::string text, std::vector<std::string>& list, const std::string& delimiter) {
    std::size_t position = 0;
    while (!delimiter.empty() && (position = text.find(delimiter)) != std::string::npos && position > 0) {
        list.push_back(text.substr(0, position));
        text.erase(0, position + delimiter.size());
    }
    list.push_back(text);
    return 0;
}

int CFTPManager::parsePassiveAddress(const std::vector<std::string>& fields, int& port, std::string& host) {
    if (fields.size() < 6) {
        return -1;
    }
    host = fields[0] + "." + fields[1] + "." + fields[2] + "." + fields[3];
    // The last two fields are the high and the low byte of the port: 19 and 137 give 19 * 256 +
    // 137 = 5001. The sum is made in long long, so huge fields cannot overflow it; a result beyond
    // int becomes -1.
    const long long value = decimal(fields[fields.size() - 1]) + 256LL * decimal(fields[fields.size() - 2]);
    port = value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : -1;
    return 0;
}

int CFTPManager::readData(int socket, char* buffer, std::size_t length) {
    long received = 0;
    switch (receiveData(socket, buffer, length, waits().data, received)) {
    case DataRead::Received: return static_cast<int>(received);
    case DataRead::Quiet: return 0;
    case DataRead::Closed:
    case DataRead::Failed: break;
    }
    return -2;
}

int CFTPManager::downloadFile(const std::string& remotePath, const std::string& localPath) {
    // The guard comes right after the socket, so each return below closes it.
    int dataSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const SocketGuard dataGuard{dataSocket};
    if (openDataLink(dataSocket) != 0) {
        std::printf("@@@@ Create Data Link error!!!\n");
        return -1;
    }
    // REST 0 asks the server to start at the first byte. Its reply is read to keep replies in step
    // with commands, but its code is not checked.
    if (command(Rest, std::to_string(0)) != 0) {
        return -1;
    }
    std::printf("@@@@Response: %s\n", readReply(controlSocket).c_str());
    // RETR goes out only after the data link is open, since the server sends the file over that
    // link.
    if (command(Retr, remotePath) != 0) {
        return -1;
    }
    const std::string reply = readReply(controlSocket);
    std::printf("@@@@Response: %s\n", reply.c_str());
    // Only a transfer the server starts creates a file.
    if (const int code = replyCode(reply); code != 125 && code != 150) {
        return -1;
    }
    PartialFile file("./" + localPath);
    std::int64_t total = 0;
    if (file.descriptor() < 0 || !receiveFile(dataSocket, file.descriptor(), total)) {
        return -1;
    }
    // Our end is closed before the wait for the final reply, so the data link does not stay open
    // for up to the whole reply wait.
    closeSocket(dataSocket);
    // The end of the data link says nothing of the transfer: the server's final reply does.
    const std::string last = readReply(controlSocket);
    std::printf("@@@@Response: %s\n", last.c_str());
    if (const int code = replyCode(last); code != 226 && code != 250) {
        return -1;
    }
    // The length is compared only when fileSize succeeded before, and the stored size is not tied
    // to a path, so fileSize must have been asked about this same file.
    if (announcedSize && total != *announcedSize) {
        return -1;
    }
    // The rename is the last step: each earlier return leaves the new file to its destructor,
    // which removes it.
    return file.commit() ? 0 : -1;
}

int CFTPManager::replyCode(const std::string& reply) {
    if (reply.size() < 3 || !isDigit(reply[0]) || !isDigit(reply[1]) || !isDigit(reply[2])) {
        return 0;
    }
    return (reply[0] - '0') * 100 + (reply[1] - '0') * 10 + (reply[2] - '0');
}

std::size_t CFTPManager::replyLength(const std::string& text) {
    const std::size_t first = lineEnd(text, 0);
    if (first == std::string::npos) {
        return 0;
    }
    // A first line without a code, or without "-" after it, is a whole reply by itself, so
    // readReply does not wait for a closing line that would never come.
    if (text.size() < 4 || replyCode(text) == 0 || text[3] != '-') {
        return first;
    }
    // A multi-line reply ends with the line that starts with its code and a space.
    for (std::size_t start = first; start < text.size();) {
        const std::size_t end = lineEnd(text, start);
        if (end == std::string::npos) {
            return 0;
        }
        // The length test keeps start + 3 inside this line. Inner lines that begin with the same
        // code and "-" do not end the reply; only the code and a space do.
        if (text.compare(start, 3, text, 0, 3) == 0 && end - start > 3 && text[start + 3] == ' ') {
            return end;
        }
        start = end;
    }
    return 0;
}

std::int64_t CFTPManager::sizeFromReply(const std::string& reply) {
    if (replyCode(reply) != sizeReply) {
        return -1;
    }
    const std::string digits = reply.size() > 4 ? reply.substr(4) : std::string();
    // strtoll reports a number too large for long long only through errno and does not clear it on
    // success, so an old ERANGE would otherwise spoil a good size.
    errno = 0;
    const long long size = std::strtoll(digits.c_str(), nullptr, 10);
    return size >= 0 && errno != ERANGE ? size : -1;
}

std::string CFTPManager::passiveFields(const std::string& reply) {
    const std::size_t open = reply.find('(');
    // Without "(" the text starts at the beginning of the reply, and without ")" it runs to the
    // end.
    const std::size_t start = open == std::string::npos ? 0 : open + 1;
    const std::size_t close = reply.find(')', start);
    return reply.substr(start, close == std::string::npos ? std::string::npos : close - start);
}

// Any failure to send, -1 or -2, comes back as -1, so a result of 0 or more is a reply code, with
// 0 for a reply that has none.
int CFTPManager::loginStep(int kind, const std::string& argument) {
    if (command(kind, argument) != 0) {
        return -1;
    }
    // Once a PASS went out every command may go, whatever the server answers to it.
    loggedIn = loggedIn || kind == Pass;
    const std::string reply = readReply(controlSocket);
    std::printf("Response: %s\n", reply.c_str());
    return replyCode(reply);
}

int CFTPManager::command(int kind, const std::string& argument) {
    buildCommand(kind, argument);
    if (controlSocket == -1) {
        return -1;
    }
    return sendCommand(controlSocket, lastCommand.data(), lastCommand.size());
}

// Adds to total, so the caller must start it at 0. The transfer wait begins anew for each block: a
// long download may take any time as long as data keeps arriving.
bool CFTPManager::receiveFile(int dataSocket, int file, std::int64_t& total) {
    std::vector<char> buffer(dataBlockBytes);
    long received = 0;
    for (;;) {
        switch (receiveData(dataSocket, buffer.data(), buffer.size(), waits().transfer, received)) {
        case DataRead::Received:
            if (!writeAll(file, buffer.data(), static_cast<std::size_t>(received))) {
                return false;
            }
            std::printf("Num:%ld\n", received);
            total += received;
            break;
        case DataRead::Closed: return true;
        case DataRead::Quiet:
        case DataRead::Failed: return false;
        }
    }
}

// Sets received only when it returns Received. The length must be above zero, because recv returns
// 0 for an empty buffer too, and that would read as Closed. A wake-up without data waits again
// with the full wait.
CFTPManager::DataRead CFTPManager::receiveData(int socket, char* buffer, std::size_t length,
                                               std::chrono::milliseconds wait, long& received) {
    for (;;) {
        if (!waitFor(socket, POLLIN, wait)) {
            return DataRead::Quiet;
        }
        const ssize_t count = ::recv(socket, buffer, length, 0);
        if (count > 0) {
            received = static_cast<long>(count);
            return DataRead::Received;
        }
        if (count == 0) {
            return DataRead::Closed;
        }
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
            return DataRead::Failed;
        }
    }
}
