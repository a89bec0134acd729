#pragma once
// What the SDK's tests share: a simulated login server on a loopback port, a configuration folder
// whose usercfg.ini points at it, the SDK set up from it, and the host's callbacks recorded.

#include "dornloginmodule/CProxyClient.h"
#include "dornloginmodule/CServiceClient.h"
#include "dornloginmodule/DornLoginModule.h"
#include "dornloginmodule/DornUserConfig.h"

#include <wirro/RPCEngine.h>
#include <wirro/sim/DornSimServer.h>
#include <wirro/testing/CallbackLog.h>

#include "Sha1Hex.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Dorn_SDK::testing {

using namespace std::chrono_literals;
using kestu::testing::sha1Hex;
using kestu::testing::TempFolder;

// The host's three callbacks, recorded from any thread.
class HostCallbacks {
public:
    struct Call {
        int number = 0;
        // Null data of GetPinData is nothing.
        std::optional<std::string> text;
        std::thread::id thread;

        bool operator==(const Call& other) const { return number == other.number && text == other.text; }
    };

    void registerWith(DornLoginModule& sdk) {
        sdk.registerLoginMsgCb([this](int status, std::string text) {
            record(m_reports, status, text);
            if (m_onReport) {
                m_onReport(status, text);
            }
        });
        sdk.registerGetPinDataCb([this](const char* data, int length) {
            record(m_pictures, length, data ? std::optional<std::string>(std::string(data, length)) : std::nullopt);
        });
        sdk.registerChangePwdMsgCb([this](int ok, std::string text) { record(m_passwords, ok, std::move(text)); });
    }

    // Runs after each report is recorded, on the reporting thread, as a host's own reaction would.
    void onReport(std::function<void(int, const std::string&)> reaction) { m_onReport = std::move(reaction); }

    std::vector<Call> reports() const { return copy(m_reports); }
    std::vector<Call> pictures() const { return copy(m_pictures); }
    std::vector<Call> passwords() const { return copy(m_passwords); }

    bool waitForReports(std::size_t count) const { return waitFor(m_reports, count); }
    bool waitForPictures(std::size_t count) const { return waitFor(m_pictures, count); }
    bool waitForPasswords(std::size_t count) const { return waitFor(m_passwords, count); }

private:
    void record(std::vector<Call>& calls, int number, std::optional<std::string> text) {
        // Notified under the lock: once a waiter has seen the call, the record may go.
        const std::lock_guard<std::mutex> lock(m_mutex);
        calls.push_back({number, std::move(text), std::this_thread::get_id()});
        m_changed.notify_all();
    }
    std::vector<Call> copy(const std::vector<Call>& calls) const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return calls;
    }
    bool waitFor(const std::vector<Call>& calls, std::size_t count) const {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] { return calls.size() >= count; });
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<Call> m_reports;
    std::vector<Call> m_pictures;
    std::vector<Call> m_passwords;
    // Set before the SDK reports anything.
    std::function<void(int, const std::string&)> m_onReport;
};

inline HostCallbacks::Call report(int status, const std::string& text) {
    return {status, text, {}};
}

// The keys of the document, in order.
inline std::vector<std::string> fieldNames(const bson::BSONObj& document) {
    std::vector<std::string> names;
    for (bson::BSONObjIterator fields(document); fields.more();) {
        names.emplace_back(fields.next().fieldName());
    }
    return names;
}

// The body of the last request the server logged for the function.
inline bson::BSONObj lastBody(const wirro::sim::DornSimServer& server, const std::string& function) {
    const std::vector<wirro::sim::LoggedRequest> log = server.requestLog();
    for (auto entry = log.rbegin(); entry != log.rend(); ++entry) {
        if (entry->function == function) {
            return bson::BSONObj(entry->body.data()).getOwned();
        }
    }
    return bson::BSONObj();
}

class SdkTest : public ::testing::Test {
protected:
    void SetUp() override {
        wirro::RPCTiming timing;
        timing.connectTimeout = 2s;
        timing.requestTimeout = 3s;
        wirro::RPCEngine::instance()->setTiming(timing);
        m_server = std::make_unique<wirro::sim::DornSimServer>(serverOptions());
        // The repeat filter forgets what earlier tests reported at the next status 12.
        sdk().registerLoginMsgCb([](int, std::string) {});
        sdk().slot_onLoginStatus(PROXY_LOGIN_SUCCESS, std::string());
        m_host.registerWith(sdk());
    }

    void TearDown() override {
        sdk().clear();
        sdk().registerLoginMsgCb(nullptr);
        sdk().registerGetPinDataCb(nullptr);
        sdk().registerChangePwdMsgCb(nullptr);
        wirro::RPCEngine::instance()->setTiming(wirro::RPCTiming());
    }

    static DornLoginModule& sdk() { return *DornLoginModule::getIns(); }

    // The simulated server's options: a users file with "alice", password "secret".
    virtual wirro::sim::DornSimOptions serverOptions() {
        wirro::sim::DornSimOptions options;
        options.usersFile = m_folder.write("users.ini", "[users]\nalice = " + sha1Hex("secret") + "\n");
        return options;
    }

    // A configuration folder whose usercfg.ini has the lines, "[Global] serverIP=" the server's
    // address first unless they say otherwise.
    std::string folderWith(const std::string& lines = std::string(), const std::string& name = "config") {
        const std::string ini = lines.empty() ? "[Global]\nserverIP=" + m_server->address() + "\n" : lines;
        return std::filesystem::path(m_folder.write(name + "/usercfg.ini", ini)).parent_path().string();
    }

    // The SDK set up from a folder pointing at the server.
    void setUpSdk(const std::string& lines = std::string()) { sdk().setConfigDir(folderWith(lines)); }

    // A new picture through refreshPin: its bytes, or nothing when GetPinData had none.
    std::optional<std::string> refreshPin() {
        const std::size_t before = m_host.pictures().size();
        sdk().refreshPin();
        EXPECT_TRUE(m_host.waitForPictures(before + 1));
        const std::vector<HostCallbacks::Call> pictures = m_host.pictures();
        return pictures.size() > before ? pictures[before].text : std::nullopt;
    }

    TempFolder m_folder;
    std::unique_ptr<wirro::sim::DornSimServer> m_server;
    HostCallbacks m_host;
};

}  // namespace Dorn_SDK::testing
