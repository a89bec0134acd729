#pragma once

#include "skylift/sim/LoopbackSocket.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace skylift::sim {

// A simulated FTP server on 127.0.0.1 for tests and for a developer's download: one account,
// passive mode only, files served from a root folder, every control line recorded. It never prints
// or logs the argument of PASS. As real servers do, a session starts in ASCII type (SIZE refused,
// line feeds sent as CR LF until "TYPE I"), a transfer ends with its final reply after the data link
// closes, and a wrong password is answered only after the refusal delay. A few scripted variations
// fail a transfer the ways a server can.
class FtpPeer {
public:
    enum class Variation {
        None,
        // RETR is answered 550.
        RefuseRetr,
        // The data link closes after half the bytes SIZE announced.
        ShortData,
        // The data link pauses halfway for the variation's pause.
        PauseData,
        // Every byte is sent, but the final reply says the transfer failed.
        FailAfterData,
        // TYPE is refused.
        RefuseType,
    };

    // How long a wrong password waits for its refusal unless a test says otherwise, as long as
    // the servers that slow down password guessing wait.
    static constexpr std::chrono::milliseconds defaultRefusalDelay{3000};

    static constexpr std::size_t maxLineBytes = 512;

    // Serves root to the account on host, which must be "127.0.0.1", at port, or at a port the
    // system picks for 0.
    FtpPeer(std::string root, std::string user, std::string password, std::uint16_t port = 0,
            const std::string& host = "127.0.0.1");
    ~FtpPeer();

    std::uint16_t port() const { return listener_.port(); }
    // The dotted host that PASV replies name; the peer's own address unless a test says otherwise.
    void setPassiveHost(std::string dottedHost);
    void setVariation(Variation variation, std::chrono::milliseconds pause = {});
    // SIZE is answered 550 while false, as by a server that does not tell sizes.
    void setSizeAnswered(bool answered);
    void setRefusalDelay(std::chrono::milliseconds delay);
    // Called on the peer's thread with each control line, the argument of PASS hidden.
    void setLog(std::function<void(const std::string&)> log);

    // Every control line ended by CR LF, without it, in the order they arrived.
    std::vector<std::string> controlLines() const;
    // The index of the first control line that arrived while a data link was already open.
    std::optional<std::size_t> dataLinkOpenAtLine() const;

private:
    struct Session;

    void serve(PeerConnection& connection);
    // The reply to one control line, after any transfer it starts; empty to close the connection.
    std::string answer(Session& session, const PeerConnection& control, const std::string& line);
    std::string login(Session& session, const PeerConnection& control, const std::string& password);
    std::string type(Session& session, const std::string& argument);
    // Sends the file on the data link between a 150 and the reply it answers.
    std::string retrieve(Session& session, const PeerConnection& control, const std::string& path);
    // The regular file the path names under the root, or nothing when it names none or leaves the root.
    std::optional<std::string> resolve(const std::string& path) const;
    void record(const std::string& line, bool dataLinkOpen);

    const std::string root_;
    const std::string user_;
    const std::string password_;
    mutable std::mutex mutex_;
    std::string passiveHost_ = "127.0.0.1";
    Variation variation_ = Variation::None;
    std::chrono::milliseconds pause_{0};
    bool sizeAnswered_ = true;
    std::chrono::milliseconds refusalDelay_ = defaultRefusalDelay;
    std::function<void(const std::string&)> log_;
    std::vector<std::string> lines_;
    std::optional<std::size_t> dataLinkOpenAtLine_;
    LoopbackListener listener_;
    // Last, so that it stops before the state it serves goes.
    ServingThread thread_;
};

}  // namespace skylift::sim
