/*
 * Builds outgoing packets and lays them out for a gathered write. The two Make functions fill a
 * header to match its body, and AppendWireBuffers then lists the pieces without copying them, so a
 * packet must stay alive and unchanged until the write that uses its buffers has finished.
 */
#include "dataservice/protobuf/TcpCommPacket.h"

#include <utility>

namespace norvane::tessel::comm {

TcpCommPacket::~TcpCommPacket() = default;

std::int32_t TcpCommPacketTk::InterfaceId() const
{
    return JoinInterfaceId(header.interfaceHigh.value(), header.interfaceLow.value());
}

InterfaceIdParts SplitInterfaceId(std::int32_t interfaceId)
{
    // Id 12345 becomes 12 and 345, and -12345 becomes -12 and -345, so the join restores both. A
    // quotient outside 16 bits would not survive the cast.
    return {static_cast<std::int16_t>(interfaceId / 1000), static_cast<std::int16_t>(interfaceId % 1000)};
}

std::int32_t JoinInterfaceId(std::int16_t high, std::int16_t low)
{
    return std::int32_t{high} * 1000 + low;
}

std::shared_ptr<TcpCommPacketTh> MakeThPacket(std::int32_t id, std::string payload)
{
    auto packet = std::make_shared<TcpCommPacketTh>();
    packet->header.id = id;
    // The size is taken before the move below, which may leave payload empty.
    packet->header.length = static_cast<std::uint32_t>(payload.size());
    packet->body = std::move(payload);
    return packet;
}

std::shared_ptr<TcpCommPacketTk> MakeTkRequest(std::int32_t interfaceId, std::int32_t sequence, std::string body)
{
    auto packet = std::make_shared<TcpCommPacketTk>();
    const InterfaceIdParts parts = SplitInterfaceId(interfaceId);
    packet->header.fixedWord = kTkFixedWord;
    packet->header.length = static_cast<std::uint32_t>(body.size());
    // The body goes out as given, so both lengths are equal and flags keeps its initial zero.
    packet->header.originalLength = static_cast<std::uint32_t>(body.size());
    packet->header.interfaceHigh = parts.high;
    packet->header.interfaceLow = parts.low;
    packet->header.sequence = sequence;
    packet->body = std::move(body);
    return packet;
}

void AppendWireBuffers(const TcpCommPacket& packet, std::vector<boost::asio::const_buffer>& buffers)
{
    buffers.push_back(boost::asio::buffer(packet.magic));
    buffers.push_back(packet.HeaderBytes());
    buffers.push_back(boost::asio::buffer(packet.body));
}

}  // namespace norvane::tessel::comm
