// Writes the seeds of the server's frame reader: a hello for each site followed by
// subscriptions of every data type, unsubscriptions, pings and a bye, each whole and in pieces;
// refused hellos; a subscription before the hello; lengths at and over the limit.

#include "Seeds.h"
#include "marlet_wire.pb.h"

using marlet::wire::ClientMessage;

namespace {

// The version defaults to the one the accepted greetings use, so a caller names it only to send a
// different one.
ClientMessage hello(const std::string& site, std::uint32_t version = 1) {
    ClientMessage message;
    message.mutable_hello()->set_version(version);
    message.mutable_hello()->set_token("token");
    message.mutable_hello()->set_site(site);
    return message;
}

ClientMessage subscribe(std::int64_t id, const std::string& market, const std::string& code, std::int32_t type) {
    ClientMessage message;
    marlet::wire::Subscribe& subscribe = *message.mutable_subscribe();
    subscribe.set_id(id);
    subscribe.set_market(market);
    subscribe.set_code(code);
    subscribe.set_type(type);
    // For notices, type 9000, the first count is the size of the backlog asked for, hence 10; the
    // other types ask for 1.
    subscribe.set_first_count(type == 9000 ? 10 : 1);
    subscribe.set_second_count(10);
    subscribe.set_initial(true);
    return message;
}

}  // namespace

int main(int argc, char** argv) {
    return marlet::fuzz::writeSeeds(argc, argv, [](const auto& save) {
        // Each site is paired with a market and a stock code of its own, because a session's
        // subscriptions must fit the site it greeted.
        for (const auto& [site, market, code] : std::vector<std::tuple<std::string, std::string, std::string>>{
                 {"SH_L2", "SH", "600000"}, {"SZ_L2", "SZ", "000001"}}) {
            const ClientMessage greeting = hello(site);
            // The hello has to lead the run; the seed subscribe-first below covers the other
            // order.
            std::string session = marlet::fuzz::frames({&greeting});
            std::int64_t id = 1;
            // The ids follow this list from 1 to 8, so 1010 has id 2. The last type, 1234, is one
            // for which the client's seeds have no record.
            for (const std::int32_t type : {3000, 1010, 1011, 1803, 1801, 1804, 9000, 1234}) {
                const ClientMessage message = subscribe(id++, market, code, type);
                session += marlet::fuzz::frames({&message});
            }
            // An index takes id 9. The code 000001 is the index in Shanghai but a stock in
            // Shenzhen, so the market decides which is meant.
            ClientMessage index = subscribe(id++, market, market == "SH" ? "000001" : "399001", 1010);
            ClientMessage unsubscribe;
            // Id 2 is the 1010 subscription made above, so this removes one that was asked for.
            unsubscribe.mutable_unsubscribe()->set_id(2);
            ClientMessage ping;
            ping.mutable_ping()->set_nonce(3);
            ClientMessage bye;
            bye.mutable_bye()->set_reason("done");
            session += marlet::fuzz::frames({&index, &unsubscribe, &ping});
            // The same bytes are cut differently: 255 gives pieces of 256 bytes, and 2 in the next
            // seed gives pieces of 3.
            save(site + ".bin", '\xff' + session);
            save(site + "-pieces.bin", '\x02' + session);
            // Only this seed ends with a bye. The fuzz target sends its tick and pushed record
            // only to a session still open and live, so the other two stop before it.
            save(site + "-bye.bin", '\x40' + session + marlet::fuzz::frames({&bye}));
        }
        // The fuzz target's session serves SH_L2 and SZ_L2 only, so this site is unknown to it.
        const ClientMessage other = hello("HK_L2");
        const ClientMessage version = hello("SH_L2", 9);
        const ClientMessage early = subscribe(1, "SH", "600000", 1010);
        save("unknown-site.bin", '\x00' + marlet::fuzz::frames({&other}));
        save("other-version.bin", '\x00' + marlet::fuzz::frames({&version}));
        save("subscribe-first.bin", '\x00' + marlet::fuzz::frames({&early}));
        save("empty-message.bin", '\x00' + marlet::fuzz::frames({&ClientMessage::default_instance()}));
        save("limit.bin", '\xff' + std::string("\x00\x00\x10\x00", 4));
        save("over-limit.bin", std::string("\x00\x01\x00\x10\x00", 5) + "abc");
    });
}
