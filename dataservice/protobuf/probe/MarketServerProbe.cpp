// market-server-probe HOST:PORT [--access-id ID --secret-file FILE] --list SH --subscribe 600000.SH.S [--seconds N]
// Drives the data service's market-server client end to end: points both its request and its push
// connection at the server, connects, lists the exchange's instruments, subscribes one of them and
// prints the ticks the server pushes for N seconds. The access secret is read from a file, so that it
// never shows on a command line.

#include "dataservice/protobuf/market.pb.h"
#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/Utility.h"

#include <boost/program_options.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

namespace ds = norvane::tessel::dataservice;
namespace pb = norvane::server::protobuf;
using norvane::tessel::Utility;
using Clock = std::chrono::steady_clock;

// How long the probe waits for the connections and for the list.
constexpr auto kConnectWait = std::chrono::seconds(10);
constexpr auto kReplyWait = std::chrono::seconds(40);

// What the command line asked for. The access id and secret both stay empty when neither option is
// given.
struct Options {
    std::string host;
    std::string port;
    std::string accessId;
    std::string accessSecret;
    std::string exchange;
    std::string subscribe;
    int seconds = 5;
};

// Reads the whole file and strips the line ends at its end, so that a secret saved with a final
// newline still matches: "s3cret\r\n" gives "s3cret". Spaces are kept. Throws std::runtime_error
// when the file cannot be opened.
std::string ReadSecret(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read '" + path + "'");
    }
    std::string secret((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r')) {
        secret.pop_back();
    }
    return secret;
}

// The options, or a usage text thrown as std::invalid_argument.
Options ReadOptions(int argc, char** argv)
{
    namespace po = boost::program_options;
    po::options_description named("market-server-probe options");
    named.add_options()
        ("server", po::value<std::string>()->required(), "HOST:PORT of the market server")
        ("access-id", po::value<std::string>(), "the access id to present")
        ("secret-file", po::value<std::string>(), "the file holding the access secret")
        ("list", po::value<std::string>()->required(), "the exchange whose instruments are listed, such as SH")
        ("subscribe", po::value<std::string>()->required(), "the instrument whose ticks are shown, such as 600000.SH.S")
        ("seconds", po::value<int>()->default_value(5), "how long ticks are shown");
    po::positional_options_description positional;
    // Lets one bare argument stand for --server; a second one is a parse error.
    positional.add("server", 1);
    po::variables_map arguments;
    try {
        po::store(po::command_line_parser(argc, argv).options(named).positional(positional).run(), arguments);
        // Missing required options are reported by notify, not by store, so both calls sit inside
        // the try.
        po::notify(arguments);
    } catch (const po::error& error) {
        std::ostringstream usage;
        usage << error.what() << "\n" << named;
        throw std::invalid_argument(usage.str());
    }
    Options options;
    const std::string server = arguments["server"].as<std::string>();
    const std::size_t colon = server.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == server.size()) {
        throw std::invalid_argument("the server is HOST:PORT, not '" + server + "'");
    }
    options.host = server.substr(0, colon);
    options.port = server.substr(colon + 1);
    // Each count is 0 or 1, so they differ exactly when one option was given without the other.
    if (arguments.count("access-id") != arguments.count("secret-file")) {
        throw std::invalid_argument("--access-id and --secret-file go together");
    }
    if (arguments.count("access-id")) {
        options.accessId = arguments["access-id"].as<std::string>();
        options.accessSecret = ReadSecret(arguments["secret-file"].as<std::string>());
    }
    options.exchange = arguments["list"].as<std::string>();
    options.subscribe = arguments["subscribe"].as<std::string>();
    options.seconds = arguments["seconds"].as<int>();
    // Zero is allowed: Probe then shows no ticks and does not demand one.
    if (options.seconds < 0) {
        throw std::invalid_argument("--seconds takes 0 or more");
    }
    return options;
}

// The connection reports of the data service, as the probe waits for them.
class Reports {
public:
    // Stores the latest state of the connection, so a connection lost while the probe waits takes
    // its flag back. The lock lets reports arrive on another thread than the one waiting.
    void Connected(ds::ServerType type, bool connected)
    {
        std::lock_guard lock(mutex_);
        (type == ds::ServerType::Request ? request_ : push_) = connected;
        changed_.notify_all();
    }

    // True once both connections are up at the same moment, false when kConnectWait passes first.
    // The condition is tested before the first wait, so reports that came earlier are not missed.
    bool WaitForConnections()
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kConnectWait, [this] { return request_ && push_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool request_ = false;
    bool push_ = false;
};

using ListOutcome = std::pair<norvane::tessel::comm::ResultCode, std::shared_ptr<ds::GetCommodityListResponse>>;

// The reports and the list's promise outlive the data service's clients: their handlers hold them.
int Probe(const Options& options, Reports& reports, std::promise<ListOutcome>& listed)
{
    const std::shared_ptr<ds::DataService> service = ds::DataService::GetInstance();
    const std::vector<norvane::tessel::comm::ServerAddress> servers = {norvane::tessel::comm::ServerAddress(
        L"probe", options.host, options.port, options.accessId, options.accessSecret)};
    service->SetServerAddress(ds::ServerType::Request, servers);
    service->SetServerAddress(ds::ServerType::Push, servers);
    // Set before Connect, so that the first reports already find the handler.
    service->SetConnectEventHandler(L"probe", [&reports](ds::ServerType type, bool connected) { reports.Connected(type, connected); });
    service->Connect();
    if (!reports.WaitForConnections()) {
        std::cerr << "market-server-probe: no usable connection to " << options.host << ":" << options.port << " within "
                  << kConnectWait.count() << " s\n";
        return 1;
    }
    std::cout << "connected to " << options.host << ":" << options.port << std::endl;

    auto request = std::make_shared<ds::GetCommodityListRequest>();
    request->category = ds::MarketCategory::DomesticStock;
    request->exchange_codes = {Utility::ConvertString(options.exchange)};
    request->fields = {pb::CLF_NAME, pb::CLF_LAST_PRICE, pb::CLF_CHANGE_PERCENT};
    // The summary printed below shows the total count beside the number of rows received.
    request->return_total_count = true;
    std::future<ListOutcome> outcome = listed.get_future();
    service->GetCommodityList(request, [&listed](norvane::tessel::comm::ResultCode code,
                                                 std::shared_ptr<ds::GetCommodityListResponse>& response) {
        // A promise takes one value only, so this handler must not run twice.
        listed.set_value({code, response});
    });
    // After a timeout the handler may still hold its reference to the promise, which is why the
    // promise belongs to main and not to this function.
    if (outcome.wait_for(kReplyWait) != std::future_status::ready) {
        std::cerr << "market-server-probe: the list did not come\n";
        return 1;
    }
    const auto [code, list] = outcome.get();
    if (code != norvane::tessel::comm::Success) {
        std::cerr << "market-server-probe: the list failed with result " << code;
        // A failure may come without a response, so the server's message is printed only when
        // there is one.
        if (list != nullptr) {
            std::cerr << " (" << Utility::ConvertString(list->info.message) << ")";
        }
        std::cerr << "\n";
        return 1;
    }
    std::cout << list->items.size() << " of " << list->total_count << " " << options.exchange << " instruments" << std::endl;
    for (const std::shared_ptr<ds::CommoditySnapshot>& row : list->items) {
        // The temporary strings behind the c_str() calls live until printf returns, so their
        // pointers stay valid for the whole call.
        std::printf("row %s %s last %.3f change %.2f%%\n", ds::CommodityKeyToString(row->key).c_str(),
                    Utility::ConvertString(std::wstring(row->data.instrument.name)).c_str(), row->data.quote.last_price,
                    row->data.quote.change_percent);
    }
    // Brings the rows out before the wait for ticks, even when the output is a pipe or a file and
    // therefore buffered.
    std::fflush(stdout);

    ds::CommodityKey key = ds::ParseCommodityKey(options.subscribe.c_str());
    service->SubscribeTickData(L"probe", key, false);
    // Built back from the parsed key, so the output shows how the argument was understood rather
    // than how it was typed.
    const std::string keyText = ds::CommodityKeyToString(key);
    int ticks = 0;
    std::int64_t shown = 0;
    // Polls the last tick every 20 ms until the time is up. A tick counts as new when its
    // timestamp differs from the one shown last: polls that see 1000, 1000 and 1020 print two
    // lines. Of several ticks arriving between two polls only the last is seen, so the count is of
    // ticks shown, not of ticks pushed.
    for (const Clock::time_point end = Clock::now() + std::chrono::seconds(options.seconds); Clock::now() < end;) {
        if (const std::shared_ptr<ds::CommodityTickDataSet> tick = service->GetLastTick(key);
            tick != nullptr && tick->tick.timestamp != shown) {
            shown = tick->tick.timestamp;
            ++ticks;
            std::printf("tick %s last %.3f volume %lld time %s\n", keyText.c_str(), tick->tick.last_price,
                        static_cast<long long>(tick->tick.total_volume),
                        Utility::ConvertString(Utility::TimestampToString(tick->tick.timestamp)).c_str());
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // With --seconds 0 the loop never runs, and success then means that the connections and the
    // list worked. With any longer time a missing tick is a failure.
    if (options.seconds > 0 && ticks == 0) {
        std::cerr << "market-server-probe: no tick of " << keyText << " in " << options.seconds << " s\n";
        return 1;
    }
    return 0;
}

}  // namespace

// Exits with 2 when the options or the secret file cannot be read, 1 when a step of the probe
// failed and 0 when all of them worked.
int main(int argc, char** argv)
{
    Options options;
    try {
        options = ReadOptions(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "market-server-probe: " << error.what() << "\n";
        return 2;
    }
    // Declared here so that both outlive ShutdownLibrary below; a handler that fires after Probe
    // gave up waiting still finds them.
    Reports reports;
    std::promise<ListOutcome> listed;
    const int result = Probe(options, reports, listed);
    // Reached after a failed probe too, because Probe reports its failures through the return
    // value.
    ds::ShutdownLibrary();
    return result;
}
