#pragma once
// What the login session's tests share: the user "u" (password "secret") on the simulated server,
// short session timers, fixed machine identities, the companion module's signature material, and
// a record of every report the session makes, unfiltered.

#include "SdkFixture.h"

#include "dornloginmodule/testing/HandlerAccess.h"

#include <platform/win32/StringResource.h>

#include <wirro/testing/KeyMaterial.h>

#include <kestu/MachineIdentity.h>
#include <kestu/Network.h>

#include <marlet/sim/Control.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <array>
#include <map>

#include <sys/socket.h>

namespace Dorn_SDK::testing {

// Every report of one session, from the session's own signal.
class SessionReports {
public:
    void attach(CProxyClient& session) {
        m_connection = session.m_sigLoginStatus.connect([this](EProxyConnectionStatus status, std::string text) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_reports.push_back({static_cast<int>(status), std::move(text), std::this_thread::get_id()});
            m_changed.notify_all();
        });
    }

    std::vector<HostCallbacks::Call> all() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_reports;
    }
    std::size_t size() const { return all().size(); }
    // The reports from position from on.
    std::vector<HostCallbacks::Call> since(std::size_t from) const {
        const std::vector<HostCallbacks::Call> reports = all();
        return from < reports.size() ? std::vector<HostCallbacks::Call>(reports.begin() + static_cast<long>(from), reports.end())
                                     : std::vector<HostCallbacks::Call>();
    }
    // Waits until a report from position from on is the expected one.
    bool waitFor(const HostCallbacks::Call& expected, std::size_t from = 0) const {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, 10s, [&] {
            return from <= m_reports.size() && std::find(m_reports.begin() + static_cast<long>(from), m_reports.end(),
                                                         expected) != m_reports.end();
        });
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<HostCallbacks::Call> m_reports;
    boost::signals2::scoped_connection m_connection;
};

// A loopback relay to a server for one connection that passes no byte until released, so that a
// connect through it stays under way for as long as a test needs.
class HeldRelay {
public:
    explicit HeldRelay(unsigned short target)
        : m_acceptor(m_io, {boost::asio::ip::make_address("127.0.0.1"), 0}), m_target(target), m_thread([this] { serve(); }) {}
    ~HeldRelay() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closing = true;
        }
        m_released.notify_all();
        ::shutdown(m_acceptor.native_handle(), SHUT_RDWR);
        for (const int socket : {m_client.load(), m_upstream.load()}) {
            if (socket >= 0) {
                ::shutdown(socket, SHUT_RDWR);
            }
        }
        m_thread.join();
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_acceptor.local_endpoint().port()); }
    bool accepted() const { return m_client >= 0; }
    void release() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_released.notify_all();
    }

private:
    using Socket = boost::asio::ip::tcp::socket;

    void serve() {
        Socket client(m_io);
        boost::system::error_code error;
        m_acceptor.accept(client, error);
        if (error) {
            return;
        }
        m_client = client.native_handle();
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_released.wait(lock, [this] { return m_open || m_closing; });
            if (m_closing) {
                return;
            }
        }
        Socket upstream(m_io);
        upstream.connect({boost::asio::ip::make_address("127.0.0.1"), m_target}, error);
        if (error) {
            return;
        }
        m_upstream = upstream.native_handle();
        std::thread back([&] { copy(upstream, client); });
        copy(client, upstream);
        back.join();
    }
    // Copies until either side ends, then ends both.
    static void copy(Socket& from, Socket& to) {
        std::array<char, 4096> buffer{};
        boost::system::error_code error;
        for (;;) {
            const std::size_t size = from.read_some(boost::asio::buffer(buffer), error);
            if (error) {
                break;
            }
            boost::asio::write(to, boost::asio::buffer(buffer.data(), size), error);
            if (error) {
                break;
            }
        }
        ::shutdown(from.native_handle(), SHUT_RDWR);
        ::shutdown(to.native_handle(), SHUT_RDWR);
    }

    boost::asio::io_context m_io;
    boost::asio::ip::tcp::acceptor m_acceptor;
    const unsigned short m_target;
    std::mutex m_mutex;
    std::condition_variable m_released;
    bool m_open = false;
    bool m_closing = false;
    std::atomic<int> m_client{-1};
    std::atomic<int> m_upstream{-1};
    std::thread m_thread;
};

// The fixed identity texts of the tests' machine.
inline const std::map<kestu::MachineIdentity, std::string>& fixedIdentities() {
    static const std::map<kestu::MachineIdentity, std::string> identities = {
        {kestu::MachineIdentity::CpuId, "CPU0001"},      {kestu::MachineIdentity::CpuIdEx, "Test CPU"},
        {kestu::MachineIdentity::BiosId, "BIOS42"},      {kestu::MachineIdentity::DiskId, "DISK7"},
        {kestu::MachineIdentity::DiskName, "disk model"}, {kestu::MachineIdentity::DiskVolumeSerialNumber, "00000000CAFE0001"},
        {kestu::MachineIdentity::DiskInfo, "name=sda"},  {kestu::MachineIdentity::Guid, "machine-guid"},
        {kestu::MachineIdentity::UserName, "testhost"},
    };
    return identities;
}

// A key pair made once for the whole test program.
inline const wirro::testing::KeyPair& signingKeys() {
    static const wirro::testing::KeyPair keys = wirro::testing::makeRsaKeyPair();
    return keys;
}

// The reports of the first, then those of the second.
inline std::vector<HostCallbacks::Call> joined(std::vector<HostCallbacks::Call> first,
                                               const std::vector<HostCallbacks::Call>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The market client's calls as texts.
inline std::vector<std::string> callTexts() {
    std::vector<std::string> texts;
    for (const tolm::sim::Call& call : tolm::sim::calls()) {
        texts.push_back(call.text());
    }
    return texts;
}

inline const std::vector<HostCallbacks::Call> logoutReports(const std::string& user) {
    return {report(PROXY_LOGGING_OUT, user + "登出中"), report(PROXY_LOGGING_OUT, user + " 登出成功"),
            report(PROXY_DISCONNECTED, "连接已断开")};
}

class SessionTest : public SdkTest {
protected:
    void SetUp() override {
        SdkTest::SetUp();
        SessionTiming timing;
        timing.retry = 100ms;
        timing.logoutGuard = 400ms;
        timing.disconnectWatch = 40ms;
        CProxyClient::setTiming(timing);
        for (const auto& [which, text] : fixedIdentities()) {
            kestu::overrideMachineIdentity(which, text);
        }
        loadCompanionModule({});
        tolm::sim::clearCalls();
    }

    void TearDown() override {
        SdkTest::TearDown();
        CProxyClient::setTiming(SessionTiming());
        for (const auto& identity : fixedIdentities()) {
            kestu::overrideMachineIdentity(identity.first, std::nullopt);
        }
        kestu::overrideInterfaceAddresses(std::nullopt);
        kestu::setSysfsRoot("/sys");
    }

    wirro::sim::DornSimOptions serverOptions() override {
        wirro::sim::DornSimOptions options;
        options.usersFile = m_folder.write("users.ini", "[users]\nu = " + sha1Hex("secret") + "\n");
        options.publicKeyFile = m_folder.write("server/public.pem", signingKeys().publicPem);
        return options;
    }

    // The companion module with the strings given by id (none: loaded, but without strings).
    void loadCompanionModule(const std::map<int, std::string>& strings) {
        const std::filesystem::path folder = m_folder.path() / ("rmgzzid_FO-" + std::to_string(++m_modules));
        std::filesystem::create_directories(folder);
        for (const auto& [id, text] : strings) {
            m_folder.write((folder / std::to_string(id)).lexically_relative(m_folder.path()).string(), text);
        }
        ASSERT_NE(win32::LoadStringModule(L"rmgzzid_FO", folder.string()), nullptr);
    }
    void loadSignature(const std::string& text = "the login's signature text") {
        loadCompanionModule({{105, text}, {106, signingKeys().privatePem}});
    }

    // The SDK set up from a folder pointing at the server, its session's reports recorded.
    CProxyClient& startSession(const std::string& lines = std::string()) {
        setUpSdk(lines);
        m_reports = std::make_unique<SessionReports>();
        m_reports->attach(*session());
        return *session();
    }
    static CProxyClient* session() { return sdk().getProxyClient(); }

    // A login as the C facade starts it, with the picture code the server shows now.
    void login(const std::string& user = "u", const std::string& password = "secret") {
        LoginInfo info;
        info.user = user;
        info.password = sha1Hex(password);
        info.brokerId = "broker-9";
        session()->setPin(m_server->currentPinCode());
        session()->login(info);
    }
    // A login that reaches status 12.
    void loginOk() {
        const std::size_t from = m_reports->size();
        login();
        ASSERT_TRUE(m_reports->waitFor(report(PROXY_LOGIN_SUCCESS, "u 登录成功,L2"), from));
    }

    // Waits until the RPC client has delivered what came before: its callbacks run in order.
    void settleDelivery() {
        wirro::testing::CallbackLog done;
        sdk().getServiceClient()->doRequestAsync("proxy", "stationMessage", bson::BSONObj(), done.callback(), 0);
        ASSERT_TRUE(done.waitFor(1));
    }

    // The "param" documents of the "login" requests with the cmd, in order.
    std::vector<bson::BSONObj> loginRequests(int cmd) const {
        std::vector<bson::BSONObj> requests;
        for (const wirro::sim::LoggedRequest& entry : m_server->requestLog()) {
            if (entry.function != "login") {
                continue;
            }
            const bson::BSONObj param = bson::BSONObj(entry.body.data())["param"].Obj().getOwned();
            if (param["cmd"].numberInt() == cmd) {
                requests.push_back(param);
            }
        }
        return requests;
    }

    std::unique_ptr<SessionReports> m_reports;
    int m_modules = 0;
};

}  // namespace Dorn_SDK::testing
