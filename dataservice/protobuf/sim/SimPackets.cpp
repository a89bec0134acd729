/*
 * Builds the byte strings the simulated server sends, and reads integers back out of those it
 * receives. Both packet builders start from the magic and append fixed-width fields in wire order
 * through one little-endian writer, so the order of the calls is the layout itself. Compression
 * and the access proof stand apart from the framing: a caller that wants a compressed reply
 * deflates the body first and passes the inflated length along. Nothing here keeps state between
 * calls.
 */
#include "dataservice/protobuf/sim/SimPackets.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cstdio>
#include <stdexcept>

namespace norvane::tessel::comm::sim {

namespace {

// Appends the low bytes of the value, lowest first, whatever the machine's own byte order: 400 in
// four bytes becomes 90 01 00 00. Higher bytes are dropped silently, and a width above 8 would
// shift past the 64-bit value.
void PutLittle(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

// Gives the 16 digest bytes as 32 lower-case hex digits; ExpectedProof relies on that length when
// it takes the halves.
std::string Md5Digits(std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    size_t length = 0;
    if (!EVP_Q_digest(nullptr, "MD5", nullptr, text.data(), text.size(), digest, &length)) {
        throw std::runtime_error("no MD5 digest");
    }
    std::string digits;
    for (size_t i = 0; i < length; ++i) {
        // Two digits and the terminating zero that snprintf writes.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        digits += pair;
    }
    return digits;
}

}  // namespace

std::string ThPacket(std::int32_t id, std::string_view body)
{
    std::string packet = "TH";
    PutLittle(packet, static_cast<std::uint32_t>(id), 4);
    PutLittle(packet, body.size(), 4);
    packet.append(body);
    return packet;
}

// The fields before the body add up to 2+4+1+4+4+2+2+4+12 = 35 bytes, which must stay equal to
// kTkHeadLength.
std::string TkPacket(std::uint8_t flags, std::int32_t interfaceId, std::int32_t sequence, std::string_view body,
                     std::uint32_t originalLength)
{
    std::string packet = "TK";
    PutLittle(packet, 0x00010000, 4);
    PutLittle(packet, flags, 1);
    PutLittle(packet, body.size(), 4);
    PutLittle(packet, originalLength, 4);
    // An id of 12345 goes out as 12 and then 345.
    PutLittle(packet, static_cast<std::uint16_t>(interfaceId / 1000), 2);
    PutLittle(packet, static_cast<std::uint16_t>(interfaceId % 1000), 2);
    PutLittle(packet, static_cast<std::uint32_t>(sequence), 4);
    packet.append(12, '\0');
    packet.append(body);
    return packet;
}

std::string TkPacket(std::uint8_t flags, std::int32_t interfaceId, std::int32_t sequence, std::string_view body)
{
    // For a body that is not compressed, both lengths are the same.
    return TkPacket(flags, interfaceId, sequence, body, static_cast<std::uint32_t>(body.size()));
}

std::uint32_t ReadLittle32(const char* bytes)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed and
        // overwrite the higher bits.
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

std::uint16_t ReadLittle16(const char* bytes)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8));
}

std::string Deflate(std::string_view bytes)
{
    // The worst-case size goes in and compress2 stores the real one in the same variable, hence
    // the resize afterwards.
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::string stream(length, '\0');
    if (compress2(reinterpret_cast<Bytef*>(stream.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        throw std::runtime_error("the reply does not compress");
    }
    stream.resize(length);
    return stream;
}

std::string ExpectedProof(std::string_view challenge, std::string_view accessId, std::string_view accessSecret)
{
    const std::string inner = Md5Digits(std::string(challenge) + std::string(accessId) + std::string(accessSecret));
    // The second digest runs over the first one's digits with their halves swapped, and its first
    // 8 digits are the proof.
    return Md5Digits(inner.substr(16, 16) + inner.substr(0, 16)).substr(0, 8);
}

}  // namespace norvane::tessel::comm::sim
