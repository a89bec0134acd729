/*
 * Runs an FTP server's side of a conversation, one control connection at a time, on the thread
 * that the constructor starts. serve cuts the incoming bytes into lines, records each one, and
 * sends back what answer returns for it. Login state, transfer type, restart offset and data
 * sockets live in a Session that lasts as long as its connection. Settings and recorded lines are
 * shared with the threads that call the public methods, so they are touched under mutex_. A
 * download needs USER, PASS and PASV before RETR.
 */
#include "skylift/sim/FtpPeer.h"

#include "skylift/sim/PeerProgram.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace skylift::sim {

namespace {

constexpr std::string_view lineEnd = "\r\n";
// Limits how long RETR waits, after its 150 reply, for a client that has not yet connected to the
// passive port.
constexpr std::chrono::milliseconds dataLinkWait{5000};

std::string upper(std::string text) {
    // The character is taken as unsigned because std::toupper is undefined for negative values,
    // which bytes above 127 can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The bytes as an ASCII-type transfer sends them: every line feed as CR LF.
std::string asciiType(std::string_view bytes) {
    std::string sent;
    // The reserve guesses one line feed in 64 bytes; more of them only cost a reallocation.
    sent.reserve(bytes.size() + bytes.size() / 64);
    for (const char byte : bytes) {
        // A carriage return already in the file is kept, so CR LF in the file goes out as CR CR
        // LF.
        if (byte == '\n') {
            sent += '\r';
        }
        sent += byte;
    }
    return sent;
}

// "h1,h2,h3,h4,p1,p2" of a PASV reply.
std::string passiveAddress(std::string dottedHost, std::uint16_t port) {
    std::replace(dottedHost.begin(), dottedHost.end(), '.', ',');
    // The port is split into its high and low byte: 50000 becomes 195,80, since 195 * 256 + 80 =
    // 50000.
    return dottedHost + "," + std::to_string(port / 256) + "," + std::to_string(port % 256);
}

}  // namespace

// What one control connection has set up so far.
struct FtpPeer::Session {
    std::string user;
    bool loggedIn = false;
    bool binary = false;
    // Set by PASV and cleared once RETR has taken its connection, so each transfer that gets that
    // far needs a new PASV.
    std::optional<LoopbackListener> passive;
    // The client's data connection, if it was accepted before RETR needed it.
    std::optional<Descriptor> dataLink;
    // The offset in the file, set by REST, at which RETR starts sending.
    std::size_t restart = 0;
};

// The thread may serve a client before this constructor returns, so thread_ has to be initialised
// after every member that serve uses.
FtpPeer::FtpPeer(std::string root, std::string user, std::string password, std::uint16_t port,
                 const std::string& host)
    : root_(std::move(root)),
      user_(std::move(user)),
      password_(std::move(password)),
      listener_(host, port),
      thread_(listener_, [this](PeerConnection& connection) { serve(connection); }) {}

FtpPeer::~FtpPeer() = default;

void FtpPeer::setPassiveHost(std::string dottedHost) {
    const std::lock_guard lock(mutex_);
    passiveHost_ = std::move(dottedHost);
}

void FtpPeer::setVariation(Variation variation, std::chrono::milliseconds pause) {
    const std::lock_guard lock(mutex_);
    // retrieve copies both values when it starts, so a change made during a transfer does not
    // affect that transfer.
    variation_ = variation;
    pause_ = pause;
}

void FtpPeer::setSizeAnswered(bool answered) {
    const std::lock_guard lock(mutex_);
    sizeAnswered_ = answered;
}

void FtpPeer::setRefusalDelay(std::chrono::milliseconds delay) {
    const std::lock_guard lock(mutex_);
    refusalDelay_ = delay;
}

void FtpPeer::setLog(std::function<void(const std::string&)> log) {
    const std::lock_guard lock(mutex_);
    log_ = std::move(log);
}

std::vector<std::string> FtpPeer::controlLines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
}

std::optional<std::size_t> FtpPeer::dataLinkOpenAtLine() const {
    const std::lock_guard lock(mutex_);
    return dataLinkOpenAtLine_;
}

void FtpPeer::serve(PeerConnection& connection) {
    Session session;
    if (!connection.sendAll("220 ready\r\n")) {
        return;
    }
    std::string pending;
    char buffer[1024];
    for (;;) {
        const std::size_t end = pending.find(lineEnd);
        if (end == std::string::npos) {
            // Without this limit a client that never ends its line would make pending grow without
            // bound.
            if (pending.size() > maxLineBytes) {
                return;
            }
            const long received = connection.receive(buffer, sizeof buffer);
            if (received <= 0) {
                return;
            }
            pending.append(buffer, static_cast<std::size_t>(received));
            continue;
        }
        if (end > maxLineBytes) {
            return;
        }
        const std::string line = pending.substr(0, end);
        // Only the finished line and its two end bytes are removed; commands that arrived in the
        // same read stay for the next rounds.
        pending.erase(0, end + lineEnd.size());
        // A zero wait picks up a data connection that is already there without delaying the reply.
        // It comes before record, so that this line is noted as arriving with the link open.
        if (session.passive && !session.dataLink) {
            session.dataLink = session.passive->accept(connection.stopSignal(), std::chrono::milliseconds(0));
        }
        record(line, session.dataLink.has_value());
        const std::string reply = answer(session, connection, line);
        if (reply.empty() || !connection.sendAll(reply)) {
            return;
        }
        if (upper(line.substr(0, 4)) == "QUIT") {
            return;
        }
    }
}

void FtpPeer::record(const std::string& line, bool dataLinkOpen) {
    std::function<void(const std::string&)> log;
    const bool pass = upper(line.substr(0, 5)) == "PASS ";
    {
        const std::lock_guard lock(mutex_);
        lines_.push_back(line);
        // Only the first such line is kept, as a zero-based index: if it is the fourth line, the
        // value is 3.
        if (dataLinkOpen && !dataLinkOpenAtLine_) {
            dataLinkOpenAtLine_ = lines_.size() - 1;
        }
        // The callback is copied so that it runs after the lock is released; it may then call
        // controlLines without a deadlock.
        log = log_;
    }
    if (log) {
        log(pass ? "PASS ****" : line);
    }
}

std::string FtpPeer::answer(Session& session, const PeerConnection& control, const std::string& line) {
    const std::size_t space = line.find(' ');
    // With no space, find gives npos and substr takes the whole line as the verb.
    const std::string verb = upper(line.substr(0, space));
    const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (verb == "USER") {
        session.user = argument;
        session.loggedIn = false;
        session.binary = false;
        return "331 password please\r\n";
    }
    if (verb == "PASS") {
        return login(session, control, argument);
    }
    if (verb == "QUIT") {
        return "221 bye\r\n";
    }
    // Everything below needs a login, so before it even an unknown verb gets 530 and not 502.
    if (!session.loggedIn) {
        return "530 please log in\r\n";
    }
    if (verb == "SIZE") {
        const std::optional<std::string> file = resolve(argument);
        const bool answered = [&] {
            const std::lock_guard lock(mutex_);
            return sizeAnswered_;
        }();
        if (!session.binary) {
            return "550 SIZE not allowed in ASCII mode\r\n";
        }
        return file && answered ? "213 " + std::to_string(std::filesystem::file_size(*file)) + "\r\n" : "550 no such file\r\n";
    }
    if (verb == "PASV") {
        // A link left from an earlier PASV is dropped, so the next transfer cannot use a
        // connection made to the old port.
        session.dataLink.reset();
        session.passive.emplace("127.0.0.1", 0);
        const std::lock_guard lock(mutex_);
        return "227 Entering Passive Mode (" + passiveAddress(passiveHost_, session.passive->port()) + ")\r\n";
    }
    if (verb == "REST") {
        // Text that is not a number gives 0, and a negative offset is raised to 0.
        session.restart = static_cast<std::size_t>(std::max(0LL, std::atoll(argument.c_str())));
        return "350 restarting at " + std::to_string(session.restart) + "\r\n";
    }
    if (verb == "RETR") {
        return retrieve(session, control, argument);
    }
    if (verb == "TYPE") {
        return type(session, upper(argument));
    }
    return "502 not implemented\r\n";
}

std::string FtpPeer::login(Session& session, const PeerConnection& control, const std::string& password) {
    session.loggedIn = session.user == user_ && password == password_;
    if (session.loggedIn) {
        return "230 logged in\r\n";
    }
    // The delay is copied out so that the wait does not hold the mutex and block the setters and
    // controlLines.
    const std::chrono::milliseconds delay = [&] {
        const std::lock_guard lock(mutex_);
        return refusalDelay_;
    }();
    return control.pause(delay) ? "530 login incorrect\r\n" : std::string();
}

std::string FtpPeer::type(Session& session, const std::string& argument) {
    const bool refused = [&] {
        const std::lock_guard lock(mutex_);
        return variation_ == Variation::RefuseType;
    }();
    // A refused TYPE leaves the session's type as it was. The argument must be exactly one letter,
    // so "A N" is refused too.
    if (refused || (argument != "I" && argument != "A")) {
        return "504 type not supported\r\n";
    }
    session.binary = argument == "I";
    return session.binary ? "200 type set to binary\r\n" : "200 type set to ASCII\r\n";
}

std::string FtpPeer::retrieve(Session& session, const PeerConnection& control, const std::string& path) {
    const std::optional<std::string> file = resolve(path);
    Variation variation = Variation::None;
    std::chrono::milliseconds pause{0};
    {
        const std::lock_guard lock(mutex_);
        variation = variation_;
        pause = pause_;
    }
    if (!file || variation == Variation::RefuseRetr) {
        return "550 cannot send " + path + "\r\n";
    }
    if (!session.passive) {
        return "425 use PASV first\r\n";
    }
    const std::string content = PeerProgram::readFile(*file);
    if (!control.sendAll("150 opening data connection\r\n")) {
        return {};
    }
    // serve may already have accepted the link, and then there is nothing to wait for.
    if (!session.dataLink) {
        session.dataLink = session.passive->accept(control.stopSignal(), dataLinkWait);
    }
    session.passive.reset();
    if (!session.dataLink) {
        return "425 no data connection\r\n";
    }
    // The socket moves into a local, so it closes when this method returns, before serve sends the
    // final reply.
    const PeerConnection data(std::move(*session.dataLink), control.stopSignal());
    // Moving from the optional leaves it holding an empty descriptor; without the reset, serve
    // would take the link as still open.
    session.dataLink.reset();
    // The offset is capped at the file size because substr throws beyond it. Restarting at 4 in a
    // 10-byte file sends 6 bytes; restarting at 12 sends none.
    const std::string_view rest = std::string_view(content).substr(std::min(session.restart, content.size()));
    const std::string sent = session.binary ? std::string(rest) : asciiType(rest);
    const std::string_view bytes = sent;
    const std::size_t half = bytes.size() / 2;
    // The order of these conditions is the script: first half, then a cut or a pause, then the
    // second half. With 7 bytes, ShortData sends 3.
    if (!data.sendAll(bytes.substr(0, half)) || variation == Variation::ShortData ||
        (variation == Variation::PauseData && !data.pause(pause)) || !data.sendAll(bytes.substr(half))) {
        return "426 transfer cut\r\n";
    }
    return variation == Variation::FailAfterData ? "451 local error in processing\r\n" : "226 transfer complete\r\n";
}

std::optional<std::string> FtpPeer::resolve(const std::string& path) const {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path root = fs::canonical(root_, error);
    if (error) {
        return std::nullopt;
    }
    // relative_path drops a leading slash, which would otherwise replace the root when joined.
    // Links and ".." are resolved before the check below, which compares whole path components, so
    // /srv/files2 does not count as inside /srv/files.
    const fs::path target = fs::weakly_canonical(root / fs::path(path).relative_path(), error);
    if (error || std::mismatch(root.begin(), root.end(), target.begin(), target.end()).first != root.end() ||
        !fs::is_regular_file(target, error)) {
        return std::nullopt;
    }
    return target.string();
}

}  // namespace skylift::sim
