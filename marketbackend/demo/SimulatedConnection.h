#pragma once

#include "marketbackend/DornMarketBackend.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::marketDORN {

// A started backend connected to the simulated exchange with both markets at level 2, for the
// developer's tools: the exchange runs inside the process (servers empty) or at the given loopback
// addresses. Stop it before letting go.
std::shared_ptr<DornMarketBackend> ConnectToSimulatedExchange(const std::vector<QuoteServerInfo>& servers,
                                                              std::chrono::milliseconds timeout);

// Starts a backend that has not started yet and connects it to the simulated exchange at the servers,
// returning once it is connected (code 2) and both markets are at level 2; with embedded the exchange
// runs inside the process on the servers' loopback ports, a port of 0 taking a free one. Throws
// std::runtime_error, with the backend stopped, when that does not happen within the timeout.
void ConnectToSimulatedExchange(DornMarketBackend& backend, const std::vector<QuoteServerInfo>& servers, bool embedded,
                                std::chrono::milliseconds timeout);

}  // namespace norvane::tessel::marketDORN
