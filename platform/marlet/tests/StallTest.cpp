// A feed that stops with its connections open: the simulated server run as a process of its own,
// stopped with SIGSTOP and resumed with SIGCONT, as a hung or suspended server behaves.

#include "FeedFixture.h"

#include "marlet/sim/SiteList.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>

extern char** environ;

namespace marlet::testing {
namespace {

constexpr auto kSilenceLimit = 1s;

// marlet-sim-server started with a free port per site; its first line names them.
class FeedProcess {
public:
    FeedProcess() {
        int output[2];
        if (pipe2(output, O_CLOEXEC) != 0) {
            throw std::runtime_error("no pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        std::vector<std::string> words{MARLET_SIM_SERVER, "--listen", "127.0.0.1", "--sites", "SH_L2=0;SZ_L2=0",
                                       "--tick-ms", "100"};
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&m_pid, MARLET_SIM_SERVER, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(output[1]);
        if (spawned != 0) {
            close(output[0]);
            throw std::runtime_error("cannot start " + std::string(MARLET_SIM_SERVER));
        }
        m_sites = tolm::sim::parseSiteList(firstLine(output[0]));
        close(output[0]);
    }
    ~FeedProcess() {
        kill(m_pid, SIGCONT);
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    FeedProcess(const FeedProcess&) = delete;
    FeedProcess& operator=(const FeedProcess&) = delete;

    // SIGSTOP has stopped the server when this returns: the stop comes after kill, once it is scheduled.
    void signal(int number) const {
        int status = 0;
        if (kill(m_pid, number) == 0 && number == SIGSTOP) {
            waitpid(m_pid, &status, WUNTRACED);
        }
    }

    std::vector<tolm::ConnectionInfo> servers() const {
        std::vector<tolm::ConnectionInfo> list;
        for (const tolm::sim::SitePorts& site : m_sites) {
            for (const int port : site.ports) {
                tolm::ConnectionInfo info;
                info.address = "127.0.0.1";
                info.port = std::to_string(port);
                // A stopped server accepts connections and never greets them.
                info.timeout = 300;
                list.push_back(info);
            }
        }
        return list;
    }
    std::string serverOf(const std::string& site) const {
        for (const tolm::sim::SitePorts& each : m_sites) {
            if (each.site == site) {
                return "127.0.0.1:" + std::to_string(each.ports.at(0));
            }
        }
        throw std::out_of_range(site);
    }

private:
    static std::string firstLine(int descriptor) {
        std::string line;
        char c = 0;
        pollfd ready{descriptor, POLLIN, 0};
        while (poll(&ready, 1, 10000) == 1 && read(descriptor, &c, 1) == 1 && c != '\n') {
            line.push_back(c);
        }
        return line;
    }

    pid_t m_pid = -1;
    std::vector<tolm::sim::SitePorts> m_sites;
};

class StallTest : public FeedTest {
protected:
    void SetUp() override {
        FeedTest::SetUp();
        tolm::sim::setSilenceLimit(kSilenceLimit);
    }

    // Waits until the subscription has received more batches than it had.
    bool recordsAfter(std::size_t had) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (collected.count("sh") <= had) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    std::vector<Events::Connect> connectsWith(int code) {
        return events.read([&] {
            std::vector<Events::Connect> found;
            for (const Events::Connect& each : events.connects) {
                if (each.code == code) {
                    found.push_back(each);
                }
            }
            return found;
        });
    }
};

// A server that has nothing to send answers the pings of a quiet connection and stays; one that is
// stopped answers nothing, and each site reports its loss (code 3) soon after the silence limit,
// then its return (code 4) when the server runs again, its subscription flowing again.
TEST_F(StallTest, AStoppedServerIsReportedLostWithinTheSilenceLimitAndBackWhenItResumes) {
    const FeedProcess feed;
    ASSERT_NO_FATAL_FAILURE(connect(feed.servers()));
    std::this_thread::sleep_for(3 * kSilenceLimit);
    EXPECT_EQ(events.codes(), std::vector<int>{tolm::kConnected}) << "a quiet server that answers pings is no loss";

    subscribe(collected, "sh", "SH", "600000", pricor::kTypeDepthData);
    ASSERT_TRUE(recordsAfter(0)) << "the running server's records flow";

    const auto stopped = std::chrono::steady_clock::now();
    feed.signal(SIGSTOP);
    ASSERT_TRUE(events.waitFor([this] { return events.connects.size() == 3; }, 10s)) << "no loss reported";
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 2 * kSilenceLimit);
    const std::vector<Events::Connect> lost = connectsWith(tolm::kSiteLost);
    ASSERT_EQ(lost.size(), 2u);
    for (const char* site : {"SH_L2", "SZ_L2"}) {
        const std::string text = "行情站点" + std::string(site) + "与" + feed.serverOf(site) + "的连接已断开，正在重连";
        EXPECT_TRUE(lost[0].message == text || lost[1].message == text) << text;
    }

    feed.signal(SIGCONT);
    ASSERT_TRUE(events.waitFor([this] { return events.connects.size() == 5; }, 10s)) << "no return reported";
    const std::vector<Events::Connect> regained = connectsWith(tolm::kSiteRegained);
    ASSERT_EQ(regained.size(), 2u);
    for (const char* site : {"SH_L2", "SZ_L2"}) {
        const std::string text = "行情站点" + std::string(site) + "已重新连接" + feed.serverOf(site);
        EXPECT_TRUE(regained[0].message == text || regained[1].message == text) << text;
    }
    EXPECT_TRUE(recordsAfter(collected.count("sh"))) << "the subscription is made again";
}

}  // namespace
}  // namespace marlet::testing
