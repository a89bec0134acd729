#pragma once

#include "dataservice/protobuf/TcpCommPacket.h"

#include <boost/asio/buffer.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace norvane::tessel::comm {

// Reassembles the packets of one connection from its byte stream, in three steps per packet: the
// magic, the header of its kind, and the body, each read straight into its place. A compressed TK
// reply is inflated before it is handed out; one that does not inflate is handed out as received.
// An unknown magic or a body longer than kMaxBodyLength breaks the stream for good.
class PacketReader {
public:
    enum class Result {
        NeedMore,
        // TakePacket holds a complete packet.
        Packet,
        Broken,
    };

    PacketReader() = default;
    PacketReader(const PacketReader&) = delete;
    PacketReader& operator=(const PacketReader&) = delete;

    // Where the stream's next bytes go: what the current step still lacks. Empty once broken.
    boost::asio::mutable_buffer Wanted();
    // The first `count` bytes of Wanted() have been filled.
    Result Advance(std::size_t count);
    std::shared_ptr<TcpCommPacket> TakePacket();

    // Copies a segment of the stream through Wanted and Advance, handing each packet it completes to
    // dispatch before going on; false once the stream is broken.
    bool Feed(std::string_view bytes, const std::function<void(std::shared_ptr<TcpCommPacket>)>& dispatch);

private:
    enum class Step { Magic, Header, Body, Broken };

    Result Finish();

    Step step_ = Step::Magic;
    std::size_t filled_ = 0;
    Magic magic_{};
    std::shared_ptr<TcpCommPacket> packet_;
    std::shared_ptr<TcpCommPacket> complete_;
};

}  // namespace norvane::tessel::comm
