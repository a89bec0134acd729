// The packets of the market-server protocol byte by byte: building and writing them, reading them back
// from a stream in any segmentation, inflating compressed replies, and the access proof.

#include "WireBytes.h"

#include "dataservice/protobuf/AccessProof.h"
#include "dataservice/protobuf/InflateZlib.h"
#include "dataservice/protobuf/PacketReader.h"
#include "dataservice/protobuf/TcpCommPacket.h"
#include "dataservice/protobuf/detail/WriteQueue.h"
#include "dataservice/protobuf/sim/SimPackets.h"

#include <gtest/gtest.h>

#include <regex>

namespace norvane::tessel::comm::test {

namespace {

// The bytes a gathered write of the packets puts on the wire.
std::string Wire(const std::vector<std::shared_ptr<TcpCommPacket>>& packets)
{
    // The buffers refer to the packets' own memory, so the packets have to stay alive until the
    // copy below is done. The vector parameter holds them for the whole call.
    std::vector<boost::asio::const_buffer> buffers;
    for (const auto& packet : packets) {
        AppendWireBuffers(*packet, buffers);
    }
    // The string gets its full size first, because buffer_copy stops at the end of the shorter
    // side and does not grow its target.
    std::string wire(boost::asio::buffer_size(buffers), '\0');
    boost::asio::buffer_copy(boost::asio::buffer(wire), buffers);
    return wire;
}

// What the reader makes of a stream fed in segments of the size.
struct ReadResult {
    std::vector<std::shared_ptr<TcpCommPacket>> packets;
    // Set when Feed returns false. The packets completed before the break stay in the list, so a
    // test can check both.
    bool broken = false;
};

ReadResult Read(const std::string& stream, std::size_t segment)
{
    PacketReader reader;
    ReadResult result;
    // The loop ends at the first refusal, so bytes after a broken header are not fed. The segment
    // must be above zero, or the position would not move. The last segment may be shorter, since
    // substr clips at the end: 99 bytes in segments of 35 give 35, 35 and 29.
    for (std::size_t at = 0; at < stream.size() && !result.broken; at += segment) {
        result.broken = !reader.Feed(std::string_view(stream).substr(at, segment),
                                     [&](std::shared_ptr<TcpCommPacket> packet) { result.packets.push_back(std::move(packet)); });
    }
    return result;
}

const TcpCommPacketTk& AsTk(const std::shared_ptr<TcpCommPacket>& packet)
{
    // The cast to a reference throws std::bad_cast when the packet is of the other kind, so a
    // wrong type fails the test instead of yielding a null pointer. The pointer itself must not be
    // null.
    return dynamic_cast<const TcpCommPacketTk&>(*packet);
}

const TcpCommPacketTh& AsTh(const std::shared_ptr<TcpCommPacket>& packet)
{
    return dynamic_cast<const TcpCommPacketTh&>(*packet);
}

TEST(FramingTest, RequestsAndHeartbeatsGoOutByteForByte)
{
    const std::string body = "0123456789";
    const std::string request = Wire({MakeTkRequest(121001, 1, body)});
    // A header of 35 bytes and a body of 10.
    EXPECT_EQ(request.size(), 45u);
    // Numbers are little-endian. Both four-byte values 0a 00 00 00 equal the body's length of 10;
    // 79 00 and 01 00 are 121 and 1, the halves of the interface id 121001, and the 01 00 00 00
    // after them is the sequence. Twelve zero bytes close the header.
    EXPECT_EQ(Hex(request.substr(0, 35)), "54 4b 00 00 01 00 00 0a 00 00 00 0a 00 00 00 79 00 01 00 01 00 00 00 "
                                         "00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(request.substr(35), body);
    // The short header is 10 bytes: the magic, four bytes of id and four of body length. In the
    // batch below, 221001 is 0x35f49 and so goes out as 49 5f 03 00.
    EXPECT_EQ(Hex(Wire({MakeThPacket(kHeartbeat, "")})), "54 48 00 00 00 00 00 00 00 00");
    // A batch is the packets one after another, with nothing between them.
    EXPECT_EQ(Wire({MakeThPacket(kHeartbeat, ""), MakeThPacket(221001, "ab")}),
              Bytes("54 48 00 00 00 00 00 00 00 00 54 48 49 5f 03 00 02 00 00 00 61 62"));
    // The simulated server writes the same layout from its own code.
    EXPECT_EQ(sim::TkPacket(0, 121001, 1, body), request);
}

TEST(FramingTest, InterfaceIdsSplitAtTheThousands)
{
    // The halves are the quotient and the remainder by 1000. The last two cases are the edges: 999
    // has a high half of zero, and -1001 gives -1 and -1, as C++ division truncates toward zero
    // and the remainder takes the sign of the dividend. Joining gives -1 * 1000 - 1 = -1001 again.
    const struct {
        std::int32_t id;
        std::int16_t high;
        std::int16_t low;
    } cases[] = {{121001, 121, 1}, {321001, 321, 1}, {221002, 221, 2}, {122001, 122, 1}, {999, 0, 999}, {-1001, -1, -1}};
    for (const auto& each : cases) {
        const InterfaceIdParts parts = SplitInterfaceId(each.id);
        EXPECT_EQ(parts.high, each.high) << each.id;
        EXPECT_EQ(parts.low, each.low) << each.id;
        EXPECT_EQ(JoinInterfaceId(parts.high, parts.low), each.id);
        EXPECT_EQ(MakeTkRequest(each.id, 7, "")->InterfaceId(), each.id);
    }
}

TEST(FramingTest, TheReaderReadsAnySegmentationAlike)
{
    // The stream is 10 + 40 + 14 + 35 = 99 bytes and mixes both header sizes with empty and filled
    // bodies, so the reader has to choose the header by the magic for every packet.
    const std::string stream = sim::ThPacket(0, "") + sim::TkPacket(0, 121002, 5, "reply") + sim::ThPacket(321001, "push") +
                               sim::TkPacket(3, 121003, 6, "");
    // One byte at a time cuts inside every field, and the whole stream at once makes a single Feed
    // deliver four packets. With 35, the first segment holds the heartbeat and the first 25 bytes
    // of the next header, so a partial header has to survive between calls.
    for (const std::size_t segment : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{35}, stream.size()}) {
        const ReadResult result = Read(stream, segment);
        EXPECT_FALSE(result.broken);
        // An ASSERT, because the lines below index the four packets and would read past the end of
        // a shorter list.
        ASSERT_EQ(result.packets.size(), 4u) << segment;
        EXPECT_EQ(AsTh(result.packets[0]).header.id.value(), kHeartbeat);
        EXPECT_EQ(result.packets[0]->body, "");
        EXPECT_EQ(AsTk(result.packets[1]).InterfaceId(), 121002);
        EXPECT_EQ(AsTk(result.packets[1]).header.sequence.value(), 5);
        EXPECT_EQ(result.packets[1]->body, "reply");
        EXPECT_EQ(AsTh(result.packets[2]).header.id.value(), 321001);
        EXPECT_EQ(result.packets[2]->body, "push");
        EXPECT_EQ(AsTk(result.packets[3]).header.flags.value(), 3);
        EXPECT_EQ(result.packets[3]->body, "");
    }
}

TEST(FramingTest, AnEmptyBodyIsDispatchedWithoutABodyRead)
{
    PacketReader reader;
    const std::string heartbeat = sim::ThPacket(0, "");
    std::vector<std::shared_ptr<TcpCommPacket>> packets;
    // Exactly the 10 header bytes are fed. If the reader waited for a body of zero bytes, the
    // heartbeat would come out only with the data of the next packet, and the list would still be
    // empty here.
    ASSERT_TRUE(reader.Feed(heartbeat, [&](std::shared_ptr<TcpCommPacket> packet) { packets.push_back(packet); }));
    EXPECT_EQ(packets.size(), 1u);
    // The next step wants the next magic.
    EXPECT_EQ(reader.Wanted().size(), 2u);
}

TEST(FramingTest, BodiesUpToTheLimitAreReadAndLongerOnesBreakTheStream)
{
    // The limit is inclusive: a body of exactly kMaxBodyLength passes, and one byte more is
    // refused.
    const std::string largest(kMaxBodyLength, 'x');
    const ReadResult read = Read(sim::ThPacket(321001, largest), 64 * 1024);
    EXPECT_FALSE(read.broken);
    ASSERT_EQ(read.packets.size(), 1u);
    EXPECT_EQ(read.packets[0]->body.size(), kMaxBodyLength);

    // The reader gives up at the header and never reads past it.
    for (const std::string& header : {sim::ThPacket(321001, largest + "x").substr(0, 10),
                                      sim::TkPacket(0, 121001, 1, largest + "x").substr(0, 35)}) {
        // The header announces one byte too many and no body follows. Had the length been
        // accepted, the two extra bytes would count as the start of the body and the stream would
        // end unbroken, merely incomplete.
        const ReadResult refused = Read(header + "TH", 1);
        EXPECT_TRUE(refused.broken);
        EXPECT_TRUE(refused.packets.empty());
    }
    // In segments of 3 the fourth one holds the heartbeat's last byte and "TX", so the same Feed
    // both completes a packet and meets the bad magic. The completed packet must still be
    // delivered, and the valid heartbeat behind the bad bytes must not be.
    const ReadResult badMagic = Read(sim::ThPacket(0, "") + "TX" + sim::ThPacket(0, ""), 3);
    EXPECT_TRUE(badMagic.broken);
    EXPECT_EQ(badMagic.packets.size(), 1u);
    PacketReader reader;
    // Advancing by nothing is allowed on a fresh reader and leaves it waiting for the magic.
    EXPECT_EQ(reader.Advance(0), PacketReader::Result::NeedMore);
    EXPECT_FALSE(reader.Feed("XX", [](std::shared_ptr<TcpCommPacket>) {}));
    // A broken reader asks for no more bytes, and the next line shows that the state is final:
    // even a correct magic does not revive it.
    EXPECT_EQ(reader.Wanted().size(), 0u);
    EXPECT_FALSE(reader.Feed("TH", [](std::shared_ptr<TcpCommPacket>) {}));
}

TEST(FramingTest, OnlyFlagsTenInflateAndABadStreamPassesAsReceived)
{
    // A run of one character shrinks to a small fraction of its size, so the inflated text needs
    // far more room than the stream that carries it.
    const std::string text(100000, 'q');
    const std::string deflated = sim::Deflate(text);
    // The flags are compared as a whole value, not bit by bit: 11 contains the bits of 10 and
    // still leaves the body compressed. The last case cuts the four checksum bytes that end a zlib
    // stream, so the data is complete but the stream is not, and the body is delivered as it came.
    const struct {
        std::uint8_t flags;
        std::string body;
        std::string delivered;
    } cases[] = {
        {10, deflated, text},
        {1, deflated, deflated},
        {11, deflated, deflated},
        {0, deflated, deflated},
        {10, "not a zlib stream", "not a zlib stream"},
        {10, deflated.substr(0, deflated.size() - 4), deflated.substr(0, deflated.size() - 4)},
    };
    for (const auto& each : cases) {
        const ReadResult result = Read(sim::TkPacket(each.flags, 121002, 9, each.body), 4096);
        ASSERT_EQ(result.packets.size(), 1u);
        const TcpCommPacketTk& reply = AsTk(result.packets[0]);
        // The braces turn the flags into an int, since a std::uint8_t would be printed as a
        // character.
        EXPECT_EQ(reply.body, each.delivered) << int{each.flags};
        // The header's length follows the delivered body. For the first case it reads 100000, not
        // the compressed size that was on the wire.
        EXPECT_EQ(reply.header.length.value(), each.delivered.size());
    }
}

TEST(FramingTest, InflationSucceedsOnlyAtTheStreamsEndWithinTheCap)
{
    // A marker that shows whether a failed call touched the output.
    std::string output = "kept";
    EXPECT_FALSE(InflateZlib("", output));
    // A valid stream of an empty text counts as a failure too, so true implies that there is some
    // output.
    EXPECT_FALSE(InflateZlib(sim::Deflate(""), output));
    const std::string stream = sim::Deflate("some text that is long enough to be worth its stream");
    // One missing byte is enough to fail, although it belongs to the checksum and the text before
    // it is whole.
    EXPECT_FALSE(InflateZlib(stream.substr(0, stream.size() - 1), output));
    EXPECT_FALSE(InflateZlib(stream.substr(0, stream.size() / 2), output));
    EXPECT_EQ(output, "kept");

    const std::string atCap = sim::Deflate(std::string(kMaxInflatedLength, '\0'));
    const std::string overCap = sim::Deflate(std::string(kMaxInflatedLength + 1, '\0'));
    // The failing call has to come before the successful one, which replaces the marker. The size
    // checked at the end is exactly the cap, so the output is overwritten and not appended to.
    EXPECT_FALSE(InflateZlib(overCap, output));
    EXPECT_EQ(output, "kept");
    EXPECT_TRUE(InflateZlib(atCap, output));
    EXPECT_EQ(output.size(), kMaxInflatedLength);
}

TEST(FramingTest, OutputThatFillsItsLastChunkExactlyStillInflates)
{
    // Every chunk holds twice the stream's size. Noise that does not compress, then zeros that hardly
    // add to the stream: each zero more moves the text's length one closer to a whole number of chunks.
    std::string noise(1000, '\0');
    // A fixed seed gives the same noise in each run. The state wraps modulo 2^32, and the byte is
    // taken from the top because the low bits of such a generator repeat after short periods.
    std::uint32_t state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    for (const std::size_t chunks : {std::size_t{1}, std::size_t{2}}) {
        bool found = false;
        // The text grows by one byte a step while the stream barely grows, so their sizes meet the
        // wanted ratio on the way. If the stream has 1010 bytes, one chunk is 2020 bytes, reached
        // with 1020 zeros, and two chunks are 4040, reached with 3040. Both lie below the bound of
        // 8000.
        for (std::size_t zeros = 0; zeros < 8 * noise.size() && !found; ++zeros) {
            const std::string text = noise + std::string(zeros, '\0');
            const std::string stream = sim::Deflate(text);
            if (text.size() != chunks * 2 * stream.size()) {
                continue;
            }
            found = true;
            std::string output;
            // When the text ends exactly at a chunk's end, the output space runs out at the moment
            // the data does. An inflater that took a full chunk to mean unfinished data, or gave
            // up there, would fail on this stream.
            EXPECT_TRUE(InflateZlib(stream, output)) << text.size();
            EXPECT_EQ(output, text);
        }
        // Without this check the test would pass without inflating anything if no length happened
        // to fit.
        EXPECT_TRUE(found) << chunks;
    }
}

TEST(FramingTest, Md5HexWritesThirtyTwoLowerCaseDigits)
{
    // The digest of the empty text holds the bytes 00, 04 and 09. Written without their leading
    // zeros they would leave 29 digits instead of 32.
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // The length is passed because the text starts with a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(Md5Hex(std::string("\0\xff", 2)).size(), 32u);
    const std::regex digits("[0-9a-f]{32}");
    for (int i = 0; i < 200; ++i) {
        // Many digests are tried so that small bytes turn up at many positions, each of which must
        // still take two digits.
        EXPECT_TRUE(std::regex_match(Md5Hex(std::to_string(i)), digits));
    }
}

TEST(FramingTest, TheAccessAnswerCarriesTheIdAndTheProof)
{
    const std::string challenge = Bytes("01 02 03 04 05 06 07 08");
    const std::string proof = AccessProof(challenge, "demo", "s3cret");
    EXPECT_EQ(proof, "d0e6a7f1");
    // The client and the simulated server must come to the same proof, or the simulated login
    // would test nothing.
    EXPECT_EQ(sim::ExpectedProof(challenge, "demo", "s3cret"), proof);
    const std::string answer = AccessAnswer("demo", proof);
    // The id is padded with zero bytes to 20 and the proof follows as eight characters of text, 28
    // bytes in all. An id of exactly 20 bytes, checked next, gets no padding and no terminator.
    EXPECT_EQ(Hex(answer), "64 65 6d 6f 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 " + Hex("d0e6a7f1"));
    EXPECT_EQ(AccessAnswer(std::string(20, 'i'), proof), std::string(20, 'i') + proof);
}

// The write queue over a connection that drops: what the next connection still writes.
TEST(FramingTest, ALostConnectionKeepsOnlyTheRequestsNotYetWritten)
{
    detail::WriteQueue queue;
    const auto written = MakeTkRequest(121001, 1, "a");
    queue.Push(written);
    // This opens a batch that stays in progress until BatchWritten or ConnectionLost. The argument
    // says whether the login is done.
    EXPECT_EQ(queue.StartBatch(true).size(), 1u);
    // Queued while the write of the first request is in progress.
    const auto waiting = MakeTkRequest(121002, 2, "b");
    queue.Push(waiting);
    queue.Push(MakeThPacket(221001, "keys"));
    queue.Push(MakeThPacket(kHeartbeat, ""));
    // Three packets are waiting, but one batch is written at a time, so nothing is handed out
    // until the first is finished.
    EXPECT_TRUE(queue.StartBatch(true).empty());
    // The request in the unfinished batch is dropped, as part of it may already have been sent.
    // The push and the heartbeat go too, which leaves just the waiting request.
    queue.ConnectionLost();
    EXPECT_EQ(queue.Size(), 1u);

    // Before the login only the access answer goes out, and it goes first.
    EXPECT_TRUE(queue.StartBatch(false).empty());
    const auto answer = MakeThPacket(kAccessAnswer, std::string(28, 'a'));
    queue.PushAccessAnswer(answer);
    EXPECT_EQ(queue.StartBatch(false), (std::vector<detail::WriteQueue::Packet>{answer}));
    // The batch has to be closed first. Otherwise the empty result on the next line could come
    // from the write in progress rather than from the missing login.
    queue.BatchWritten();
    EXPECT_TRUE(queue.StartBatch(false).empty());
    // The request that outlived the lost connection goes out as soon as the login is done, without
    // being pushed again.
    EXPECT_EQ(queue.StartBatch(true), (std::vector<detail::WriteQueue::Packet>{waiting}));
    queue.BatchWritten();
    EXPECT_EQ(queue.Size(), 0u);
}

}  // namespace

}  // namespace norvane::tessel::comm::test
