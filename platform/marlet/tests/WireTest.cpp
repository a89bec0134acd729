/*
 * Checks the frame splitter and the record codec by running real bytes through them. The frame
 * tests build headers and ping messages by hand, feed them to a FrameReader and look at what next
 * returns and whether the stream is broken. The codec tests send filled records through toWire,
 * serialised bytes and fromWire, then compare fields. Two further cases build wire records
 * directly, to reach gear counts and bodies that toWire would not produce.
 */
#include "marlet/wire/Frame.h"
#include "marlet/wire/RecordCodec.h"
#include "marlet_wire.pb.h"

#include <pricor/pricor.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

using marlet::wire::FrameReader;

// Builds the length prefix apart from appendFrame, so a test can claim a length its body does not
// have. The lowest byte comes first: 1048576 gives 0, 0, 16, 0.
std::string header(std::uint32_t length) {
    std::string bytes(4, '\0');
    for (int byte = 0; byte < 4; ++byte) {
        bytes[byte] = static_cast<char>(length >> (8 * byte));
    }
    return bytes;
}

std::string pingFrame(std::int64_t nonce) {
    marlet::wire::ClientMessage message;
    message.mutable_ping()->set_nonce(nonce);
    return marlet::wire::frameOf(message);
}

// Pieces of 1, 2 and 3 bytes are shorter than the 4-byte header, so even the first length arrives
// split.
TEST(FrameReader, SplitsAStreamFedInPiecesOfAnySize) {
    const std::string stream = pingFrame(1) + pingFrame(-7) + pingFrame(1 << 30);
    for (std::size_t piece : {1u, 2u, 3u, 5u, 64u}) {
        FrameReader reader;
        std::vector<std::int64_t> nonces;
        for (std::size_t start = 0; start < stream.size(); start += piece) {
            // substr cuts the last piece to what is left of the stream.
            reader.append(std::string_view(stream).substr(start, piece));
            // One piece can complete several frames, so the reader is drained before more is
            // appended. Each frame is parsed at once because its view points into the reader's
            // buffer.
            while (const auto frame = reader.next()) {
                marlet::wire::ClientMessage message;
                ASSERT_TRUE(message.ParseFromArray(frame->data(), static_cast<int>(frame->size())));
                nonces.push_back(message.ping().nonce());
            }
        }
        EXPECT_EQ(nonces, (std::vector<std::int64_t>{1, -7, 1 << 30})) << "pieces of " << piece;
        EXPECT_FALSE(reader.broken());
    }
}

// The limit is inclusive: 1048576 bytes pass and 1048577 break the stream.
TEST(FrameReader, TakesAFrameOfExactlyOneMebibyteAndBreaksOnALongerLength) {
    FrameReader exact;
    exact.append(header(marlet::wire::kMaxFrameBytes) + std::string(marlet::wire::kMaxFrameBytes, 'x'));
    const auto frame = exact.next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size(), marlet::wire::kMaxFrameBytes);

    FrameReader longer;
    // Only three body bytes follow, yet the stream breaks at once, since the length is judged
    // before the reader waits for the body.
    longer.append(header(marlet::wire::kMaxFrameBytes + 1) + "xyz");
    EXPECT_FALSE(longer.next());
    EXPECT_TRUE(longer.broken());
    // append still stores these bytes, but next checks the broken flag first and never reaches
    // them.
    longer.append(pingFrame(1));
    EXPECT_FALSE(longer.next()) << "nothing is read after a broken length";
}

TEST(FrameReader, AnEmptyFrameIsAnEmptyMessage) {
    FrameReader reader;
    // Four zero bytes are a whole frame. next must return an empty view here, not the empty
    // optional that means "wait for more".
    reader.append(header(0));
    const auto frame = reader.next();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->empty());
}

// Every record class, filled with distinct values, reads back equal through its wire form.
template <typename Record>
std::shared_ptr<Record> roundTrip(const Record& record) {
    marlet::wire::Record wire;
    // EXPECT rather than ASSERT, because ASSERT may only be used in functions returning void.
    // Callers therefore assert the returned pointer before using it.
    EXPECT_TRUE(marlet::wire::toWire(record, wire));
    marlet::wire::Record parsed;
    // Parsing into a second message makes the values pass through serialised bytes.
    EXPECT_TRUE(parsed.ParseFromString(wire.SerializeAsString()));
    auto back = std::dynamic_pointer_cast<Record>(marlet::wire::fromWire(parsed));
    EXPECT_TRUE(back) << "a record of another class came back";
    return back;
}

TEST(RecordCodec, EveryPushedClassReadsBackEqual) {
    pricor::PricorAllData all;
    all.timestamp = 1700000000123;
    all.lastPrice = 10.23;
    all.preClosePrice = 10.1;
    all.volume = 1234500;
    all.tradingStatus = 13;
    all.count = 77;
    all.askPrice = {10.24, 10.25, 10.26, 10.27, 10.28};
    all.bidVolume = {100, 200, 300, 400, 500};
    const auto allBack = roundTrip(all);
    ASSERT_TRUE(allBack);
    EXPECT_EQ(allBack->timestamp, all.timestamp);
    // Compared without tolerance, so a wire field narrower than the record's price would fail.
    EXPECT_EQ(allBack->lastPrice, all.lastPrice);
    EXPECT_EQ(allBack->askPrice, all.askPrice);
    EXPECT_EQ(allBack->bidVolume, all.bidVolume);
    EXPECT_EQ(allBack->count, all.count);

    pricor::PricorDepthData depth;
    depth.tradingStatus = 14;
    // Index 9 is the last of ten gears, so a copy that stopped early would show. The extreme
    // values must survive too.
    depth.bidPrice[9] = std::numeric_limits<double>::infinity();
    depth.askVolume[9] = std::numeric_limits<std::int32_t>::min();
    const auto depthBack = roundTrip(depth);
    ASSERT_TRUE(depthBack);
    EXPECT_EQ(depthBack->bidPrice, depth.bidPrice);
    EXPECT_EQ(depthBack->askVolume, depth.askVolume);
    EXPECT_EQ(depthBack->tradingStatus, 14);

    pricor::QuoteAux aux;
    // 2^40 does not fit in 32 bits, so this catches a narrower wire field. The 64-bit 1 is needed
    // for the shift itself.
    aux.totalBidVolume = std::int64_t{1} << 40;
    aux.avgAskPrice = 3.5;
    const auto auxBack = roundTrip(aux);
    ASSERT_TRUE(auxBack);
    EXPECT_EQ(auxBack->totalBidVolume, aux.totalBidVolume);
    EXPECT_EQ(auxBack->avgAskPrice, 3.5);

    pricor::LevelThousandData thousand;
    thousand.bidPrices = {10.0, 9.99, 9.98};
    thousand.bidVolumes = {100};  // shorter than its prices, as a hostile feed may send it
    // The queue at 9.99 is empty, and its price must still come back as a map entry.
    thousand.bidQueues = {{10.0, {100, 200}}, {9.99, {}}};
    thousand.askLevelCounts = {1, 2};
    thousand.lastPrice = std::nan("");
    const auto thousandBack = roundTrip(thousand);
    ASSERT_TRUE(thousandBack);
    EXPECT_EQ(thousandBack->bidPrices, thousand.bidPrices);
    EXPECT_EQ(thousandBack->bidVolumes, thousand.bidVolumes);
    EXPECT_EQ(thousandBack->bidQueues, thousand.bidQueues);
    EXPECT_EQ(thousandBack->askLevelCounts, thousand.askLevelCounts);
    // NaN never equals itself, so EXPECT_EQ would fail even on a correct copy.
    EXPECT_TRUE(std::isnan(thousandBack->lastPrice));

    pricor::TransactionData trade;
    trade.price = 5.5;
    trade.volume = 1234;
    trade.firstOrderNo = 9;
    trade.secondOrderNo = 4;
    trade.kind = 3;
    const auto tradeBack = roundTrip(trade);
    ASSERT_TRUE(tradeBack);
    EXPECT_EQ(tradeBack->volume, 1234);
    EXPECT_EQ(tradeBack->firstOrderNo, 9);
    EXPECT_EQ(tradeBack->secondOrderNo, 4);
    EXPECT_EQ(tradeBack->kind, 3);

    pricor::LevelOrderData orders;
    orders.bidPrice = 1.001;
    // Parentheses give sixty elements of 10; braces would give the two elements 60 and 10.
    orders.bidOrders = std::vector<std::int32_t>(60, 10);
    // Differs from the list length on purpose: the count is carried as its own value.
    orders.askCount = 61;
    const auto ordersBack = roundTrip(orders);
    ASSERT_TRUE(ordersBack);
    EXPECT_EQ(ordersBack->bidOrders, orders.bidOrders);
    EXPECT_EQ(ordersBack->askCount, 61);

    pricor::Notice notice;
    notice.level = 2;
    notice.headline = "关于交易时间的通知";
    notice.content = "正文";
    const auto noticeBack = roundTrip(notice);
    ASSERT_TRUE(noticeBack);
    EXPECT_EQ(noticeBack->headline, notice.headline);
    EXPECT_EQ(noticeBack->content, notice.content);
    EXPECT_EQ(noticeBack->level, 2);
}

TEST(RecordCodec, GearsBeyondTheRecordAreDroppedAndMissingOnesStayZero) {
    marlet::wire::Record wire;
    // Twelve prices, 100 down to 89, go into a record with ten gears.
    for (int gear = 0; gear < 12; ++gear) {
        wire.mutable_depth_data()->add_bid_price(100 - gear);
    }
    wire.mutable_depth_data()->add_ask_price(101);
    const auto depth = std::dynamic_pointer_cast<pricor::PricorDepthData>(marlet::wire::fromWire(wire));
    ASSERT_TRUE(depth);
    // The tenth price is 100 - 9 = 91; 90 and 89 are dropped.
    EXPECT_EQ(depth->bidPrice[9], 91);
    EXPECT_EQ(depth->askPrice[0], 101);
    EXPECT_EQ(depth->askPrice[1], 0);
}

TEST(RecordCodec, ARecordWithoutBodyAndAClassOfItsOwnCarryNothing) {
    EXPECT_EQ(marlet::wire::fromWire(marlet::wire::Record()), nullptr);
    // Derives straight from the base, so none of the casts in toWire match it.
    class Other : public pricor::PricorBase {};
    marlet::wire::Record wire;
    EXPECT_FALSE(marlet::wire::toWire(Other(), wire));
}

}  // namespace
