#include "backendthird/Tcping.h"

#include "backendthird/detail/HttpExchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <functional>
#include <semaphore>
#include <thread>
#include <vector>
#include <arpa/inet.h>
#include <cstdio>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace backendthird::test {

namespace {

// A TCP socket bound to a port of 127.0.0.1 that the system chose.
class LoopbackSocket {
public:
    // Bound but not yet listening, so a connection attempt is refused until Listen is called.
    // Holding the port bound keeps the system from giving it to another socket, which is what
    // makes this usable as a closed port for a whole test.
    LoopbackSocket() : descriptor_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port field is still zero from the initialiser, which asks bind for a free port. The
        // length is both input and output for getsockname, which writes the chosen port back into
        // the same address.
        socklen_t length = sizeof address;
        if (::bind(descriptor_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            ADD_FAILURE() << "no loopback port";
        }
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackSocket() { ::close(descriptor_); }
    // The destructor closes the descriptor, so a copy would close it twice, and the second close
    // could hit an unrelated descriptor that reused the number.
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    // Completes connections without accepting them, up to backlog + 1 waiting.
    void Listen(int backlog) { EXPECT_EQ(::listen(descriptor_, backlog), 0); }
    int Port() const { return port_; }
    // For poll and accept; the socket stays owned by this object and must not be closed by the
    // caller.
    int Descriptor() const { return descriptor_; }

private:
    int descriptor_;
    int port_ = 0;
};

// Resolves a numeric address as itself and every name as "127.0.0.1", or fails like an unknown name
// (when resolves_ is off, for the calls in failingCalls_ and for the names in unknown_), and counts what
// it was asked.
class ResolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda keeps a pointer to this fixture, so it has to be taken out again in TearDown
        // before the fixture is destroyed.
        testing::SetResolver([this](const char* host, const char* port, const addrinfo* hints, addrinfo** result) {
            // The number of this lookup, from zero, is the size of the record before the lookup is
            // added. With failingCalls_ = {0, 2} the first and third lookups fail. Clearing asked_
            // therefore also restarts the numbering, which the table tests rely on between cases.
            const int call = static_cast<int>(asked_.size());
            asked_.push_back(std::string(host) + ":" + (port != nullptr ? port : ""));
            if (!resolves_ || failingCalls_.contains(call) || unknown_.contains(host)) {
                return EAI_NONAME;
            }
            // A copy of the caller's hints, so its own choices still apply. AI_NUMERICHOST
            // restricts getaddrinfo to parsing an address, so it never sends a query.
            addrinfo numeric = *hints;
            numeric.ai_flags |= AI_NUMERICHOST;
            // A numeric host such as "::1" parses and is returned as itself; "quote.example" does
            // not parse, so the second call answers for 127.0.0.1. Either way the list comes from
            // getaddrinfo, so it can be released with freeaddrinfo.
            return ::getaddrinfo(host, port, &numeric, result) == 0 ? 0
                                                                    : ::getaddrinfo("127.0.0.1", port, &numeric, result);
        });
    }
    void TearDown() override { testing::SetResolver(nullptr); }

    // The answer, with what the probe printed on standard output and on standard error.
    struct Run {
        std::string result;
        std::string output;
        std::string errors;
    };
    // Runs the call with both streams redirected. The test library permits one capture per stream
    // at a time, so a call passed in here must not use Capture itself.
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
        // The search resumes one character after the last match, so overlapping matches count
        // separately: "aa" occurs twice in "aaa".
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
            ++count;
        }
        return count;
    }

    // One "host:port" entry per lookup in the order asked, including the lookups that were made to
    // fail.
    std::vector<std::string> asked_;
    bool resolves_ = true;
    // Lookup numbers counted from zero since asked_ was last empty.
    std::set<int> failingCalls_;
    std::set<std::string> unknown_;
};

using TcpingTest = ResolverTest;

TEST_F(TcpingTest, AnOpenPortAnswersTheFastestTime)
{
    LoopbackSocket listener;
    // Nobody accepts here: the system completes the handshakes by itself, and a backlog of 16
    // leaves room for all three probes to wait in the queue.
    listener.Listen(16);
    const Run run = Capture([&] { return Tcping("quote.example", listener.Port(), 3, 50, 0.005); });
    EXPECT_TRUE(std::regex_match(run.result, std::regex("^[0-9]+\\.[0-9]{2}ms$"))) << run.result;
    // Three probes but one lookup: the plain call resolves the name once and reuses the address.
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
    // The answer has two decimals and the printed times three, so rounding can part them by up to
    // 0.005: a time printed as 0.125 may be answered as 0.12 or 0.13. The extra 0.0001 absorbs
    // floating-point error.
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
            // A time ends in "ms" while the codes "1" and "3" are digits, so the last letter tells
            // that this probe connected. It has to, because its connection, never accepted, is
            // what fills the queue; otherwise the next probes could connect and the case would
            // test nothing.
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
    // The whole output is compared, so neither a probe line nor statistics may follow the message.
    EXPECT_EQ(run.output, "DNS: Could not find host - nowhere.invalid, aborting\n");
    EXPECT_EQ(asked_, std::vector<std::string>{"nowhere.invalid:80"});

    // Neither an empty host nor a port beyond 16 bits reaches the resolver, which would answer this
    // machine or another port.
    resolves_ = true;
    asked_.clear();
    // Cut to 16 bits, 65536 would become port 0 and -1 would become port 65535, so the range has
    // to be checked on the full integer. A null host and an empty one are treated alike.
    for (const auto& [host, port] : std::vector<std::pair<const char*, int>>{{nullptr, 80}, {"", 80}, {"h", 65536}, {"h", -1}}) {
        run = Capture([&] { return Tcping(host, port, 3, 50, 0.005); });
        EXPECT_EQ(run.result, "3");
        EXPECT_EQ(Count(run.output, "Probing"), 0);
    }
    EXPECT_TRUE(asked_.empty());

    // Replaces the fixture's resolver for the rest of the test with one that succeeds but returns
    // an empty list. That is a different path from a failed lookup: the answer is "3" again, but
    // with another message. TearDown removes this resolver as well.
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

// A listener on 127.0.0.1 that accepts up to a number of connections (-1: until it is joined) on a
// thread of its own, so that probes never fill its queue. Each connection is read until the peer closes it,
// or, with a reply, until the end of a request's header, which is answered with the reply; what each
// peer sent and its address are kept.
class LoopbackServer {
public:
    explicit LoopbackServer(int connections = -1, std::string reply = "",
                            std::function<void(int accepted)> accepted = nullptr)
        : reply_(std::move(reply)), accepted_(std::move(accepted))
    {
        // Listening starts before the thread does and before the constructor returns, so a probe
        // may be sent to Port() at once; it waits in the queue until the thread accepts it.
        listener_.Listen(16);
        thread_ = std::thread([this, connections] { Serve(connections); });
    }
    // The thread uses this object's members, and destroying a std::thread that is still joinable
    // ends the process, so the join must come first.
    ~LoopbackServer() { Join(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return listener_.Port(); }
    // Serves the connections that are waiting, then stops.
    void Join()
    {
        // The flag is looked at only when a 10 ms poll finds nothing waiting, so connections
        // already queued are still served. A second call finds the thread no longer joinable and
        // does nothing, which lets a test join early and the destructor join again.
        finishing_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // Valid once joined.
    const std::vector<std::string>& Received() const { return received_; }
    // Holds one entry per connection in the order accepted, so an index means the same connection
    // here and in Received().
    const std::vector<std::string>& Peers() const { return peers_; }

private:
    void Serve(int connections)
    {
        // With -1 the condition stays true and the loop ends only through a return: when the
        // server is finishing and nothing waits, or when accept fails.
        for (int accepted = 1; connections == -1 || accepted <= connections; ++accepted) {
            pollfd waiting{listener_.Descriptor(), POLLIN, 0};
            // Zero means the 10 ms passed without a connection. A non-zero result leaves the loop,
            // and accept then either delivers the connection or fails and ends the thread.
            while (::poll(&waiting, 1, 10) == 0) {
                if (finishing_) {
                    return;
                }
            }
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            const int connection = ::accept(listener_.Descriptor(), reinterpret_cast<sockaddr*>(&peer), &length);
            if (connection < 0) {
                return;
            }
            char address[INET_ADDRSTRLEN] = "";
            ::inet_ntop(AF_INET, &peer.sin_addr, address, sizeof address);
            peers_.push_back(address);
            std::string text;
            char chunk[1024];
            // With a reply to give, reading must stop at the blank line after the header, because
            // the peer keeps the connection open while it waits for the answer. Without one, the
            // peer's close ends the reading. The whole text is searched, not the last chunk, so a
            // blank line split over two reads is still found.
            while (reply_.empty() || text.find("\r\n\r\n") == std::string::npos) {
                const ssize_t count = ::recv(connection, chunk, sizeof chunk, 0);
                // Zero is an orderly close and a negative count an error such as a reset; what was
                // read before either is kept.
                if (count <= 0) {
                    break;
                }
                text.append(chunk, static_cast<std::size_t>(count));
            }
            received_.push_back(text);
            // MSG_NOSIGNAL turns writing to a connection the peer has closed into an error return;
            // without it SIGPIPE would end the whole test process.
            if (!reply_.empty()) {
                ::send(connection, reply_.data(), reply_.size(), MSG_NOSIGNAL);
            }
            ::close(connection);
            // Runs on the server's thread after the connection is closed, with a number counted
            // from one. The next connection is not accepted until it returns.
            if (accepted_) {
                accepted_(accepted);
            }
        }
    }

    LoopbackSocket listener_;
    // Empty means that no reply is sent, and it also switches reading to last until the peer
    // closes.
    std::string reply_;
    std::function<void(int)> accepted_;
    // Written by the serving thread without a lock; joining the thread is what makes reading it
    // from the test's thread valid.
    std::vector<std::string> received_;
    std::vector<std::string> peers_;
    // Atomic because Join sets it on the caller's thread while Serve reads it on its own.
    std::atomic<bool> finishing_{false};
    std::thread thread_;
};

// The worker's arguments, Tcping's unless a test changes them.
struct Arguments {
    std::string host = "127.0.0.1";
    // Port 0 is only a placeholder: a test that wants to reach a target puts the port of its own
    // socket here.
    int port = 0, count = 1;
    double interval = 0.005;
    // With resolveInterval at -1 the name is looked up once for the run; zero and above repeat the
    // lookup.
    int timestamp = 0, marker = 0, timeout = 50, resolveInterval = -1, stopOnSuccess = 0, stopOnFailure = 0,
        oneByte = 0, showPage = 0, http = 0;
    // Null requests the root page, "/".
    const char* path = nullptr;
    int method = 0, jitter = 0, jitterWindow = 0, family = 0;
    std::string proxy;
    int proxyPort = 3128, proxyCredentials = 0;
    std::string credentials;
    int changesOnly = 0, shortResult = 0, failureLimit = 0, sourceOn = 0;
    std::string source = "127.0.0.1";
    bool blocking = false;
    int showName = 0, colour = 0;
};

class WorkerTest : public ResolverTest {
protected:
    // Runs one complete call with the fields in the order of the parameter list. Most of them are
    // integers side by side, so the compiler would not notice two that were swapped. The string
    // pointers point into the struct, which outlives the call because Capture runs the lambda
    // before it returns.
    static Run Worker(const Arguments& a)
    {
        return Capture([&] {
            char reserved[1] = "";
            return DoWinsock_Single(a.host.c_str(), a.port, a.count, a.interval, a.timestamp, a.marker, a.timeout,
                                    a.resolveInterval, a.stopOnSuccess, a.stopOnFailure, a.oneByte, a.showPage, a.http,
                                    a.path, a.method, a.jitter, a.jitterWindow, reserved, 0, a.family, a.proxy.c_str(),
                                    a.proxyPort, a.proxyCredentials, a.credentials.c_str(), a.changesOnly,
                                    a.shortResult, a.failureLimit, a.sourceOn, a.source.c_str(), a.blocking,
                                    a.showName, a.colour);
        });
    }
    // The lines printed for the probes, before the statistics.
    static std::vector<std::string> ProbeLines(const std::string& output)
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        // An empty line has its end where it starts, and that ends the loop. From "A\nB\n\nPing
        // statistics" this gives A and B. Text after the last line end would not be returned.
        for (std::size_t end = output.find('\n'); end != std::string::npos && end != start;
             start = end + 1, end = output.find('\n', start)) {
            lines.push_back(output.substr(start, end - start));
        }
        return lines;
    }
    // The whole string has to match, so the codes "0" to "5" never count as a time.
    static bool Fastest(const std::string& result) { return std::regex_match(result, std::regex("[0-9]+\\.[0-9]{2}ms")); }

    // The answer of two probes against a server of their own, with what the server kept of them.
    struct Served {
        std::string result;
        std::vector<std::string> received;
        std::vector<std::string> peers;
    };
    // Takes the arguments by value because it sets the port and the count itself; the other fields
    // are the test's.
    static Served TwoProbesServed(Arguments arguments)
    {
        LoopbackServer server(2);
        arguments.port = server.Port();
        arguments.count = 2;
        const std::string result = Worker(arguments).result;
        // The probes can be over before the server has read the last connection. Joining lets it
        // finish and makes its records readable; they are then copied out because the server ends
        // with this function.
        server.Join();
        return {result, server.Received(), server.Peers()};
    }
};

TEST_F(WorkerTest, TheLineModesShapeWhatEachProbePrints)
{
    LoopbackServer open;
    LoopbackSocket closed;
    const std::string p = std::to_string(open.Port());
    const std::string c = std::to_string(closed.Port());
    // A regular expression, hence the escaped dots. The space after "ms" is part of the printed
    // line and must be kept, since each line is matched from end to end.
    const std::string opened = "Probing 127\\.0\\.0\\.1:" + p + "/tcp - Port is open - time=[0-9.]+ms ";
    const std::string refused =
        "Probing 127\\.0\\.0\\.1:" + c + "/tcp - Connection refused \\(" + std::to_string(ECONNREFUSED) + "\\) - time=[0-9.]+ms ";
    const std::string unresolved = "DNS: Could not find host - quote\\.example";
    struct Case {
        const char* what;
        bool listening;
        // A plain function pointer, so the lambdas in the table cannot capture anything; what they
        // need has to be in the struct.
        void (*set)(Arguments&);
        std::vector<std::string> lines;  // patterns
        // Numbers of the lookups that fail, from zero. With resolveInterval at 1 there is one
        // lookup per probe, so they are also the numbers of the failing probes.
        std::set<int> failingCalls = {};
    };
    const Case cases[] = {
        {"timestamp", true, [](Arguments& a) { a.timestamp = 1; },
         {"[0-9]{4}:[0-9]{2}:[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} " + opened}},
        {"marker 1, open", true, [](Arguments& a) { a.marker = 1; }, {"\\+ " + opened}},
        {"marker 1, refused", false, [](Arguments& a) { a.marker = 1; }, {"\a! " + refused}},
        {"marker 2, open", true, [](Arguments& a) { a.marker = 2; }, {"\a\\+ " + opened}},
        {"marker 2, refused", false, [](Arguments& a) { a.marker = 2; }, {"! " + refused}},
        {"marker 3", false, [](Arguments& a) { a.marker = 3; }, {"\a! " + refused}},
        {"marker 4 rings on a change", true,
         [](Arguments& a) {
             // Lookup 0 fails, so the first probe prints "! " without a bell. The second connects,
             // which is a change, and rings; the third connects again and stays silent.
             a.host = "quote.example";
             a.marker = 4;
             a.count = 3;
             a.resolveInterval = 1;
         },
         {"! " + unresolved, "\a\\+ " + opened, "\\+ " + opened},
         {0}},
        {"host name", true,
         [](Arguments& a) {
             a.host = "quote.example";
             a.showName = 1;
         },
         {"Probing quote\\.example:" + p + "/tcp - Port is open - time=[0-9.]+ms "}},
        {"colour 1, refused", false, [](Arguments& a) { a.colour = 1; }, {"\033\\[31m" + refused + "\033\\[0m"}},
        {"colour 1, open", true, [](Arguments& a) { a.colour = 1; }, {opened}},
        {"colour 2 off a terminal", false, [](Arguments& a) { a.colour = 2; }, {refused}},
        {"changes only", true,
         [](Arguments& a) {
             a.changesOnly = 1;
             a.count = 3;
         },
         {opened}},
        {"changes only, a change", true,
         [](Arguments& a) {
             // Four probes, of which number 2 fails its lookup: open, open, unresolved, open. The
             // second repeats the first and is not printed, which leaves three lines.
             a.host = "quote.example";
             a.changesOnly = 1;
             a.count = 4;
             a.resolveInterval = 1;
         },
         {opened, unresolved, opened},
         {2}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Arguments arguments;
        arguments.port = k.listening ? open.Port() : closed.Port();
        // Applied after the port is filled in, so that a case may overwrite what was set before.
        k.set(arguments);
        // Restarts the lookup numbers, so that the failing calls of this case count from zero
        // again.
        asked_.clear();
        failingCalls_ = k.failingCalls;
        const Run run = Worker(arguments);
        const std::vector<std::string> lines = ProbeLines(run.output);
        // Has to stop the test on a mismatch, because the loop below uses one index for both
        // lists.
        ASSERT_EQ(lines.size(), k.lines.size()) << run.output;
        for (std::size_t line = 0; line < lines.size(); ++line) {
            EXPECT_TRUE(std::regex_match(lines[line], std::regex(k.lines[line]))) << lines[line] << "\n" << k.lines[line];
        }
        // The statistics count probes and not lines: "changes only" prints one line for its three
        // probes but still reports 3 sent.
        EXPECT_NE(run.output.find(std::to_string(arguments.count) + " probes sent."), std::string::npos) << run.output;
        EXPECT_EQ(run.errors, "");
    }
}

TEST_F(WorkerTest, TheJitterComparesEachTimeWithTheAverageOfItsWindow)
{
    LoopbackServer listener;
    // Window 0 averages all the earlier times, window 2 the last two.
    for (const int window : {0, 2}) {
        SCOPED_TRACE("window " + std::to_string(window));
        Arguments arguments;
        arguments.port = listener.Port();
        arguments.count = 5;
        arguments.jitter = 1;
        arguments.jitterWindow = window;
        const std::vector<std::string> lines = ProbeLines(Worker(arguments).output);
        ASSERT_EQ(lines.size(), 5u);
        std::vector<double> times;
        // Group 1 is the time, group 2 the whole optional jitter part and group 3 its signed
        // number, so whether group 2 matched tells if a jitter was printed.
        const std::regex line("Probing .* - time=([0-9.]+)ms (jitter=([-+][0-9.]+)ms )?");
        for (const std::string& text : lines) {
            std::smatch match;
            ASSERT_TRUE(std::regex_match(text, match, line)) << text;
            const double time = std::stod(match[1]);
            // The first time has nothing to compare with.
            EXPECT_EQ(match[2].matched, !times.empty()) << text;
            if (!times.empty()) {
                // The first earlier time that belongs to the average. With window 2 and three
                // earlier times this is 3 - 2 = 1, so times 1 and 2 count; with only one earlier
                // time it is 1 - 1 = 0. The minimum keeps the unsigned subtraction from wrapping.
                const std::size_t from = window == 0 ? 0 : times.size() - std::min<std::size_t>(times.size(), 2);
                double sum = 0;
                for (std::size_t past = from; past < times.size(); ++past) {
                    sum += times[past];
                }
                // The expected value is rebuilt from printed numbers. The time, the average and
                // the jitter can each be off by 0.0005 from rounding to three decimals, 0.0015
                // together, which the tolerance covers.
                EXPECT_NEAR(std::stod(match[3]), time - sum / (times.size() - from), 0.0021) << text;
            }
            // Added after the comparison, so that a time never enters its own average.
            times.push_back(time);
        }
    }
}

TEST_F(WorkerTest, TheEndingModesStopTheRunAndTheShortResultCodesIt)
{
    LoopbackServer open;
    LoopbackSocket closed;
    struct Case {
        const char* what;
        bool listening;
        void (*set)(Arguments&);
        std::set<int> failingCalls;
        int probes;
        std::string result;  // "ms" for the fastest time
    };
    // Failing lookups 0 and 1 let the third probe be the first success, hence 3 probes. Failures 0
    // and 2 have a success between them, so a limit of two in a row is not reached and all 5 run.
    // The short result tolerates one failure among five and answers "0"; two failures give "2",
    // and no success at all gives "1".
    const Case cases[] = {
        {"stop on success", true, [](Arguments& a) { a.stopOnSuccess = 1; }, {}, 1, "ms"},
        {"stop on success after failures", true, [](Arguments& a) { a.stopOnSuccess = 1; }, {0, 1}, 3, "ms"},
        {"stop on failure", false, [](Arguments& a) { a.stopOnFailure = 2; }, {}, 1, "1"},
        {"stop on failure, none fails", true, [](Arguments& a) { a.stopOnFailure = 1; }, {}, 5, "ms"},
        {"failure limit", false, [](Arguments& a) { a.failureLimit = 2; }, {}, 2, "1"},
        {"failure limit, never in a row", true, [](Arguments& a) { a.failureLimit = 2; }, {0, 2}, 5, "ms"},
        {"short, all open", true, [](Arguments& a) { a.shortResult = 1; }, {}, 5, "0"},
        {"short, one failure", true, [](Arguments& a) { a.shortResult = 1; }, {3}, 5, "0"},
        {"short, two failures", true, [](Arguments& a) { a.shortResult = 1; }, {0, 4}, 5, "2"},
        {"short, none open", false, [](Arguments& a) { a.shortResult = 1; }, {}, 5, "1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Arguments arguments;
        arguments.host = "quote.example";
        arguments.port = k.listening ? open.Port() : closed.Port();
        arguments.count = 5;
        // One lookup per probe, which is what lets failingCalls choose the probes that fail.
        arguments.resolveInterval = 1;
        k.set(arguments);
        asked_.clear();
        failingCalls_ = k.failingCalls;
        const Run run = Worker(arguments);
        EXPECT_EQ(ProbeLines(run.output).size(), static_cast<std::size_t>(k.probes)) << run.output;
        if (k.result == "ms") {
            EXPECT_TRUE(Fastest(run.result)) << run.result;
        } else {
            EXPECT_EQ(run.result, k.result);
        }
        // The short form answers without statistics.
        EXPECT_EQ(run.output.find("Ping statistics") != std::string::npos, arguments.shortResult == 0);
    }
}

TEST_F(WorkerTest, RepeatedResolutionAsksAgainEveryNProbes)
{
    LoopbackServer listener;
    const std::string asked = "quote.example:" + std::to_string(listener.Port());
    // Pairs of interval and expected lookups for five probes. Every 2 probes means before probes
    // 0, 2 and 4, so 3 lookups; an interval of 5 is not reached again after the first. Zero acts
    // like 1.
    for (const auto& [interval, asks] : std::vector<std::pair<int, std::size_t>>{{-1, 1}, {0, 5}, {1, 5}, {2, 3}, {5, 1}}) {
        SCOPED_TRACE("every " + std::to_string(interval));
        Arguments arguments;
        arguments.host = "quote.example";
        arguments.port = listener.Port();
        arguments.count = 5;
        arguments.resolveInterval = interval;
        asked_.clear();
        EXPECT_TRUE(Fastest(Worker(arguments).result));
        EXPECT_EQ(asked_, std::vector<std::string>(asks, asked));
    }

    // A name that never resolves fails each probe instead of the run.
    Arguments arguments;
    arguments.host = "nowhere.invalid";
    arguments.port = listener.Port();
    arguments.count = 3;
    arguments.resolveInterval = 1;
    resolves_ = false;
    const Run run = Worker(arguments);
    // The same unknown name with a single lookup would abort the run with "3"; here the probes are
    // made and counted as failed, so the answer is that of a closed port.
    EXPECT_EQ(run.result, "1");
    EXPECT_EQ(ProbeLines(run.output), std::vector<std::string>(3, "DNS: Could not find host - nowhere.invalid"));
    EXPECT_NE(run.output.find("0 successful, 3 failed."), std::string::npos) << run.output;
}

TEST_F(WorkerTest, ACountOfMinusOneProbesUntilTheCallerStopsIt)
{
    Arguments arguments;
    arguments.count = -1;
    {
        // Declared before the server, whose thread calls Request on it, so that it is destroyed
        // after that thread has been joined. It is created on the thread that runs the probes,
        // which is the thread whose probes it stops.
        ProbeStop stop;
        LoopbackServer server(5, "", [&stop](int accepted) {
            if (accepted == 5) {
                stop.Request();
            }
        });
        arguments.port = server.Port();
        const Run run = Worker(arguments);
        server.Join();
        EXPECT_TRUE(Fastest(run.result)) << run.result;
        // At least five, because the request comes from the server's thread while the probes go
        // on: another probe can connect through the listening queue before the stop is noticed.
        EXPECT_GE(Count(run.output, "/tcp - Port is open"), 5);
        EXPECT_NE(run.output.find("Ping statistics"), std::string::npos);

        // A stop asked for before the run leaves nothing to probe.
        const Run after = Worker(arguments);
        // With no probe made there was no success either, so the answer is the "1" of a run that
        // never connected.
        EXPECT_EQ(after.result, "1");
        EXPECT_NE(after.output.find("0 probes sent."), std::string::npos) << after.output;
    }

    // A stop asked for on another thread leaves this thread's probes alone.
    LoopbackServer listener;
    std::binary_semaphore requested{0};
    std::binary_semaphore done{0};
    // The first semaphore holds this thread back until the stop was requested; the second keeps
    // the other thread's stop object alive while the probes run. Without the second it could be
    // gone before the first probe, and the test would prove nothing.
    std::thread other([&] {
        ProbeStop elsewhere;
        elsewhere.Request();
        requested.release();
        done.acquire();
    });
    requested.acquire();
    arguments.port = listener.Port();
    arguments.count = 2;
    EXPECT_EQ(Count(Worker(arguments).output, "/tcp - Port is open"), 2);
    // Must come before the join: the other thread waits for it and would otherwise never end.
    done.release();
    other.join();
}

TEST_F(WorkerTest, TheHttpModeAsksForThePageAndReadsTheStatus)
{
    const std::string tail = "Connection: close\r\nUser-Agent: VarselEX TCP probe\r\n\r\n";
    const std::string noContent = "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n";
    struct Case {
        const char* what;
        void (*set)(Arguments&);
        std::string reply;
        std::string request;  // "{port}" stands for the server's port
        std::string page;
        std::string status;
    };
    // In the proxy cases the server plays the proxy. An answer that is not HTTP still counts as an
    // open port: "SSH-2.0" with two line ends is 11 bytes, reported as having no status, and the
    // run answers a time all the same.
    const Case cases[] = {
        {"GET /", [](Arguments&) {}, noContent, "GET / HTTP/1.1\r\nHost: quote.example:{port}\r\n" + tail,
         "http://quote.example:{port}/", "status=204, bytes=" + std::to_string(noContent.size()) + ","},
        {"HEAD of a path", [](Arguments& a) {
             a.method = 1;
             a.path = "/quotes/today";
         },
         noContent, "HEAD /quotes/today HTTP/1.1\r\nHost: quote.example:{port}\r\n" + tail, "http://quote.example:{port}/quotes/today",
         "status=204,"},
        {"POST of a path with a line end", [](Arguments& a) {
             a.method = 2;
             // The path lacks its leading slash and holds a space and a line end. The slash is
             // added, and the space, carriage return and line feed become %20, %0D and %0A, so the
             // text stays within the request line instead of starting a header of its own.
             a.path = "a b\r\nX: y";
         },
         "HTTP/1.0 404 Not Found\r\n\r\n",
         "POST /a%20b%0D%0AX:%20y HTTP/1.1\r\nHost: quote.example:{port}\r\nContent-Length: 0\r\n" + tail,
         "http://quote.example:{port}/a%20b%0D%0AX:%20y", "status=404,"},
        {"an answer without a status", [](Arguments&) {}, "SSH-2.0\r\n\r\n",
         "GET / HTTP/1.1\r\nHost: quote.example:{port}\r\n" + tail, "http://quote.example:{port}/", "no status in 11 bytes"},
        {"through a proxy", [](Arguments& a) {
             a.proxy = "proxy.example";
             // The server's port moves to the proxy before the target port becomes 80; the other
             // way round would lose it. Port 80 is then left out of the address and the Host
             // header, while the next case keeps its other port in both. With http at 0, naming a
             // proxy is enough to get the HTTP mode.
             a.proxyPort = a.port;
             a.port = 80;
             a.http = 0;
             a.path = "x";
         },
         noContent, "GET http://quote.example/x HTTP/1.1\r\nHost: quote.example\r\n" + tail, "http://quote.example/x",
         "status=204,"},
        {"through a proxy with credentials", [](Arguments& a) {
             a.proxy = "proxy.example";
             a.proxyPort = a.port;
             a.proxyCredentials = 1;
             a.credentials = "user:pass";
         },
         noContent,
         "GET http://quote.example:{port}/ HTTP/1.1\r\nHost: quote.example:{port}\r\n"
         "Proxy-Authorization: Basic dXNlcjpwYXNz\r\n" + tail,
         "http://quote.example:{port}/", "status=204,"},
    };
    const auto withPort = [](std::string text, int port) {
        // Replaces each placeholder in turn; 6 is the length of "{port}". The digits put in cannot
        // contain another one, so the search comes to an end.
        for (std::size_t at = text.find("{port}"); at != std::string::npos; at = text.find("{port}", at)) {
            text.replace(at, 6, std::to_string(port));
        }
        return text;
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        LoopbackServer server(2, k.reply);
        Arguments arguments;
        arguments.host = "quote.example";
        arguments.port = server.Port();
        arguments.count = 2;
        // The probe also waits for the server's reply here, so it gets far more than the default
        // of 50.
        arguments.timeout = 5000;
        arguments.http = 1;
        arguments.showPage = 1;
        k.set(arguments);
        asked_.clear();
        const Run run = Worker(arguments);
        server.Join();
        EXPECT_TRUE(Fastest(run.result)) << run.result;
        ASSERT_EQ(server.Received().size(), 2u);
        for (const std::string& request : server.Received()) {
            EXPECT_EQ(request, withPort(k.request, server.Port()));
        }
        // Through a proxy only the proxy's name is looked up; the target's name goes into the
        // request and is left to the proxy to resolve.
        const std::string name = arguments.proxy.empty() ? "quote.example" : "proxy.example";
        EXPECT_EQ(asked_, std::vector<std::string>{name + ":" + std::to_string(server.Port())});
        // Position zero: the page is printed once, ahead of the first probe.
        EXPECT_EQ(run.output.find("Page: " + withPort(k.page, server.Port()) + "\n"), 0u) << run.output;
        EXPECT_EQ(Count(run.output, "/tcp - HTTP is open - time="), 2) << run.output;
        EXPECT_EQ(Count(run.output, "\n     HTTP: " + k.status), 2) << run.output;
    }

    // A host that would break the request line is no host.
    Arguments arguments;
    arguments.host = "quote.example\r\nX: y";
    arguments.http = 1;
    asked_.clear();
    EXPECT_EQ(Worker(arguments).result, "3");
    EXPECT_TRUE(asked_.empty());
}

TEST(HttpExchangeTest, TheStatusComesFromTheFirstLine)
{
    // Zero stands for no status. Accepted is "HTTP/", a version, and a number of exactly three
    // digits on the first line, which may end in a bare line feed or not at all. "20", "2000" and
    // "006" are turned down, as is a status that appears only on the second line.
    const std::pair<std::string, int> cases[] = {
        {"HTTP/1.1 200 OK\r\n", 200}, {"HTTP/1.0 404\r\n", 404}, {"HTTP/2 503", 503},
        {"HTTP/1.1 20 OK\r\n", 0},    {"HTTP/1.1 2000\r\n", 0},  {"HTTP/1.1 abc\r\n", 0},
        {"ICY 200 OK\r\n", 0},        {"HTTP/1.1\r\n 200 OK", 0}, {"HTTP/2\n 200", 0},
        {"HTTP/1.1 006\r\n", 0},     {"HTTP/1.1 302\nLocation: /", 302}, {"", 0},
    };
    for (const auto& [answer, status] : cases) {
        EXPECT_EQ(detail::HttpExchange::StatusOf(answer), status) << answer;
    }
}

TEST_F(WorkerTest, EveryProbeIsBoundToTheSourceAddress)
{
    Arguments arguments;
    arguments.sourceOn = 1;
    arguments.source = "127.0.0.2";
    const Served served = TwoProbesServed(arguments);
    EXPECT_TRUE(Fastest(served.result));
    EXPECT_EQ(served.peers, (std::vector<std::string>{"127.0.0.2", "127.0.0.2"}));

    // A source that does not resolve answers 4, one that is not this machine's, or not of the
    // target's family, 5; neither probes.
    unknown_ = {"nowhere.invalid"};
    LoopbackServer server;
    arguments.port = server.Port();
    for (const auto& [source, result] : std::vector<std::pair<std::string, std::string>>{
             {"nowhere.invalid", "4"}, {"", "4"}, {"192.0.2.1", "5"}, {"::1", "5"}}) {
        SCOPED_TRACE(source);
        arguments.source = source;
        const Run run = Worker(arguments);
        EXPECT_EQ(run.result, result);
        EXPECT_EQ(Count(run.output, "Probing"), 0) << run.output;
    }
}

TEST_F(WorkerTest, TheConnectionModesStillTellAnOpenPortFromAClosedOne)
{
    Arguments oneByte;
    oneByte.oneByte = 1;
    const Served served = TwoProbesServed(oneByte);
    EXPECT_TRUE(Fastest(served.result));
    // The server reads until the connection closes, so this also shows that nothing but the single
    // byte was sent on each connection.
    EXPECT_EQ(served.received, (std::vector<std::string>{".", "."}));

    LoopbackServer open;
    LoopbackSocket closed;
    LoopbackSocket full;
    // A listener drops attempts while its one waiting place is taken: a first probe takes it.
    full.Listen(0);
    ASSERT_EQ(Capture([&] { return Tcping("127.0.0.1", full.Port(), 1, 50, 0); }).result.back(), 's');
    struct Case {
        const char* what;
        int port;
        bool blocking;
        int family;
        std::string result;  // "ms" for the fastest time
        std::string line;
        // Applies to the cases that leave it out; the one that ends in 0 overrides it.
        int timeout = 50;
    };
    const Case cases[] = {
        {"blocking, open", open.Port(), true, 0, "ms", "/tcp - Port is open - time="},
        {"blocking, refused", closed.Port(), true, 0, "1", "/tcp - Connection refused"},
        {"blocking, no answer", full.Port(), true, 0, "1", "/tcp - No response - time="},
        // A send time-out of zero would leave the connect to the system's own retries.
        {"blocking, no time to wait", full.Port(), true, 0, "1", "/tcp - No response - time=", 0},
        {"IPv4 only", open.Port(), false, 4, "ms", "/tcp - Port is open - time="},
        {"IPv6 only", open.Port(), false, 6, "3", "DNS: No valid host found in AddrInfo for that type\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Arguments arguments;
        arguments.port = k.port;
        arguments.count = 2;
        arguments.blocking = k.blocking;
        arguments.family = k.family;
        arguments.timeout = k.timeout;
        const Run run = Worker(arguments);
        if (k.result == "ms") {
            EXPECT_TRUE(Fastest(run.result)) << run.result;
        } else {
            EXPECT_EQ(run.result, k.result);
        }
        // Answer "3" ends the run before any probe, so its message appears once; otherwise both
        // probes print the line.
        EXPECT_EQ(Count(run.output, k.line), k.result == "3" ? 1 : 2) << run.output;
    }
}
}  // namespace

}  // namespace backendthird::test
