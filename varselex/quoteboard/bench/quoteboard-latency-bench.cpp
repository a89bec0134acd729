// quoteboard-latency-bench [--pushes N] [--loads idle,busy]
// Push-to-screen latency through the program's market backend, with the machine idle and with every
// core busy, for the backend's io thread scheduled as the program schedules it (SCHED_OTHER) and as it
// was once scheduled (SCHED_BATCH, which gives up wake-up preemption).
//
// One board on 600000 SH with "RefreshSnapshotFrequencySH" "1" (100 ms), in an offscreen window drawn
// with the program's fonts, inside the program's start-up, on the simulated exchange inside the process
// (clock paused). Books are pushed one at a time at random phases of the period, each with its sequence
// number as its volume; a push's latency is the time from the push to the end of the frame that shows
// the number. For each load the two policies take turns in rounds of 25 pushes, N pushes each (300
// unless given), so that both meet the same conditions. "busy" runs one spinning process per online CPU
// beside the measurement. Each line gives the median, the 99th percentile and the maximum, and the load
// averages of /proc/loadavg as the line is written, since the machine may be shared.

#include "BoardPage.h"
#include "dataservice/service/DataService.h"
#include "tools/common/ProgramPageTool.h"
#include "tools/common/SimulatedFeed.h"
#include "varselex/testing/QuotePorts.h"
#include "varselex/testing/TempProgramFolder.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace tessel = norvane::tessel;
namespace tools = norvane::tools;
using namespace norvane::quoteboard_bench;

constexpr int kRound = 25;

struct Policy {
    const char* name;
    int policy;
};
constexpr Policy kPolicies[] = {{"SCHED_OTHER (now)", SCHED_OTHER}, {"SCHED_BATCH (before)", SCHED_BATCH}};

// One spinning process per online CPU while it lives.
class BusyCores {
public:
    BusyCores()
    {
        const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
        for (long cpu = 0; cpu < cpus; ++cpu) {
            const pid_t child = fork();
            if (child == 0) {
                volatile unsigned long spin = 0;
                for (;;) {
                    spin = spin + 1;
                }
            }
            if (child > 0) {
                children_.push_back(child);
            }
        }
    }
    ~BusyCores()
    {
        for (const pid_t child : children_) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

    std::size_t Count() const { return children_.size(); }

private:
    std::vector<pid_t> children_;
};

std::string LoadAverages()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

int Measure(tools::SimulatedFeed& feed, pthread_t ioThread, const std::string& load, int pushes)
{
    std::optional<BusyCores> busy;
    if (load == "busy") {
        busy.emplace();
    }
    const std::string loadText = busy ? "every core busy (" + std::to_string(busy->Count()) + " spinning processes)"
                                      : std::string("machine idle");
    BoardWindow page(L"/pages/one-board.html", 1000, 700);
    std::string error;
    if (!page.Show(0, "SH", "600000", "") || !feed.Settle(error) || !tools::SettleWindow(page.Window())) {
        std::fprintf(stderr, "quoteboard-latency-bench: the board does not show 600000 SH %s\n", error.c_str());
        return 1;
    }
    std::mt19937 random(3);
    std::int64_t sequence = 0;
    Figures figures[std::size(kPolicies)];
    for (int done = 0; done < pushes; done += kRound) {
        for (std::size_t index = 0; index < std::size(kPolicies); ++index) {
            const sched_param priority{};
            if (pthread_setschedparam(ioThread, kPolicies[index].policy, &priority) != 0) {
                std::fprintf(stderr, "quoteboard-latency-bench: the io thread's policy cannot be set\n");
                return 1;
            }
            MeasurePushToScreen(page, std::min(kRound, pushes - done), sequence, random, figures[index]);
        }
    }
    int missed = 0;
    for (std::size_t index = 0; index < std::size(kPolicies); ++index) {
        Figures& each = figures[index];
        std::printf("quoteboard-latency-bench: %s, io thread %s, %zu pushes at a 100 ms period: median %.1f ms, "
                    "p99 %.1f ms, max %.1f ms%s; load average %s\n",
                    loadText.c_str(), kPolicies[index].name, each.values.size(), each.Quantile(0.5), each.Quantile(0.99),
                    each.Maximum(), each.missed > 0 ? (", " + std::to_string(each.missed) + " never shown").c_str() : "",
                    LoadAverages().c_str());
        missed += each.missed;
    }
    std::fflush(stdout);
    return missed == 0 ? 0 : 1;
}

std::optional<std::vector<std::string>> Loads(const std::string& text)
{
    std::vector<std::string> loads;
    std::istringstream list(text);
    for (std::string each; std::getline(list, each, ',');) {
        if (each != "idle" && each != "busy") {
            return std::nullopt;
        }
        loads.push_back(each);
    }
    return loads.empty() ? std::nullopt : std::optional(loads);
}

}  // namespace

int main(int argc, char** argv)
{
    int pushes = 300;
    std::vector<std::string> loads{"idle", "busy"};
    for (int index = 1; index < argc; index += 2) {
        const char* value = index + 1 < argc ? argv[index + 1] : nullptr;
        const std::optional<int> count = value ? WholeNumber(value, 100'000) : std::nullopt;
        const auto listed = value ? Loads(value) : std::nullopt;
        if (count && std::strcmp(argv[index], "--pushes") == 0) {
            pushes = *count;
        } else if (listed && std::strcmp(argv[index], "--loads") == 0) {
            loads = *listed;
        } else {
            std::fprintf(stderr, "usage: quoteboard-latency-bench [--pushes N] [--loads idle,busy]\n");
            return 2;
        }
    }
    // A program folder of the run's own, with the fixture pages and quote servers on free ports.
    tessel::test::TempProgramFolder program;
    tessel::test::UseQuotePorts(program, {0, 0});
    fs::copy(QUOTEBOARD_FIXTURE, program.Resources(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return tools::RunProgramPageTool("quoteboard-latency-bench", program.Resources(), [&] {
        pthread_t ioThread{};
        tools::SimulatedFeed feed(1, true, [&ioThread](std::function<void()> run) {
            std::thread thread(std::move(run));
            ioThread = thread.native_handle();
            return thread;
        });
        tessel::dataservice::GetDataService()->SetLocalStorageItem(L"RefreshSnapshotFrequencySH", L"1");
        int code = 0;
        for (const std::string& load : loads) {
            code = std::max(code, Measure(feed, ioThread, load, pushes));
        }
        return code;
    });
}
