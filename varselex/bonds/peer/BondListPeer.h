#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tolm::sim {
class Universe;
}

namespace norvane::tessel::test {

// The bond-list service on a loopback port, for tests and the developer's runs: GET
// "/new/bond/queryBondList" answers the convertible bonds of the simulated exchange's universe in the
// bond list's format, or in a test mode something broken. It runs on a thread of its own until it is
// destroyed.
class BondListPeer {
public:
    enum class Mode {
        Bonds,
        // A body that is no JSON.
        Garbage,
        EmptyArray,
        // The connection closes without an answer.
        Close,
        // The request is read and never answered.
        Silent,
        // The head and the list up to the end of its first half of elements, then the connection closes.
        Cut,
        // As Cut, but the connection stays open.
        Stall,
        // The whole list under a Content-Length twice its size, then the connection closes.
        WrongLength,
        // The first bond as a JSON object, not an array.
        WrongType,
        // The list as the body of a 500, as a server's error page that holds stale data.
        ServerError,
    };
    struct Options {
        // Only a loopback address is bound.
        std::string host = "127.0.0.1";
        // 0 takes a free port.
        int port = 0;
        Mode mode = Mode::Bonds;
        std::uint64_t seed = 1;
        // Served in place of the universe's list when not empty.
        std::string body;
    };

    // Binds and starts; throws std::runtime_error for an address or port it cannot use.
    explicit BondListPeer(Options options);
    ~BondListPeer();
    BondListPeer(const BondListPeer&) = delete;
    BondListPeer& operator=(const BondListPeer&) = delete;

    int Port() const;
    // The requests whose head it has read so far.
    int Requests() const;
    // "host:port", as BondTable::SetServiceHost takes it.
    std::string Address() const;

    // The bond list of a universe: one element per bond with its stock, in universe order.
    static std::string BondList(const tolm::sim::Universe& universe);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace norvane::tessel::test
