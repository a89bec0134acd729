// Measures the market-server client's framing: packets per second and MB/s through the reader, for a
// stream of 200-byte TK replies and for a stream of compressed replies of 64 KiB (inflated on the
// way), fed in 64 KiB segments as a socket delivers them; and through the writer's gathered write of
// batches of 200-byte requests into a local socket that a second thread drains.

#include "SampleMessages.h"

#include "dataservice/protobuf/PacketReader.h"
#include "dataservice/protobuf/TcpCommPacket.h"
#include "dataservice/protobuf/sim/SimPackets.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/connect_pair.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/program_options.hpp>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace pb = norvane::server::protobuf;
using namespace norvane::tessel::comm;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kSmallPacket = 200;
constexpr std::size_t kLargeReply = 64 * 1024;
constexpr std::size_t kSegment = 64 * 1024;

// Wire bytes, and the body bytes handed out where they differ (inflated ones).
void Report(const char* what, std::size_t packets, std::size_t bytes, std::size_t bodyBytes, Clock::duration elapsed)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    std::printf("%-28s %8zu packets, %10zu bytes: %12.0f packets/s, %8.1f MB/s", what, packets, bytes,
                static_cast<double>(packets) / seconds, static_cast<double>(bytes) / seconds / 1e6);
    if (bodyBytes > bytes) {
        std::printf(" (%.1f MB/s inflated)", static_cast<double>(bodyBytes) / seconds / 1e6);
    }
    std::printf("\n");
}

// Reads the stream in segments and reports the wire rate; the packets and body bytes read are checked.
void MeasureReader(const char* what, const std::string& stream, std::size_t packets, std::size_t bodyBytes)
{
    PacketReader reader;
    std::size_t read = 0;
    std::size_t delivered = 0;
    const Clock::time_point start = Clock::now();
    for (std::size_t at = 0; at < stream.size(); at += kSegment) {
        reader.Feed(std::string_view(stream).substr(at, kSegment), [&](std::shared_ptr<TcpCommPacket> packet) {
            ++read;
            delivered += packet->body.size();
        });
    }
    const Clock::duration elapsed = Clock::now() - start;
    if (read != packets || delivered != bodyBytes) {
        std::fprintf(stderr, "%s: read %zu packets of %zu body bytes, not %zu of %zu\n", what, read, delivered, packets,
                     bodyBytes);
        std::exit(1);
    }
    Report(what, packets, stream.size(), bodyBytes, elapsed);
}

// Writes the requests in gathered writes of `batch` packets each while a thread reads them off.
void MeasureWriter(std::size_t packets, std::size_t batch)
{
    boost::asio::io_context io;
    boost::asio::local::stream_protocol::socket writer(io);
    boost::asio::local::stream_protocol::socket drain(io);
    boost::asio::local::connect_pair(writer, drain);
    std::vector<std::shared_ptr<TcpCommPacket>> queue;
    for (std::size_t i = 0; i < packets; ++i) {
        queue.push_back(MakeTkRequest(pb::MI_GET_COMMODITY_INFO, static_cast<std::int32_t>(i + 1),
                                      std::string(kSmallPacket - sim::kTkHeadLength, 'r')));
    }
    const std::size_t total = packets * kSmallPacket;
    std::thread reader([&] {
        std::vector<char> buffer(1024 * 1024);
        boost::system::error_code error;
        for (std::size_t got = 0; got < total && !error;) {
            got += drain.read_some(boost::asio::buffer(buffer), error);
        }
    });
    const Clock::time_point start = Clock::now();
    std::vector<boost::asio::const_buffer> buffers;
    for (std::size_t first = 0; first < packets; first += batch) {
        buffers.clear();
        for (std::size_t at = first; at < std::min(packets, first + batch); ++at) {
            AppendWireBuffers(*queue[at], buffers);
        }
        boost::asio::write(writer, buffers);
    }
    reader.join();
    char name[64];
    std::snprintf(name, sizeof name, "writer, batches of %zu", batch);
    Report(name, packets, total, total, Clock::now() - start);
}

// Gives every number of the row a value of its own, as quotes have, so that the reply compresses
// like a real one rather than like a run of one value.
void Vary(google::protobuf::Message& row, std::mt19937& random)
{
    const google::protobuf::Reflection* reflection = row.GetReflection();
    const google::protobuf::Descriptor* descriptor = row.GetDescriptor();
    for (int i = 0; i < descriptor->field_count(); ++i) {
        const google::protobuf::FieldDescriptor* field = descriptor->field(i);
        if (field->is_repeated()) {
            continue;
        }
        switch (field->cpp_type()) {
        case google::protobuf::FieldDescriptor::CPPTYPE_DOUBLE:
            reflection->SetDouble(&row, field, std::uniform_real_distribution<double>(1, 100)(random));
            break;
        case google::protobuf::FieldDescriptor::CPPTYPE_INT64:
            reflection->SetInt64(&row, field, std::uniform_int_distribution<std::int64_t>(0, 1'000'000'000)(random));
            break;
        case google::protobuf::FieldDescriptor::CPPTYPE_INT32:
            reflection->SetInt32(&row, field, std::uniform_int_distribution<std::int32_t>(0, 1'000'000)(random));
            break;
        default:
            break;
        }
    }
}

// A list reply of about 64 KiB, of full rows.
std::string LargeReply()
{
    std::mt19937 random(7);
    pb::GetCommodityListResponse reply;
    for (int i = 0; reply.ByteSizeLong() < kLargeReply; ++i) {
        pb::CommodityListItem* row = reply.add_items();
        *row = test::FullListItem(pb::CT_STOCK, std::to_string(600000 + i));
        Vary(*row, random);
    }
    return reply.SerializeAsString();
}

}  // namespace

int main(int argc, char** argv)
{
    namespace po = boost::program_options;
    po::options_description options("comm-framing-bench options");
    options.add_options()
        ("small", po::value<std::size_t>()->default_value(500000), "200-byte replies read")
        ("large", po::value<std::size_t>()->default_value(2000), "compressed 64 KiB replies read")
        ("written", po::value<std::size_t>()->default_value(500000), "200-byte requests written")
        ("batch", po::value<std::size_t>()->default_value(64), "requests per gathered write");
    po::variables_map arguments;
    try {
        po::store(po::parse_command_line(argc, argv, options), arguments);
        po::notify(arguments);
    } catch (const po::error& error) {
        std::cerr << "comm-framing-bench: " << error.what() << "\n" << options;
        return 2;
    }
    const std::size_t small = arguments["small"].as<std::size_t>();
    const std::size_t large = arguments["large"].as<std::size_t>();
    const std::size_t batch = std::max<std::size_t>(1, arguments["batch"].as<std::size_t>());

    std::string stream;
    const std::string smallBody(kSmallPacket - sim::kTkHeadLength, 's');
    for (std::size_t i = 0; i < small; ++i) {
        stream += sim::TkPacket(0, pb::MI_GET_COMMODITY_LIST, static_cast<std::int32_t>(i), smallBody);
    }
    MeasureReader("reader, 200-byte replies", stream, small, small * smallBody.size());

    const std::string reply = LargeReply();
    const std::string compressed = sim::Deflate(reply);
    stream.clear();
    for (std::size_t i = 0; i < large; ++i) {
        stream += sim::TkPacket(kCompressedFlags, pb::MI_GET_COMMODITY_LIST, static_cast<std::int32_t>(i), compressed,
                                static_cast<std::uint32_t>(reply.size()));
    }
    std::printf("compressed replies: %zu bytes inflate to %zu\n", compressed.size(), reply.size());
    MeasureReader("reader, compressed 64 KiB", stream, large, large * reply.size());

    MeasureWriter(arguments["written"].as<std::size_t>(), batch);
    return 0;
}
