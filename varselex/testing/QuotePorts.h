#pragma once

#include "tesselcore/testsupport/LoopbackPorts.h"
#include "varselex/testing/TempProgramFolder.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace norvane::tessel {
class Json;
}

namespace norvane::tessel::test {

// Changes the configuration of a program's Resources folder (config/configen.json, which stays
// encrypted at rest) through an edit of its JSON.
void EditConfiguration(const std::filesystem::path& resources, const std::function<void(Json& config)>& edit);

// Points the quote servers of the program folder's config.json at the ports, in order (0: a free one,
// which an exchange embedded in the program takes).
void UseQuotePorts(const TempProgramFolder& program, const std::vector<int>& ports);

// Moves the simulated peers of an installed program folder to free ports on 127.0.0.1, so that runs from
// other folders on this machine keep out of its way: the quote servers (four digits each, as their server
// list holds them) and the update service of its configuration, the login server of its usercfg.ini and
// the FTP server; its varselex-peers.env, from which scripts/run and the end-to-end walk start the peers,
// names the new ports. The bond-list service's address is built into the program and stays: the turn at
// its port, which the caller holds while the peers run, waited for at most the limit. Throws
// std::runtime_error for a folder without those files or a turn that did not come.
[[nodiscard]] std::unique_ptr<PortTurn> MovePeersToFreePorts(const std::filesystem::path& installFolder,
                                                           std::chrono::milliseconds wait = std::chrono::minutes(3));

}  // namespace norvane::tessel::test
