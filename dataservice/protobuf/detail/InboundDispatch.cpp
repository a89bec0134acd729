/*
 * Routes one received packet by its magic: TH packets drive the login or go to the push handler,
 * and TK packets answer a waiting request. It keeps no state of its own; outcomes reach the
 * connection through the link, and the request table supplies the reply's handler.
 */
#include "dataservice/protobuf/detail/InboundDispatch.h"

#include "dataservice/protobuf/AccessProof.h"

#include <boost/endian/conversion.hpp>

#include <cstdint>
#include <optional>

namespace norvane::tessel::comm::detail {

namespace {

void DispatchTh(const TcpCommPacketTh& packet, const ServerAddress& server, const CommClient::PushHandler& pushHandler,
                DispatchLink& link)
{
    switch (packet.header.id.value()) {
    case kHeartbeat:
        return;
    case kAccessChallenge: {
        // Checked first so that the proof covers exactly kChallengeLength bytes; further bytes are
        // ignored.
        if (packet.body.size() < kChallengeLength) {
            link.GiveUp();
            return;
        }
        const std::string proof =
            AccessProof(std::string_view(packet.body).substr(0, kChallengeLength), server.accessId, server.accessSecret);
        link.SendAccessAnswer(MakeThPacket(kAccessAnswer, AccessAnswer(server.accessId, proof)));
        return;
    }
    case kLoginResult:
        // The size test must come first because the load reads four bytes. A nonzero result, such
        // as the bytes 01 00 00 00, refuses the login.
        if (packet.body.size() < sizeof(std::int32_t) ||
            boost::endian::endian_load<std::int32_t, 4, boost::endian::order::little>(
                reinterpret_cast<const unsigned char*>(packet.body.data())) != 0) {
            link.GiveUp();
            return;
        }
        link.LoginGranted();
        return;
    default:
        if (pushHandler) {
            pushHandler(Success, packet.header.id.value(), packet.body);
        }
        return;
    }
}

}  // namespace

void DispatchPacket(const TcpCommPacket& packet, const ServerAddress& server, RequestTable& requests,
                    const CommClient::PushHandler& pushHandler, DispatchLink& link)
{
    if (packet.magic == kThMagic) {
        // Each packet kind sets its constant magic in its constructor, which is what makes these
        // static casts valid.
        DispatchTh(static_cast<const TcpCommPacketTh&>(packet), server, pushHandler, link);
        return;
    }
    const auto& reply = static_cast<const TcpCommPacketTk&>(packet);
    // A reply that finds no entry, for instance after its request timed out, is dropped.
    if (std::optional<RequestTable::Entry> entry = requests.Take(reply.header.sequence.value())) {
        entry->handler(Success, entry->interfaceId, reply.body);
    }
}

}  // namespace norvane::tessel::comm::detail
