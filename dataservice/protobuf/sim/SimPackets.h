#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The simulated market server's own view of the packets, written apart from the client's framing so
// that the two cannot share a mistake: TH packets (2-byte magic, id, length, body) and TK packets
// (2-byte magic, 33 header bytes, body), every integer little-endian.
namespace norvane::tessel::comm::sim {

inline constexpr std::size_t kThHeadLength = 10;
inline constexpr std::size_t kTkHeadLength = 35;

std::string ThPacket(std::int32_t id, std::string_view body);
// A reply as the server writes it: the fixed word, the flags, the body length and the length the
// body inflates to, the interface id split at 1000, the sequence, then zeros.
std::string TkPacket(std::uint8_t flags, std::int32_t interfaceId, std::int32_t sequence, std::string_view body,
                     std::uint32_t originalLength);
std::string TkPacket(std::uint8_t flags, std::int32_t interfaceId, std::int32_t sequence, std::string_view body);

// The little-endian integer at the start of the bytes, which hold at least its size.
std::uint32_t ReadLittle32(const char* bytes);
std::uint16_t ReadLittle16(const char* bytes);

// A zlib stream of the bytes.
std::string Deflate(std::string_view bytes);

// The digits of the access proof the server expects for a challenge.
std::string ExpectedProof(std::string_view challenge, std::string_view accessId, std::string_view accessSecret);

}  // namespace norvane::tessel::comm::sim
