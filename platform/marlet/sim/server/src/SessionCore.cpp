/*
 * Turns the bytes of one client into protocol messages and appends the framed answers to the
 * caller's buffer. receive cuts the frames and passes each parsed message to handle, whose false
 * ends the connection. A hello must be accepted before a subscribe or unsubscribe, since it sets
 * the site and market that later messages are built from. The send methods then walk the stored
 * subscriptions and read the feed when the owner calls them. Outgoing messages share one
 * m_outgoing, so each is cleared, filled and framed before the next is begun.
 */
#include "SessionCore.h"

#include "RecordBuilder.h"
#include "marlet/sim/SiteList.h"

#include <pricor/pricor.h>

#include <algorithm>

namespace tolm::sim::detail {

using marlet::wire::ClientMessage;

// The feed is held by reference and read on every send, so it must outlive the session.
SessionCore::SessionCore(const FeedState& feed, std::set<std::string> servedSites)
    : m_feed(feed), m_servedSites(std::move(servedSites)) {}

bool SessionCore::receive(std::string_view bytes, std::string& out) {
    // Stays true once set; an empty read does not count as the client speaking.
    m_spoke = m_spoke || !bytes.empty();
    m_reader.append(bytes);
    // One read may complete several frames, so they are handled until next gives none.
    while (const std::optional<std::string_view> frame = m_reader.next()) {
        if (!m_incoming.ParseFromArray(frame->data(), static_cast<int>(frame->size()))) {
            return closeFor("an unreadable message");
        }
        // Frames behind the one that ended the session are left unhandled.
        if (!handle(m_incoming, out)) {
            return false;
        }
    }
    // The loop ends the same way for a lack of bytes and for a broken reader; only broken tells
    // them apart.
    return !m_reader.broken() || closeFor("a frame longer than 1 MiB");
}

// Returns false so that callers can pass it straight on as their own result. It writes nothing to
// the client; bye does that first and then comes here.
bool SessionCore::closeFor(std::string reason) {
    m_closeReason = std::move(reason);
    return false;
}

bool SessionCore::handle(const ClientMessage& message, std::string& out) {
    switch (message.body_case()) {
    case ClientMessage::kHello: return hello(message.hello(), out);
    // Answered even before a hello; the nonce goes back unchanged.
    case ClientMessage::kPing: {
        m_outgoing.Clear();
        m_outgoing.mutable_pong()->set_nonce(message.ping().nonce());
        marlet::wire::appendFrame(out, m_outgoing);
        return true;
    }
    case ClientMessage::kBye: return closeFor("the client said bye");
    case ClientMessage::kSubscribe:
        return live() ? subscribe(message.subscribe(), out) : bye("a hello comes first", out);
    case ClientMessage::kUnsubscribe:
        if (!live()) {
            return bye("a hello comes first", out);
        }
        // Erasing an id that is not held does nothing, so a repeated unsubscribe is harmless.
        m_subscriptions.erase(message.unsubscribe().id());
        return true;
    case ClientMessage::BODY_NOT_SET: return true;  // a message of a newer client; nothing to do
    }
    return true;
}

bool SessionCore::bye(const std::string& reason, std::string& out) {
    m_outgoing.Clear();
    m_outgoing.mutable_bye()->set_reason(reason);
    marlet::wire::appendFrame(out, m_outgoing);
    return closeFor(reason);
}

// All checks come before any member changes. A second hello for the same site passes them, gets a
// fresh welcome and keeps the subscriptions.
bool SessionCore::hello(const marlet::wire::Hello& hello, std::string& out) {
    if (hello.version() != marlet::wire::kProtocolVersion) {
        return bye("protocol version " + std::to_string(hello.version()) + " is not spoken here", out);
    }
    if (live() && hello.site() != m_site) {
        return bye("a connection serves one site", out);
    }
    if (!m_servedSites.count(hello.site())) {
        // The name is the client's own text, so at most its first 64 bytes are echoed.
        return bye("site " + hello.site().substr(0, kMaxTextBytes) + " is not served on this port", out);
    }
    m_site = hello.site();
    m_market = siteMarket(m_site);
    sendWelcome(out);
    return true;
}

void SessionCore::sendWelcome(std::string& out) {
    m_outgoing.Clear();
    marlet::wire::Welcome& welcome = *m_outgoing.mutable_welcome();
    welcome.set_version(marlet::wire::kProtocolVersion);
    welcome.set_site(m_site);
    welcome.set_trading_day(m_feed.exchange.tradingDay());
    // A site without listed servers still gets its welcome, with an empty server list.
    if (const auto servers = m_feed.siteServers.find(m_site); servers != m_feed.siteServers.end()) {
        for (const ListedServer& server : servers->second) {
            marlet::wire::ServerEntry& entry = *welcome.add_servers();
            entry.set_host(server.host);
            entry.set_port(static_cast<std::uint32_t>(server.port));
            entry.set_name(server.name);
        }
    }
    welcome.set_level2(m_feed.level2(m_market));
    for (const Instrument& instrument : m_feed.exchange.instruments()) {
        if (instrument.market == m_market) {
            buildInstrument(instrument, *welcome.add_instruments());
        }
    }
    marlet::wire::appendFrame(out, m_outgoing);
}

bool SessionCore::subscribe(const marlet::wire::Subscribe& subscribe, std::string& out) {
    // An id already held replaces its entry and does not grow the map, so it passes even at the
    // limit. With 4096 held, a new id ends the connection.
    if (!m_subscriptions.count(subscribe.id()) && m_subscriptions.size() >= kMaxSubscriptions) {
        return bye("more than " + std::to_string(kMaxSubscriptions) + " subscriptions", out);
    }
    if (subscribe.market().size() > kMaxTextBytes || subscribe.code().size() > kMaxTextBytes) {
        return true;  // no instrument has such a name; nothing will ever match
    }
    Subscription subscription;
    subscription.market = subscribe.market();
    subscription.code = subscribe.code();
    subscription.type = subscribe.type();
    subscription.firstCount = subscribe.first_count();
    // Looked up once, here; ticks reuse the index, which relies on the exchange keeping its
    // instruments in the same positions. A name that is not found is stored too, and sendPushed
    // can still match it by text.
    subscription.instrument = m_feed.exchange.indexOf(subscription.market, subscription.code);
    // The local is moved from here, so the code below must use the stored entry.
    const auto [entry, added] = m_subscriptions.insert_or_assign(subscribe.id(), std::move(subscription));
    (void)added;
    if (subscribe.initial()) {
        sendInitial(entry->first, entry->second, out);
    }
    return true;
}

// The returned reference points into m_outgoing and holds only until the next message is started.
// A message that is never finished is simply dropped by the next Clear.
marlet::wire::Records& SessionCore::startRecords(std::int64_t id, std::int32_t type, bool initial) {
    m_outgoing.Clear();
    marlet::wire::Records& records = *m_outgoing.mutable_records();
    records.set_id(id);
    records.set_type(type);
    records.set_initial(initial);
    return records;
}

void SessionCore::finishRecords(std::string& out) { marlet::wire::appendFrame(out, m_outgoing); }

// The current snapshot at once, or the latest notices of the market, oldest first.
void SessionCore::sendInitial(std::int64_t id, const Subscription& subscription, std::string& out) {
    if (subscription.type == pricor::kTypeNotice) {
        if (subscription.market != "SH" && subscription.market != "SZ") {
            return;
        }
        const auto& notices = m_feed.exchange.notices(subscription.market);
        // A negative firstCount becomes 0. With 10 notices and a firstCount of 3, count is 3 and
        // the loop starts at index 7.
        const std::size_t count = std::min<std::size_t>(notices.size(), std::max(subscription.firstCount, 0));
        if (count == 0) {
            return;
        }
        marlet::wire::Records& records = startRecords(id, subscription.type, true);
        for (auto notice = notices.end() - static_cast<std::ptrdiff_t>(count); notice != notices.end(); ++notice) {
            buildNotice(*notice, *records.add_records());
        }
        finishRecords(out);
        return;
    }
    if (!subscription.instrument) {
        return;
    }
    const std::size_t index = *subscription.instrument;
    marlet::wire::Records& records = startRecords(id, subscription.type, true);
    // The record is added before the builder reports success, so on false the whole message is
    // left unsent.
    if (buildSnapshot(subscription.type, m_feed.exchange.instruments()[index], m_feed.exchange.quote(index),
                      *records.add_records())) {
        finishRecords(out);
    }
}

// The map is ordered, so records go out by ascending id.
void SessionCore::sendTick(std::string& out) {
    for (const auto& [id, subscription] : m_subscriptions) {
        sendRecords(id, subscription, out);
    }
}

// A tick's records of one subscription: its snapshot, each of the tick's trades, or each new
// notice of its market, one message apiece.
void SessionCore::sendRecords(std::int64_t id, const Subscription& subscription, std::string& out) {
    const Exchange& exchange = m_feed.exchange;
    if (subscription.type == pricor::kTypeNotice) {
        if (subscription.market != "SH" && subscription.market != "SZ") {
            return;
        }
        const auto& notices = exchange.notices(subscription.market);
        // The new notices are the tail of the list: with 12 notices and 2 new ones, the loop
        // starts at index 10. The count must not exceed the size of the list; 0 sends nothing.
        const std::size_t added = exchange.newNotices(subscription.market);
        for (auto notice = notices.end() - static_cast<std::ptrdiff_t>(added); notice != notices.end(); ++notice) {
            buildNotice(*notice, *startRecords(id, subscription.type, false).add_records());
            finishRecords(out);
        }
        return;
    }
    if (!subscription.instrument) {
        return;
    }
    const std::size_t index = *subscription.instrument;
    // A tick without trades in this instrument sends nothing.
    if (subscription.type == pricor::kTypeTransaction) {
        for (const Trade& trade : exchange.trades(index)) {
            buildTrade(trade, *startRecords(id, subscription.type, false).add_records());
            finishRecords(out);
        }
        return;
    }
    marlet::wire::Records& records = startRecords(id, subscription.type, false);
    if (buildSnapshot(subscription.type, exchange.instruments()[index], exchange.quote(index), *records.add_records())) {
        finishRecords(out);
    }
}

// Matches by market, code and type, not by index. Two matching subscriptions and three records
// give six messages, all of one id before the next.
void SessionCore::sendPushed(std::string_view market, std::string_view code, std::int32_t type,
                             const std::vector<marlet::wire::Record>& records, std::string& out) {
    for (const auto& [id, subscription] : m_subscriptions) {
        if (subscription.market != market || subscription.code != code || subscription.type != type) {
            continue;
        }
        for (const marlet::wire::Record& record : records) {
            *startRecords(id, type, false).add_records() = record;
            finishRecords(out);
        }
    }
}

// Uses the market set by hello and sends its full instrument list again, while the subscriptions
// stay as they are.
void SessionCore::sendTradeDateChange(std::string& out) {
    m_outgoing.Clear();
    marlet::wire::TradeDateChange& change = *m_outgoing.mutable_trade_date_change();
    change.set_market(m_market);
    change.set_trading_day(m_feed.exchange.tradingDay());
    for (const Instrument& instrument : m_feed.exchange.instruments()) {
        if (instrument.market == m_market) {
            buildInstrument(instrument, *change.add_instruments());
        }
    }
    marlet::wire::appendFrame(out, m_outgoing);
}

}  // namespace tolm::sim::detail
