#pragma once

#include "marlet/sim/Exchange.h"

#include <map>
#include <string>
#include <vector>

namespace tolm::sim::detail {

// One server of a site as the welcome lists it.
struct ListedServer {
    std::string host;
    int port = 0;
    std::string name;  // UTF-8
};

// What the sessions of a server read of it: the exchange, the servers of each site and the
// level-2 rights of each market. Sessions only read it, on the server's thread.
struct FeedState {
    explicit FeedState(std::uint64_t seed, std::int64_t nowMs) : exchange(seed, nowMs) {}

    Exchange exchange;
    std::map<std::string, std::vector<ListedServer>> siteServers;
    std::map<std::string, bool> level2Rights;  // by market; a market not listed has the rights

    bool level2(const std::string& market) const {
        const auto found = level2Rights.find(market);
        return found == level2Rights.end() || found->second;
    }
};

}  // namespace tolm::sim::detail
