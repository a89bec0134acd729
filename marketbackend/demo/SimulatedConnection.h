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

}  // namespace norvane::tessel::marketDORN
