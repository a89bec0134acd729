#pragma once

#include "dataservice/service/DataService.h"
#include "marketbackend/DornMarketBackend.h"
#include "marketbackend/DornMarketBackendFactory.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <marlet/sim/Control.h>
#include <marlet/sim/Server.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace norvane::tessel::marketDORN::test {

using tessel::test::LogCapture;
using tessel::test::TempFolder;
using tessel::test::WaitFor;

// Every backend test works in a fresh folder (the current one and the resource base), with a fresh
// data service that knows the backend's factory, the client's call log cleared and its overrides
// reset; the backend comes from the data service. Simulated exchanges run in the process on loopback
// ports and stop with the test.
class BackendTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Settings of the backend to take before StartBackend.
    std::shared_ptr<DornMarketBackend> Backend(bool manualTimers = false);
    void StartBackend();
    // A paused exchange serving both sites.
    std::shared_ptr<tolm::sim::Server> StartExchange(std::uint64_t seed = 1);
    // The exchange's ports as the stored quote servers, the first carrying the token.
    void StoreServersOf(const tolm::sim::Server& exchange, const std::string& token = "");
    // Connects the started backend to a new exchange and waits for its connect event (status 2).
    std::shared_ptr<tolm::sim::Server> ConnectToExchange();

    // The texts of the client's calls since the last clearing, and those of one function.
    static std::vector<std::string> Calls();
    static std::vector<std::string> CallsOf(const std::string& function);

    LogCapture log;
    TempFolder folder;
    std::shared_ptr<dataservice::DataService> service;
    std::shared_ptr<DornMarketBackend> backend;
    std::vector<std::shared_ptr<tolm::sim::Server>> exchanges;

private:
    std::filesystem::path previousFolder_;
};

// A key of a page element.
inline UI_Key Key(const std::wstring& uuid, int kind)
{
    return UI_Key{uuid, kind};
}

}  // namespace norvane::tessel::marketDORN::test
