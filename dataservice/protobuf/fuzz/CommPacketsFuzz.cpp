// Fuzz target of the client's inbound side: an arbitrary byte stream cut into arbitrary segments goes
// through the packet reader, with inflation of compressed replies, and every packet through the
// dispatch of the client: the access exchange, the login result, replies to waiting requests and
// pushes. A stream the client would give up starts over on a fresh reader, as on a new connection.
//
// Input: byte 0 chooses whether the server has an access id, byte 1 seeds the segment sizes, the
// rest is the stream.

#include "dataservice/protobuf/AccessProof.h"
#include "dataservice/protobuf/InflateZlib.h"
#include "dataservice/protobuf/PacketReader.h"
#include "dataservice/protobuf/detail/InboundDispatch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string_view>

namespace {

using namespace norvane::tessel::comm;

void Expect(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Checks what the dispatch asks of the connection.
class CheckingLink final : public detail::DispatchLink {
public:
    void SendAccessAnswer(std::shared_ptr<TcpCommPacketTh> answer) override
    {
        Expect(answer->header.id.value() == kAccessAnswer);
        Expect(answer->body.size() == kAccessAnswerLength && answer->BodyLength() == kAccessAnswerLength);
    }
    void LoginGranted() override {}
    void GiveUp() override { givenUp = true; }

    bool givenUp = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const ServerAddress server(L"fuzz", "127.0.0.1", "1", (data[0] & 1) != 0 ? "demo" : "", "s3cret");
    std::minstd_rand segments(data[1] + 1u);
    std::string_view stream(reinterpret_cast<const char*>(data) + 2, size - 2);

    detail::RequestTable requests;
    for (std::int32_t sequence = 0; sequence < 4; ++sequence) {
        requests.Register({sequence, 121001 + sequence, detail::RequestTable::Clock::now(),
                           [](ResultCode code, int, const std::string& body) {
                               Expect(code == Success && body.size() <= kMaxInflatedLength);
                           }});
    }
    const CommClient::PushHandler push = [](ResultCode code, int id, const std::string& body) {
        Expect(code == Success && id != kHeartbeat && id != kAccessChallenge && id != kLoginResult);
        Expect(body.size() <= kMaxBodyLength);
    };

    auto reader = std::make_unique<PacketReader>();
    CheckingLink link;
    while (!stream.empty()) {
        const std::size_t length = std::min<std::size_t>(stream.size(), 1 + segments() % 97);
        const bool readable = reader->Feed(stream.substr(0, length), [&](std::shared_ptr<TcpCommPacket> packet) {
            Expect(packet != nullptr && packet->body.size() == packet->BodyLength());
            if (!link.givenUp) {
                detail::DispatchPacket(*packet, server, requests, push, link);
            }
        });
        stream.remove_prefix(length);
        if (!readable || link.givenUp) {
            reader = std::make_unique<PacketReader>();
            link.givenUp = false;
        }
    }
    return 0;
}
