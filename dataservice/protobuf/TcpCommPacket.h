#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/endian/buffers.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The two packet kinds of the market-server protocol. Every integer on the wire is little-endian and
// the header fields follow each other without padding, so the headers are held as their wire bytes.
namespace norvane::tessel::comm {

using Magic = std::array<char, 2>;
inline constexpr Magic kThMagic = {'T', 'H'};
inline constexpr Magic kTkMagic = {'T', 'K'};

// The longest body a received packet may announce.
inline constexpr std::uint32_t kMaxBodyLength = 5'000'000;
// The word every TK packet of the client carries after its magic.
inline constexpr std::uint32_t kTkFixedWord = 0x00010000;
// The TK flags of a zlib-compressed reply body.
inline constexpr std::uint8_t kCompressedFlags = 10;

// TH ids of the connection's own traffic; every other id is a subscription change or a push.
enum ThPacketId : std::int32_t {
    kHeartbeat = 0,
    kAccessChallenge = 1,
    kAccessAnswer = 2,
    kLoginResult = 3,
};

struct ThHeader {
    boost::endian::little_int32_buf_t id;
    boost::endian::little_uint32_buf_t length;
};
static_assert(sizeof(ThHeader) == 8);

struct TkHeader {
    boost::endian::little_uint32_buf_t fixedWord;
    boost::endian::little_uint8_buf_t flags;
    boost::endian::little_uint32_buf_t length;
    boost::endian::little_uint32_buf_t originalLength;
    boost::endian::little_int16_buf_t interfaceHigh;
    boost::endian::little_int16_buf_t interfaceLow;
    boost::endian::little_int32_buf_t sequence;
    boost::endian::little_uint32_buf_t reserved1;
    boost::endian::little_uint64_buf_t reserved2;
};
static_assert(sizeof(TkHeader) == 33);

// One packet as it travels between threads and queues; the magic tells the kind. The body is empty
// when the header announces no bytes.
class TcpCommPacket {
public:
    virtual ~TcpCommPacket();

    // The header bytes that follow the magic on the wire.
    virtual boost::asio::mutable_buffer HeaderBytes() = 0;
    virtual boost::asio::const_buffer HeaderBytes() const = 0;
    virtual std::uint32_t BodyLength() const = 0;

    const Magic magic;
    std::string body;

protected:
    explicit TcpCommPacket(const Magic& magic) : magic(magic) {}
};

// A packet whose header, after the magic, is the wire block Header.
template <class Header>
class TcpCommPacketWith : public TcpCommPacket {
public:
    boost::asio::mutable_buffer HeaderBytes() override { return boost::asio::buffer(&header, sizeof header); }
    boost::asio::const_buffer HeaderBytes() const override { return boost::asio::buffer(&header, sizeof header); }
    std::uint32_t BodyLength() const override { return header.length.value(); }

    Header header{};

protected:
    using TcpCommPacket::TcpCommPacket;
};

// Control traffic, subscription changes and pushes.
class TcpCommPacketTh : public TcpCommPacketWith<ThHeader> {
public:
    TcpCommPacketTh() : TcpCommPacketWith(kThMagic) {}
};

// A request, or the reply that carries its sequence number.
class TcpCommPacketTk : public TcpCommPacketWith<TkHeader> {
public:
    TcpCommPacketTk() : TcpCommPacketWith(kTkMagic) {}

    // The interface id joined from its two halves.
    std::int32_t InterfaceId() const;
};

// An interface id as a TK header carries it: divided by 1000 and the remainder, both truncated
// toward zero.
struct InterfaceIdParts {
    std::int16_t high;
    std::int16_t low;
};
InterfaceIdParts SplitInterfaceId(std::int32_t interfaceId);
std::int32_t JoinInterfaceId(std::int16_t high, std::int16_t low);

std::shared_ptr<TcpCommPacketTh> MakeThPacket(std::int32_t id, std::string payload);
std::shared_ptr<TcpCommPacketTk> MakeTkRequest(std::int32_t interfaceId, std::int32_t sequence, std::string body);

// Appends the packet's three pieces of a gathered write: magic, header and body (an empty piece for an
// empty body). The pieces point into the packet.
void AppendWireBuffers(const TcpCommPacket& packet, std::vector<boost::asio::const_buffer>& buffers);

}  // namespace norvane::tessel::comm
