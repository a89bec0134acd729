#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvane::tessel::comm::sim {

// How a simulated market server starts.
struct MarketServerSimOptions {
    // On 127.0.0.1; 0 lets the system choose.
    std::uint16_t port = 0;
    // Empty: the server asks for no access exchange.
    std::string accessId;
    std::string accessSecret;
    std::uint64_t seed = 1;
    // Between two ticks of the exchange; 0 ticks only on Tick().
    std::chrono::milliseconds tickInterval{500};
    // Replies longer than this go out compressed.
    std::size_t compressAbove = 64 * 1024;
};

// One packet as the server received it.
struct ReceivedPacket {
    enum class Kind { Th, Tk };

    Kind kind;
    // The TH id, or the interface id of a TK packet joined from its two halves.
    std::int32_t id;
    // Of a TK packet.
    std::int32_t sequence;
    std::string body;
    // Every byte of the packet as it arrived: magic, header and body.
    std::string wire;
};

// How the server answers the next request of an interface, in place of its own answer.
struct ScriptedReply {
    std::chrono::milliseconds delay{0};
    // No reply at all.
    bool silent = false;
    // The reply body; the server's own answer when none.
    std::optional<std::string> body;
    // Sent as they are, the body unchanged; when none, the server compresses long bodies itself.
    std::optional<std::uint8_t> flags;
    // Answers under another sequence number.
    std::optional<std::int32_t> sequence;
    // Only the first half of the reply packet goes out; the connection stays open.
    bool cut = false;
};

// The simulated market server on 127.0.0.1: it greets each connection with a challenge when it has an
// access id, checks the proof and sends the login result, answers the information, list, search and
// custom-list requests from the simulated exchange (other interfaces get an error result), echoes
// heartbeats, and pushes the ticks of each connection's subscribed instruments on every tick of the
// exchange. It runs on a thread of its own; the operations below may be called from any other thread
// and return once they took effect. Tests script its replies and make it misbehave.
class MarketServerSim {
public:
    // Binds the port and starts; std::runtime_error when the port cannot be used.
    explicit MarketServerSim(MarketServerSimOptions options);
    ~MarketServerSim();
    MarketServerSim(const MarketServerSim&) = delete;
    MarketServerSim& operator=(const MarketServerSim&) = delete;

    std::uint16_t Port() const;

    // Every packet received so far, in arrival order over all connections.
    std::vector<ReceivedPacket> Received() const;
    // Waits until count received packets pass the filter; false when the time ran out first.
    bool WaitForPackets(const std::function<bool(const ReceivedPacket&)>& filter, std::size_t count,
                        std::chrono::milliseconds timeout) const;
    // Connections accepted so far, and those open now.
    std::size_t AcceptedCount() const;
    std::size_t ConnectionCount() const;
    // Key texts ("600000.SH.S") subscribed on any open connection, in key-text order.
    std::vector<std::string> Subscriptions() const;

    // Queues a scripted reply for the next request of the interface; several are used in order.
    void Script(std::int32_t interfaceId, ScriptedReply reply);
    // The login result of later proofs that check out; non-zero refuses them. A wrong proof gets 1.
    void SetLoginResult(std::int32_t result);
    // Writes the bytes as they are to every open connection.
    void SendRaw(const std::string& bytes);
    // Closes every open connection; the port stays open.
    void DropConnections();
    // Connections accepted while set are never answered: no challenge, no reply, no push.
    void SetSilent(bool silent);
    // Advances the exchange once and pushes the ticks.
    void Tick();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::comm::sim
