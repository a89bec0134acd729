#include "backendthird/Tcping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <netdb.h>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <unistd.h>

namespace backendthird::test {

namespace {

// A TCP socket bound to a port of 127.0.0.1 that the system chose.
class LoopbackSocket {
public:
    LoopbackSocket() : descriptor_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(descriptor_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no loopback port";
        }
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackSocket() { ::close(descriptor_); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    // Completes connections without accepting them, up to backlog + 1 waiting.
    void Listen(int backlog) { EXPECT_EQ(::listen(descriptor_, backlog), 0); }
    int Port() const { return port_; }

private:
    int descriptor_;
    int port_ = 0;
};

// Resolves every name as the numeric address "127.0.0.1", or fails like an unknown name, and counts
// what it was asked.
class ResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::SetResolver([this](const char* host, const char* port, const addrinfo* hints, addrinfo** result) {
            asked_.push_back(std::string(host) + ":" + port);
            if (!resolves_) {
                return EAI_NONAME;
            }
            addrinfo numeric = *hints;
            numeric.ai_flags |= AI_NUMERICHOST;
            return ::getaddrinfo("127.0.0.1", port, &numeric, result);
        });
    }
    void TearDown() override { testing::SetResolver(nullptr); }

    // The answer, with what the probe printed on standard output and on standard error.
    struct Run {
        std::string result;
        std::string output;
        std::string errors;
    };
    template <class Call>
    static Run Capture(Call call)
    {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        Run run;
        run.result = call();
        run.output = ::testing::internal::GetCapturedStdout();
        run.errors = ::testing::internal::GetCapturedStderr();
        return run;
    }
    static int Count(const std::string& text, const std::string& part)
    {
        int count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }

    std::vector<std::string> asked_;
    bool resolves_ = true;
};

using TcpingTest = ResolverTest;

TEST_F(TcpingTest, AnOpenPortAnswersTheFastestTime)
{
    LoopbackSocket listener;
    listener.Listen(16);
    const Run run = Capture([&] { return Tcping("quote.example", listener.Port(), 3, 50, 0.005); });
    EXPECT_TRUE(std::regex_match(run.result, std::regex("^[0-9]+\\.[0-9]{2}ms$"))) << run.result;
    EXPECT_EQ(asked_, std::vector<std::string>{"quote.example:" + std::to_string(listener.Port())});
    const std::string probing = "Probing 127.0.0.1:" + std::to_string(listener.Port()) + "/tcp - Port is open - time=";
    EXPECT_EQ(Count(run.output, probing), 3) << run.output;
    EXPECT_NE(run.output.find("\nPing statistics for 127.0.0.1:" + std::to_string(listener.Port()) + "\n"),
              std::string::npos);
    EXPECT_NE(run.output.find("3 successful, 0 failed."), std::string::npos) << run.output;
    // The answer is the smallest of the probe times, which the lines give with three decimals.
    double smallest = 1e9;
    const std::regex time("time=([0-9.]+)ms");
    for (auto match = std::sregex_iterator(run.output.begin(), run.output.end(), time); match != std::sregex_iterator();
         ++match) {
        smallest = std::min(smallest, std::stod((*match)[1]));
    }
    EXPECT_NEAR(std::stod(run.result), smallest, 0.0051) << run.output;
    char minimum[64];
    std::snprintf(minimum, sizeof minimum, "Minimum = %.3fms", smallest);
    EXPECT_NE(run.output.find(minimum), std::string::npos) << run.output;
    EXPECT_EQ(run.errors, "");
}

TEST_F(TcpingTest, ProbesThatDoNotConnectAnswerOne)
{
    struct Case {
        const char* what;
        bool listening;
        std::string failure;
    };
    const Case cases[] = {
        {"closed port", false, "Connection refused (" + std::to_string(ECONNREFUSED) + ")"},
        {"time-out", true, "No response"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackSocket target;
        if (c.listening) {
            // A listener drops attempts while its one waiting place is taken: a first probe takes it.
            target.Listen(0);
            ASSERT_EQ(Capture([&] { return Tcping("127.0.0.1", target.Port(), 1, 50, 0); }).result.back(), 's');
        }
        const Run run = Capture([&] { return Tcping("127.0.0.1", target.Port(), 2, 50, 0.005); });
        EXPECT_EQ(run.result, "1");
        EXPECT_EQ(Count(run.output, "/tcp - " + c.failure + " - time="), 2) << run.output;
        EXPECT_NE(run.output.find("0 successful, 2 failed."), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("Was unable to connect, cannot provide trip statistics."), std::string::npos);
    }
}

TEST_F(TcpingTest, NoAddressAnswersThreeWithoutAProbe)
{
    resolves_ = false;
    Run run = Capture([] { return Tcping("nowhere.invalid", 80, 3, 50, 0.005); });
    EXPECT_EQ(run.result, "3");
    EXPECT_EQ(run.output, "DNS: Could not find host - nowhere.invalid, aborting\n");
    EXPECT_EQ(asked_, std::vector<std::string>{"nowhere.invalid:80"});

    // Neither an empty host nor a port beyond 16 bits reaches the resolver, which would answer this
    // machine or another port.
    resolves_ = true;
    asked_.clear();
    for (const auto& [host, port] : std::vector<std::pair<const char*, int>>{{nullptr, 80}, {"", 80}, {"h", 65536}, {"h", -1}}) {
        run = Capture([&] { return Tcping(host, port, 3, 50, 0.005); });
        EXPECT_EQ(run.result, "3");
        EXPECT_EQ(Count(run.output, "Probing"), 0);
    }
    EXPECT_TRUE(asked_.empty());

    testing::SetResolver([](const char*, const char*, const addrinfo*, addrinfo** result) {
        *result = nullptr;
        return 0;
    });
    run = Capture([] { return Tcping("empty.example", 80, 3, 50, 0.005); });
    EXPECT_EQ(run.result, "3");
    EXPECT_EQ(run.output, "DNS: No valid host found in AddrInfo for that type\n");
}

TEST_F(TcpingTest, ACountOfOneMakesOneProbe)
{
    LoopbackSocket listener;
    listener.Listen(16);
    const Run run = Capture([&] { return Tcping("127.0.0.1", listener.Port(), 1, 50, 0.005); });
    EXPECT_EQ(Count(run.output, "Probing"), 1);
    EXPECT_NE(run.output.find("1 probes sent."), std::string::npos) << run.output;
    EXPECT_EQ(run.result.back(), 's');
}

TEST_F(TcpingTest, TheWorkerRefusesTheModesTcpingLeavesOff)
{
    LoopbackSocket listener;
    listener.Listen(16);
    // Tcping's arguments, one of which each case changes.
    struct Arguments {
        int timestamp = 0, marker = 0, resolveInterval = -1, stopOnSuccess = 0, stopOnFailure = 0, oneByte = 0,
            showPage = 0, http = 0, jitter = 0, family = 0;
        const char* proxy = "";
        int proxyCredentials = 0, changesOnly = 0, shortResult = 0, failureLimit = 0, sourceOn = 0;
        bool blocking = false;
        int showName = 0, colour = 0;
    };
    const auto call = [&](const Arguments& a) {
        char reserved[1] = "";
        char credentials[1] = "";
        return DoWinsock_Single("127.0.0.1", listener.Port(), 1, 0.005, a.timestamp, a.marker, 50, a.resolveInterval,
                                a.stopOnSuccess, a.stopOnFailure, a.oneByte, a.showPage, a.http, nullptr, 0, a.jitter, 0,
                                reserved, 0, a.family, a.proxy, 3128, a.proxyCredentials, credentials, a.changesOnly,
                                a.shortResult, a.failureLimit, a.sourceOn, "127.0.0.1", a.blocking, a.showName,
                                a.colour);
    };
    EXPECT_EQ(Capture([&] { return call({}); }).result.back(), 's');

    struct Case {
        const char* mode;
        void (*set)(Arguments&);
    };
    const Case cases[] = {
        {"timestamp", [](Arguments& a) { a.timestamp = 1; }},
        {"console marker", [](Arguments& a) { a.marker = 2; }},
        {"repeated name resolution", [](Arguments& a) { a.resolveInterval = 5; }},
        {"stop-on-success", [](Arguments& a) { a.stopOnSuccess = 1; }},
        {"stop-on-failure", [](Arguments& a) { a.stopOnFailure = 1; }},
        {"one-byte send", [](Arguments& a) { a.oneByte = 1; }},
        {"page address", [](Arguments& a) { a.showPage = 1; }},
        {"HTTP", [](Arguments& a) { a.http = 1; }},
        {"jitter", [](Arguments& a) { a.jitter = 1; }},
        {"address family", [](Arguments& a) { a.family = 4; }},
        {"proxy", [](Arguments& a) { a.proxy = "127.0.0.1"; }},
        {"proxy credentials", [](Arguments& a) { a.proxyCredentials = 1; }},
        {"changes-only", [](Arguments& a) { a.changesOnly = 1; }},
        {"short result", [](Arguments& a) { a.shortResult = 1; }},
        {"failure limit", [](Arguments& a) { a.failureLimit = 3; }},
        {"source address", [](Arguments& a) { a.sourceOn = 1; }},
        {"blocking connect", [](Arguments& a) { a.blocking = true; }},
        {"host name display", [](Arguments& a) { a.showName = 1; }},
        {"colour", [](Arguments& a) { a.colour = 1; }},
    };
    for (const Case& c : cases) {
        Arguments arguments;
        c.set(arguments);
        const Run run = Capture([&] { return call(arguments); });
        EXPECT_EQ(run.result, "1") << c.mode;
        EXPECT_EQ(run.output, "") << c.mode;
        EXPECT_EQ(run.errors, std::string("DoWinsock_Single: the ") + c.mode + " mode is not supported; nothing was probed\n");
    }
}

}  // namespace

}  // namespace backendthird::test
