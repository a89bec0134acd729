/*
 * Serves a generated or given bond list over HTTP from one background thread, and can spoil the
 * answer in a chosen way. The constructor prepares the list, binds the port and queues the first
 * accept before it starts the thread. Each accepted connection is then served with blocking calls,
 * and the next accept is queued once it is done. The options and the list do not change after the
 * start; the stop flag and the request count are atomic because other threads use them too.
 */
#include "BondListPeer.h"

#include <marlet/sim/Control.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include <poll.h>

#include <atomic>
#include <cstdio>
#include <istream>
#include <stdexcept>
#include <thread>

namespace norvane::tessel::test {

namespace {

using boost::asio::ip::tcp;

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Three decimals, so 13.97 becomes "13.970"; snprintf cuts whatever exceeds the buffer.
std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// The announced length is separate from the body, so that a mode can promise more bytes than it
// sends.
std::string Answer(const std::string& status, const std::string& body, std::size_t length)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           std::to_string(length) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string Answer(const std::string& status, const std::string& body)
{
    return Answer(status, body, body.size());
}

// The list up to the end of the element that ends nearest its middle: a prefix that is whole
// elements, without the closing bracket.
std::string FirstHalf(const std::string& list)
{
    // Searches from the middle onwards and keeps the brace but not the comma. The 25 characters of
    // [{"a":1},{"a":2},{"a":3}] are searched from position 12, the match is at 15, and
    // [{"a":1},{"a":2} remains. Without a match the text is cut at the middle.
    const std::size_t end = list.find("},", list.size() / 2);
    return list.substr(0, end == std::string::npos ? list.size() / 2 : end + 1);
}

}  // namespace

// The acceptor is declared after the io_context it uses, so it is also destroyed before it.
struct BondListPeer::Impl {
    Options options;
    std::string bonds;
    boost::asio::io_context io;
    tcp::acceptor acceptor{io};
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<int> requests{0};

    void Accept()
    {
        acceptor.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
            if (error) {
                return;
            }
            // Serve blocks the only thread, so clients are handled one after another. The
            // connection closes when this handler returns and its socket is destroyed.
            Serve(socket);
            // Queues the next accept; without pending work io.run would return and the thread
            // would end.
            Accept();
        });
    }

    void Serve(tcp::socket& socket)
    {
        boost::system::error_code error;
        boost::asio::streambuf request;
        boost::asio::read_until(socket, request, "\r\n\r\n", error);
        if (error) {
            return;
        }
        // Counted before the mode is looked at, so requests that get no answer count as well.
        ++requests;
        if (options.mode == Mode::Close) {
            return;
        }
        std::istream lines(&request);
        std::string method;
        std::string target;
        lines >> method >> target;
        std::string reply;
        if (method != "GET" || target != "/new/bond/queryBondList") {
            reply = Answer("404 Not Found", "");
        } else {
            switch (options.mode) {
            case Mode::Garbage: reply = Answer("200 OK", "<html>bond list unavailable"); break;
            case Mode::EmptyArray: reply = Answer("200 OK", "[]"); break;
            case Mode::Cut:
            // The head announces the full list's size over half of its bytes, so the client goes
            // on expecting the rest.
            case Mode::Stall: reply = Answer("200 OK", FirstHalf(bonds), bonds.size()); break;
            case Mode::WrongLength: reply = Answer("200 OK", bonds, 2 * bonds.size()); break;
            case Mode::WrongType: {
                const std::size_t end = bonds.find('}');
                // The list starts with '[', so the object begins at 1 and the index of its '}' is
                // also its length: in [{"a":1}] the brace is at 7, and 7 characters from 1 give
                // {"a":1}. A list without a bond gives an empty body.
                reply = Answer("200 OK", bonds.substr(1, end == std::string::npos ? 0 : end));
                break;
            }
            case Mode::ServerError: reply = Answer("500 Internal Server Error", bonds); break;
            // The reply stays empty, so the write below sends nothing and Hold keeps the
            // connection open.
            case Mode::Silent: break;
            case Mode::Bonds:
            case Mode::Close: reply = Answer("200 OK", bonds); break;
            }
        }
        // The error is not examined: a client that has already left ends just its own connection.
        boost::asio::write(socket, boost::asio::buffer(reply), error);
        if (options.mode == Mode::Silent || options.mode == Mode::Stall) {
            Hold(socket);
        }
    }

    // Waits until the client closes or the peer stops; other clients wait meanwhile, as a server that
    // hangs makes them.
    void Hold(tcp::socket& socket)
    {
        char byte = 0;
        boost::system::error_code error;
        while (!stopping && !error) {
            // Bytes that still arrive are read and dropped, so that a readable socket with nothing
            // available can only mean a close.
            if (socket.available(error) > 0) {
                socket.read_some(boost::asio::buffer(&byte, 1), error);
                continue;
            }
            pollfd wait{socket.native_handle(), POLLIN, 0};
            // Waits at most 50 ms at a time, so that the stop flag is noticed while the client
            // stays silent.
            if (::poll(&wait, 1, 50) > 0 && socket.available(error) == 0) {
                return;  // readable with nothing to read: the client closed
            }
        }
    }
};

BondListPeer::BondListPeer(Options options) : impl_(std::make_unique<Impl>())
{
    impl_->options = std::move(options);
    const boost::asio::ip::address address = boost::asio::ip::make_address(impl_->options.host);
    if (!address.is_loopback()) {
        throw std::runtime_error("bondlist-peer listens on loopback addresses only, not " + impl_->options.host);
    }
    // Built before the thread starts, which then reads it without a lock.
    impl_->bonds = impl_->options.body.empty() ? BondList(tolm::sim::Universe(impl_->options.seed)) : impl_->options.body;
    try {
        const tcp::endpoint endpoint(address, static_cast<unsigned short>(impl_->options.port));
        impl_->acceptor.open(endpoint.protocol());
        // Lets a fixed port be bound again while connections of an earlier run linger in
        // TIME_WAIT.
        impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
        impl_->acceptor.bind(endpoint);
        impl_->acceptor.listen();
    } catch (const boost::system::system_error& failure) {
        throw std::runtime_error("bondlist-peer cannot listen on " + impl_->options.host + ":" +
                                 std::to_string(impl_->options.port) + ": " + failure.what());
    }
    // Must come before run, which returns at once when nothing is queued.
    impl_->Accept();
    // The plain pointer stays valid because the destructor joins the thread before impl_ is freed.
    impl_->thread = std::thread([impl = impl_.get()] { impl->io.run(); });
}

BondListPeer::~BondListPeer()
{
    // The flag comes first: stopping the io_context does not interrupt a running handler, and Hold
    // leaves its loop only by this flag or the client's side.
    impl_->stopping = true;
    impl_->io.stop();
    impl_->thread.join();
}

int BondListPeer::Port() const
{
    // Asks the socket, since with port 0 the system chose the number and the options still hold 0.
    return impl_->acceptor.local_endpoint().port();
}

int BondListPeer::Requests() const
{
    return impl_->requests;
}

std::string BondListPeer::Address() const
{
    return impl_->options.host + ":" + std::to_string(Port());
}

std::string BondListPeer::BondList(const tolm::sim::Universe& universe)
{
    std::string list = "[";
    for (const tolm::sim::Instrument& bond : universe.instruments()) {
        if (bond.kind != tolm::sim::InstrumentKind::Bond || bond.underlyingCode.empty()) {
            continue;
        }
        const tolm::sim::Instrument* stock = universe.find(bond.market, bond.underlyingCode);
        // A stock that the universe lacks gives price 0, which turns premium and worth into 0
        // instead of a division by zero.
        const double stockPrice = stock != nullptr ? stock->preClose : 0;
        // The premium of the bond's previous close over its conversion value.
        const double premium = stockPrice > 0 && bond.conversionPrice > 0
                                   ? bond.conversionPrice * bond.preClose / stockPrice - 100
                                   : 0;
        // The value of the shares that 100 of face value converts into. With a conversion price of
        // 10 and a stock at 11 it is 110; a bond at 120 then has a premium of 10 * 120 / 11 - 100,
        // about 9.09 percent.
        const double worth = bond.conversionPrice > 0 ? 100 * stockPrice / bond.conversionPrice : 0;
        // BondTable::Read recognises the first of these texts as "SH" and takes the other as "SZ".
        const std::string exchange = bond.market == "SH" ? "上交所" : "深交所";
        // The list holds more than its opening bracket once an element is in, and only then is a
        // comma due. Prices go out as quoted strings.
        list += std::string(list.size() > 1 ? "," : "") + "{\"bondCode\":" + Quoted(bond.code) + ",\"bondName\":" +
                Quoted(bond.name) + ",\"typeCode\":\"KZZ\",\"secCode\":" + Quoted(bond.underlyingCode) +
                ",\"secName\":" + Quoted(stock != nullptr ? stock->name : "") + ",\"orgId\":\"\",\"plate\":\"\"" +
                ",\"subscribeDate\":\"\",\"tradeVol\":\"\",\"turnover\":\"\",\"issuanceScale\":\"10.000\"" +
                ",\"winningRate\":\"0\",\"winningDate\":\"\",\"ipoDate\":\"\",\"limitDate\":\"0\",\"delsitDate\":\"\"" +
                ",\"conversionDate\":\"\",\"payInterestWay\":\"\",\"price\":" + Quoted(Number(bond.preClose)) +
                ",\"bondPrice\":" + Quoted(Number(bond.preClose)) + ",\"conversionPrice\":" +
                Quoted(Number(bond.conversionPrice)) + ",\"worth\":" + Quoted(Number(worth)) +
                ",\"premiumRate\":" + Quoted(Number(premium)) + ",\"market\":" + Quoted(exchange) +
                ",\"marketCode\":" + Quoted(bond.market) + "}";
    }
    // A universe without suitable bonds gives "[]".
    return list + "]";
}

}  // namespace norvane::tessel::test
