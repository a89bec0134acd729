/*
 * Turns a server's byte stream into events for the client. Bytes go into the frame reader; next()
 * takes out one frame at a time, parses it into a reused protobuf message and lets event() convert
 * that into one alternative of the variant. A set m_problem is the broken state: from then on
 * next() gives nothing, so the caller must check broken() to tell a dead stream from one that
 * needs more bytes.
 */
#include "InboundReader.h"

#include "marlet/wire/RecordCodec.h"

namespace tolm::detail {
namespace {

// Serves both a welcome and a trade-date change; the table keeps the message's order.
template <typename Instruments>
InstrumentTable tableOf(const Instruments& instruments) {
    InstrumentTable table;
    table.reserve(static_cast<std::size_t>(instruments.size()));
    for (const marlet::wire::Instrument& instrument : instruments) {
        auto detail = std::make_shared<rqservice::CInstrumentDetail>();
        detail->m_strMarket = instrument.market();
        detail->m_strCode = instrument.code();
        detail->m_strName = instrument.name();
        detail->m_dUpperLimitPrice = instrument.upper_limit();
        detail->m_dLowerLimitPrice = instrument.lower_limit();
        detail->m_nFlags = instrument.flags();
        table.push_back(std::move(detail));
    }
    return table;
}

}  // namespace

std::optional<InboundEvent> InboundReader::next() {
    // Loops instead of returning after one frame, so a message that yields no event does not hide
    // the complete frames behind it.
    while (!broken()) {
        const std::optional<std::string_view> frame = m_frames.next();
        if (!frame) {
            if (m_frames.broken()) {
                m_problem = "a frame longer than 1 MiB";
            }
            return std::nullopt;
        }
        if (!m_message.ParseFromArray(frame->data(), static_cast<int>(frame->size()))) {
            m_problem = "an unreadable message";
            return std::nullopt;
        }
        if (std::optional<InboundEvent> result = event(m_message)) {
            return result;
        }
    }
    return std::nullopt;
}

std::optional<InboundEvent> InboundReader::event(const marlet::wire::ServerMessage& message) {
    using marlet::wire::ServerMessage;
    switch (message.body_case()) {
    case ServerMessage::kWelcome: {
        const marlet::wire::Welcome& welcome = message.welcome();
        WelcomeEvent event{welcome.site(), welcome.trading_day(), {}, welcome.level2(), tableOf(welcome.instruments())};
        for (const marlet::wire::ServerEntry& server : welcome.servers()) {
            event.servers.push_back({server.host(), static_cast<int>(server.port()), server.name()});
        }
        return event;
    }
    case ServerMessage::kRecords: {
        const marlet::wire::Records& records = message.records();
        RecordsEvent event{records.id(), records.type(), records.initial(), {}};
        for (const marlet::wire::Record& record : records.records()) {
            // A record that fromWire turns into null is left out: if three arrive and one
            // converts, the event holds one; if none does, there is no event.
            if (std::shared_ptr<pricor::PricorBase> converted = marlet::wire::fromWire(record)) {
                event.records.push_back(std::move(converted));
            }
        }
        if (event.records.empty()) {
            return std::nullopt;
        }
        return event;
    }
    case ServerMessage::kTradeDateChange: {
        const marlet::wire::TradeDateChange& change = message.trade_date_change();
        return TradeDateEvent{change.market(), change.trading_day(), tableOf(change.instruments())};
    }
    case ServerMessage::kPong: return PongEvent{message.pong().nonce()};
    case ServerMessage::kBye: return ByeEvent{message.bye().reason()};
    case ServerMessage::BODY_NOT_SET: break;
    }
    return std::nullopt;
}

}  // namespace tolm::detail
