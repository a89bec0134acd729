/*
 * Forwards the free functions of the simulation's control interface to the one Client of the
 * process and keeps no state of its own. The three call-log functions go through to its CallLog,
 * which works whether or not a session runs.
 */
#include "Client.h"

#include "marlet/sim/Control.h"

namespace tolm::sim {

using detail::Client;

std::shared_ptr<Server> embeddedServer() { return Client::instance().embeddedServer(); }

std::vector<Call> calls() { return Client::instance().calls().calls(); }

std::size_t callCount() { return Client::instance().calls().size(); }

void clearCalls() { Client::instance().calls().clear(); }

bool drain(std::chrono::milliseconds timeout) { return Client::instance().drain(timeout); }

void setSilenceLimit(std::chrono::milliseconds limit) { Client::instance().setSilenceLimit(limit); }

void setOverride(const std::string& key, const std::string& value) { Client::instance().setOverride(key, value); }

void clearOverrides() { Client::instance().clearOverrides(); }

std::map<std::string, std::string> overrides() { return Client::instance().overrides(); }

}  // namespace tolm::sim
