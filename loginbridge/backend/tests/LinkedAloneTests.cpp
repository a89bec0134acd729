// The backend in a program that, like VarselEX, links the backend alone and reaches the login SDK's
// manager only through it: the C library, which defines a logout(3) of its own, comes first in such a
// program's search for symbols, so only versioned exports of the manager bind to the manager.

#include "HandlerRecord.h"

#include "loginbridge/backend/DornLoginBackendFactory.h"

#include <wirro/RPCEngine.h>
#include <wirro/sim/DornSimServer.h>

#include "Sha1Hex.h"
#include "TempFolder.h"

#include <filesystem>

namespace {

using namespace norvane::tessel;
using namespace norvane::tessel::dornlogin;
using namespace norvane::tessel::dornlogin::testing;
using kestu::testing::sha1Hex;
using kestu::testing::TempFolder;

TEST(LinkedAloneTest, LogoutReachesTheSdkAndEndsTheSession)
{
    TempFolder folder;
    wirro::sim::DornSimOptions options;
    options.usersFile = folder.write("server/users.ini", "[users]\nu1 = " + sha1Hex("p1") + "\n");
    options.pinCode = "1234";
    const wirro::sim::DornSimServer server(options);
    folder.write("program/Resources/config/usercfg.ini", "[Global]\nserverIP=" + server.address() + "\n");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path() / "program");
    const std::shared_ptr<dataservice::LoginBackend> backend =
        DornLoginBackendFactory().CreateLoginBackend(L"backend.login.dorn", L"");
    HandlerRecord record;
    record.RegisterAll(*backend, "a");
    ASSERT_EQ(backend->Init("/Resources/config", "9.0.0.03312"), 1);

    backend->Login("u1", "p1", "1234");
    EXPECT_TRUE(record.WaitFor([](const HandlerCall& call) { return call.handler == "a:status" && call.number == 12; }));
    backend->Logout();
    EXPECT_TRUE(record.WaitFor([](const HandlerCall& call) { return call.handler == "a:status" && call.number == 1; }))
        << ::testing::PrintToString(record.Calls());
    bool loggedOut = false;
    for (const wirro::sim::LoggedRequest& entry : server.requestLog()) {
        loggedOut = loggedOut || (entry.function == "login" && bson::BSONObj(entry.body.data())["param"].Obj()["cmd"].numberInt() == 1);
    }
    EXPECT_TRUE(loggedOut) << "the server heard the logout";
    backend->Close();
    std::filesystem::current_path(previous);
}

}  // namespace
