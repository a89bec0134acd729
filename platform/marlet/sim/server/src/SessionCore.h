#pragma once

#include "FeedState.h"
#include "marlet/wire/Frame.h"
#include "marlet_wire.pb.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pricor {
class PricorBase;
}

namespace tolm::sim::detail {

// The protocol of one client connection, without its socket: it reads the client's frames and
// writes the frames to send into the given buffer. A session starts with the client's hello for a
// site its port serves; then it holds the client's subscriptions and sends their records.
class SessionCore {
public:
    static constexpr std::size_t kMaxSubscriptions = 4096;
    static constexpr std::size_t kMaxTextBytes = 64;

    SessionCore(const FeedState& feed, std::set<std::string> servedSites);

    // Reads the bytes that arrived. False when the connection is to be closed (after what was
    // written to out is sent): a broken or unreadable frame, a refused hello, a bye.
    bool receive(std::string_view bytes, std::string& out);

    bool spoke() const { return m_spoke; }
    // Why receive asked to close the connection.
    const std::string& closeReason() const { return m_closeReason; }
    bool live() const { return !m_site.empty(); }
    const std::string& site() const { return m_site; }
    const std::string& market() const { return m_market; }
    std::size_t subscriptionCount() const { return m_subscriptions.size(); }

    // The records of every subscription after a tick of the exchange.
    void sendTick(std::string& out);
    // Records given from outside, each to every subscription of its instrument and data type.
    void sendPushed(std::string_view market, std::string_view code, std::int32_t type,
                    const std::vector<marlet::wire::Record>& records, std::string& out);
    void sendTradeDateChange(std::string& out);
    void sendWelcome(std::string& out);

private:
    struct Subscription {
        std::string market;
        std::string code;
        std::int32_t type = 0;
        std::int32_t firstCount = 0;
        std::optional<std::size_t> instrument;
    };

    bool handle(const marlet::wire::ClientMessage& message, std::string& out);
    bool hello(const marlet::wire::Hello& hello, std::string& out);
    bool subscribe(const marlet::wire::Subscribe& subscribe, std::string& out);
    bool bye(const std::string& reason, std::string& out);
    bool closeFor(std::string reason);
    void sendInitial(std::int64_t id, const Subscription& subscription, std::string& out);
    void sendRecords(std::int64_t id, const Subscription& subscription, std::string& out);
    // Starts a records message of one subscription; add records, then finishRecords.
    marlet::wire::Records& startRecords(std::int64_t id, std::int32_t type, bool initial);
    void finishRecords(std::string& out);

    const FeedState& m_feed;
    std::set<std::string> m_servedSites;
    marlet::wire::FrameReader m_reader;
    marlet::wire::ClientMessage m_incoming;
    marlet::wire::ServerMessage m_outgoing;
    bool m_spoke = false;
    std::string m_closeReason;
    std::string m_site;
    std::string m_market;
    std::map<std::int64_t, Subscription> m_subscriptions;
};

}  // namespace tolm::sim::detail
