#pragma once

#include "dataservice/service/comm/CommClient.h"
#include "dataservice/service/comm/ServerAddress.h"

#include <functional>
#include <memory>
#include <vector>

namespace norvane::tessel::dataservice::detail {

// Makes the market-server client of one server type over its server list, for
// DataService::SetServerAddress: a TcpCommClient unless a test installs a maker of its own. A maker
// that answers an empty pointer creates no client; std::invalid_argument refuses the list.
using CommClientMaker = std::function<std::shared_ptr<comm::CommClient>(const std::vector<comm::ServerAddress>& servers)>;

// Installs the maker for every data-service instance and returns the one it replaced.
CommClientMaker SetCommClientMaker(CommClientMaker maker);

}  // namespace norvane::tessel::dataservice::detail
