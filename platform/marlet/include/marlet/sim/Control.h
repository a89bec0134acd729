#pragma once
// Control of the simulated market feed for tests and tools: every simulated server of this
// process, the client's log of its calls and a wait for its queued callbacks, and overrides of
// the client's [simulation] settings. Simulation only: nothing of the client's own interface
// depends on it.

#include "marlet/sim/Server.h"
#include "marlet/sim/Universe.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tolm::sim {

// ---- servers: each is driven through its own operations (Server.h): pause, step, push,
// changeTradingDay, dropConnections, setLevel2Rights, universe.

// The server that init started for [simulation] embedded, or null.
std::shared_ptr<Server> embeddedServer();

// ---- the client

// One call of the client's interface, with its arguments as text: strings as they are, numbers
// in decimal, flags as true or false, records in braces with their members in order, and the
// server list of init in brackets. Callbacks are not shown.
struct Call {
    std::string function;
    std::vector<std::string> arguments;
    std::string result;  // of calls that answer; empty otherwise

    // "function(argument, argument)" with " -> result" when there is one.
    std::string text() const;
};

// The calls since the last clearCalls but the instrument lookups (getCInstrumentDetailPtr),
// oldest first; the newest 1024 are kept. They stay in memory and are never written anywhere.
std::vector<Call> calls();
// The number of calls that calls() would give, without copying them.
std::size_t callCount();
void clearCalls();
// Waits until every record the servers sent before this call has reached its callback, the
// callbacks queued so far have run, and what those callbacks asked of the servers (new
// subscriptions) has reached them. False when that took longer than the timeout, or when it is
// called from a callback, which cannot wait for itself.
bool drain(std::chrono::milliseconds timeout = std::chrono::seconds(5));

// How long a live connection may hear nothing before it counts as lost, is reported with code 3
// and made again; while nothing arrives the client pings the server every quarter of it. 10 s
// unless changed; tests shorten it. It applies from the next init.
void setSilenceLimit(std::chrono::milliseconds limit);

// ---- overrides of [simulation], set before init; they win over the ini file.

// Throws std::invalid_argument for an unknown key or a bad value.
void setOverride(const std::string& key, const std::string& value);
void clearOverrides();
std::map<std::string, std::string> overrides();

}  // namespace tolm::sim
