// Writes the seeds of the client's frame reader: a welcome with a code table, records of every
// class, a trade-date change, a pong and a bye, each whole and cut short, a run of all of them,
// an empty message, and lengths at and over the limit.

#include "Seeds.h"
#include "marlet/wire/RecordCodec.h"
#include "marlet_wire.pb.h"

#include <pricor/pricor.h>

#include <memory>

using marlet::wire::ServerMessage;

namespace {

// The type number travels beside the record and is not derived from it, so the caller must pair
// the two correctly, as 1801 with a TransactionData.
ServerMessage records(const pricor::PricorBase& record, std::int32_t type) {
    ServerMessage message;
    message.mutable_records()->set_id(7);
    message.mutable_records()->set_type(type);
    marlet::wire::toWire(record, *message.mutable_records()->add_records());
    return message;
}

}  // namespace

int main(int argc, char** argv) {
    return marlet::fuzz::writeSeeds(argc, argv, [](const auto& save) {
        // Serves twice: as a seed of its own, and as the source of the code table that the
        // trade-date change below carries.
        ServerMessage welcome;
        welcome.mutable_welcome()->set_version(1);
        welcome.mutable_welcome()->set_site("SH_L2");
        welcome.mutable_welcome()->set_trading_day(1704124800000);
        marlet::wire::ServerEntry* server = welcome.mutable_welcome()->add_servers();
        server->set_host("127.0.0.1");
        server->set_port(7001);
        server->set_name("上海模拟行情1");
        marlet::wire::Instrument* instrument = welcome.mutable_welcome()->add_instruments();
        instrument->set_market("SH");
        instrument->set_code("600000");
        instrument->set_name("华联银行");
        instrument->set_upper_limit(11);
        instrument->set_flags(0x80000);

        pricor::PricorAllData all;
        all.askPrice = {10.01, 10.02, 10.03, 10.04, 10.05};
        pricor::PricorDepthData depth;
        depth.bidVolume.fill(100);
        pricor::QuoteAux aux;
        aux.totalAskVolume = 1 << 30;
        pricor::LevelThousandData thousand;
        thousand.bidPrices = {10, 9.99};
        thousand.bidVolumes = {100, 200};
        // The two orders of 50 add up to the 100 given above as the volume at price 10.
        thousand.bidQueues = {{10, {50, 50}}};
        pricor::TransactionData trade;
        trade.firstOrderNo = 9;
        trade.secondOrderNo = 3;
        pricor::LevelOrderData orders;
        orders.bidOrders = {100, 200, 300};
        pricor::Notice notice;
        notice.headline = "通知";
        const std::vector<std::pair<std::string, ServerMessage>> messages = {
            {"welcome", welcome},
            {"all", records(all, 3000)},
            {"depth", records(depth, 1010)},
            {"aux", records(aux, 1011)},
            {"thousand", records(thousand, 1803)},
            {"trade", records(trade, 1801)},
            {"orders", records(orders, 1804)},
            {"notice", records(notice, 9000)},
        };
        std::string run;
        for (const auto& [name, message] : messages) {
            const std::string frame = marlet::fuzz::frames({&message});
            // The fuzz target takes the first byte plus one as its piece size, so 0 feeds the
            // frame one byte at a time. It is added as a char because a string literal would end
            // at the zero and add nothing.
            save(name + ".bin", '\x00' + frame);
            // Without its last byte the frame stays incomplete, whatever the pieces; 3 makes them
            // four bytes long.
            save(name + "-short.bin", '\x03' + frame.substr(0, frame.size() - 1));
            // Collects bare frames, since the piece size may stand only once, at the very front.
            run += frame;
        }
        ServerMessage change;
        change.mutable_trade_date_change()->set_market("SZ");
        *change.mutable_trade_date_change()->mutable_instruments() = welcome.welcome().instruments();
        ServerMessage pong;
        pong.mutable_pong()->set_nonce(5);
        ServerMessage bye;
        bye.mutable_bye()->set_reason("site not served");
        // The default instance has no member set, which gives a frame with an empty message.
        run += marlet::fuzz::frames({&change, &pong, &bye, &ServerMessage::default_instance()});
        // Pieces of 17 bytes let one piece end a frame and begin the next.
        save("run.bin", '\x10' + run);
        // A bare length with no message after it. The explicit 4 is needed because the text holds
        // zero bytes, at which a plain literal would end.
        save("limit.bin", '\xff' + std::string("\x00\x00\x10\x00", 4));
        // Here the first of the five bytes is the piece size and the other four are the length.
        // Read low byte first, that is 1048577, one more than in the seed above.
        save("over-limit.bin", std::string("\x00\x01\x00\x10\x00", 5) + "abc");
    });
}
