#pragma once

#include "marlet/tolm.h"
#include "marlet/wire/Frame.h"
#include "marlet_wire.pb.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace tolm::detail {

using InstrumentTable = std::vector<InstrumentDetailPtr>;

// One server of a site as its welcome lists it.
struct ServerListing {
    std::string host;
    int port = 0;
    std::string name;
};

// What a server's messages become for the client: a welcome, records, a trade-date change, the
// answer to a ping, a farewell.
struct WelcomeEvent {
    std::string site;
    std::int64_t tradingDay = 0;
    std::vector<ServerListing> servers;
    bool level2 = false;
    InstrumentTable instruments;
};

struct RecordsEvent {
    std::int64_t id = 0;
    std::int32_t type = 0;
    bool initial = false;
    RecordVector records;
};

struct TradeDateEvent {
    std::string market;
    std::int64_t tradingDay = 0;
    InstrumentTable instruments;
};

struct PongEvent {
    std::int64_t nonce = 0;
};

struct ByeEvent {
    std::string reason;
};

using InboundEvent = std::variant<WelcomeEvent, RecordsEvent, TradeDateEvent, PongEvent, ByeEvent>;

// What the client reads of a server's byte stream: its frames, each one message, made into the
// client's own records and tables. A frame longer than 1 MiB or a message that does not parse
// breaks the stream; the connection is then dropped.
class InboundReader {
public:
    std::span<char> prepare(std::size_t minimum) { return m_frames.prepare(minimum); }
    void commit(std::size_t count) { m_frames.commit(count); }
    void append(std::string_view bytes) { m_frames.append(bytes); }

    // The next event; nothing while a frame is incomplete, or once the stream is broken. A
    // message of nothing the client knows, or records without a record, gives no event.
    std::optional<InboundEvent> next();
    bool broken() const { return !m_problem.empty(); }
    const std::string& problem() const { return m_problem; }

private:
    std::optional<InboundEvent> event(const marlet::wire::ServerMessage& message);

    marlet::wire::FrameReader m_frames;
    marlet::wire::ServerMessage m_message;
    std::string m_problem;
};

}  // namespace tolm::detail
