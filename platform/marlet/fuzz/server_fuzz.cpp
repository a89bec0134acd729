// Fuzz target of the server's frame reader: arbitrary bytes from a client, fed in pieces of the
// size the first byte gives, to one session of a simulated exchange; then the session sends a
// tick, a trade-date change and a pushed record to whatever the bytes subscribed. The session
// keeps its subscriptions bounded and writes only whole frames.

#include "FeedState.h"
#include "SessionCore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Every frame written must be whole and parse.
void checkFrames(const std::string& out) {
    marlet::wire::FrameReader reader;
    reader.append(out);
    std::size_t read = 0;
    while (const auto frame = reader.next()) {
        marlet::wire::ServerMessage message;
        if (!message.ParseFromArray(frame->data(), static_cast<int>(frame->size()))) {
            fail("the session wrote a frame that does not parse");
        }
        read += marlet::wire::kFrameHeaderBytes + frame->size();
    }
    if (reader.broken() || read != out.size()) {
        fail("the session wrote a broken frame");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tolm::sim::detail::FeedState feed(1, 1704166200000);
    static const bool listed = [] {
        feed.siteServers["SH_L2"] = {{"127.0.0.1", 7001, "上海模拟行情1"}};
        feed.siteServers["SZ_L2"] = {{"127.0.0.1", 7002, "深圳模拟行情1"}};
        return true;
    }();
    (void)listed;
    if (size == 0) {
        return 0;
    }
    tolm::sim::detail::SessionCore session(feed, {"SH_L2", "SZ_L2"});
    const std::size_t piece = 1 + data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    std::string out;
    bool open = true;
    for (std::size_t start = 0; open && start < size - 1; start += piece) {
        open = session.receive(std::string_view(bytes + start, std::min(piece, size - 1 - start)), out);
    }
    if (session.subscriptionCount() > tolm::sim::detail::SessionCore::kMaxSubscriptions) {
        fail("more subscriptions than the session holds");
    }
    if (open && session.live()) {
        session.sendTick(out);
        session.sendTradeDateChange(out);
        marlet::wire::Record pushed;
        pushed.mutable_transaction()->set_kind(3);
        session.sendPushed("SH", "600000", 1801, {pushed}, out);
    }
    checkFrames(out);
    return 0;
}
