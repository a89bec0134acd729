// update-probe: drives the update backend as the program does, from its factory through the data
// service, against an update service, and prints each event as
// "<code> <status> <new version> <downloaded size> <message>".
// Usage: update-probe --server 127.0.0.1:PORT --user ID --client NAME --version V --dir /D/ --file F [--download]
// Ends with 0 when the check found a version (or, with --download, the package was verified), else 1;
// 2 for bad options.

#include "backendthird/ThirdBackendFactory.h"
#include "dataservice/service/DataService.h"
#include "tesselcore/runtime/Utility.h"

#include <boost/program_options.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace {

using norvane::tessel::Utility;
using norvane::tessel::dataservice::DataService;
using norvane::tessel::dataservice::UpdateBackend;
using norvane::tessel::dataservice::UpdateRequest;
using norvane::tessel::dataservice::UpdateResponse;
using Clock = std::chrono::steady_clock;

constexpr auto kGiveUp = std::chrono::seconds(60);
constexpr auto kLastProgressWait = std::chrono::seconds(2);
constexpr int kNewVersion = 0;
constexpr int kFailure = 2;
constexpr int kProgress = 4;
constexpr int kPackageVerified = 99;

// The events of the backend's worker, handed to the main thread in their order.
class EventQueue {
public:
    void Push(const UpdateResponse& event)
    {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(event);
        }
        arrived_.notify_one();
    }

    // The next event, or nothing once the deadline has passed.
    std::optional<UpdateResponse> Pop(Clock::time_point deadline)
    {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_until(lock, deadline, [this] { return !events_.empty(); })) {
            return std::nullopt;
        }
        UpdateResponse event = events_.front();
        events_.pop_front();
        return event;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<UpdateResponse> events_;
};

void Print(const UpdateResponse& event)
{
    std::cout << event.code << ' ' << Utility::ConvertString(event.status) << ' '
              << Utility::ConvertString(event.new_version) << ' ' << event.downloaded_size << ' '
              << Utility::ConvertString(event.message) << std::endl;
}

// Splits "127.0.0.1:PORT" into the request's host and port.
bool SetServer(const std::string& server, UpdateRequest& request)
{
    const std::size_t colon = server.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == server.size()) {
        return false;
    }
    request.server_ip = server.substr(0, colon);
    request.server_port = server.substr(colon + 1);
    return true;
}

// Prints the events until the outcome is in and answers it: the check's code, or after a download
// the 99 or 2, upon which a last progress event is awaited for a while. Nothing when time ran out.
std::optional<int> Follow(EventQueue& queue, UpdateBackend& backend, bool download)
{
    const Clock::time_point giveUp = Clock::now() + kGiveUp;
    Clock::time_point deadline = giveUp;
    bool downloading = false;
    std::optional<int> outcome;
    while (std::optional<UpdateResponse> event = queue.Pop(deadline)) {
        Print(*event);
        if (outcome) {
            if (event->code == kProgress) {
                break;
            }
        } else if (download && !downloading && event->code == kNewVersion) {
            downloading = true;
            backend.StartDownload();
        } else if (!downloading) {
            return event->code;
        } else if (event->code == kPackageVerified || event->code == kFailure) {
            outcome = event->code;
            deadline = std::min(giveUp, Clock::now() + kLastProgressWait);
        }
    }
    return outcome;
}

// Lets a check or download thread that still holds the backend end before the process does.
void Release(std::shared_ptr<DataService>& service, std::shared_ptr<UpdateBackend>& backend)
{
    const std::weak_ptr<UpdateBackend> watched = backend;
    backend.reset();
    service.reset();
    norvane::tessel::dataservice::ShutdownLibrary();
    const Clock::time_point deadline = Clock::now() + kLastProgressWait;
    while (!watched.expired() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    namespace po = boost::program_options;
    po::options_description options("update-probe options");
    options.add_options()
        ("help", "this text")
        ("server", po::value<std::string>()->required(), "the update service, 127.0.0.1:PORT")
        ("user", po::value<std::string>()->default_value(""), "the user id")
        ("client", po::value<std::string>()->default_value(""), "the client name")
        ("version", po::value<std::string>()->required(), "the current version")
        ("dir", po::value<std::string>()->default_value("/"), "the local directory under the current one, /D/")
        ("file", po::value<std::string>()->default_value("update.zip"), "the package's file name")
        ("download", "download the package when the check found a version");
    po::variables_map arguments;
    auto request = std::make_shared<UpdateRequest>();
    try {
        po::store(po::parse_command_line(argc, argv, options), arguments);
        if (arguments.count("help")) {
            std::cout << options;
            return 0;
        }
        po::notify(arguments);
        if (!SetServer(arguments["server"].as<std::string>(), *request)) {
            throw po::error("--server takes HOST:PORT");
        }
    } catch (const po::error& error) {
        std::cerr << "update-probe: " << error.what() << '\n' << options;
        return 2;
    }
    request->user_id = arguments["user"].as<std::string>();
    request->client_name = arguments["client"].as<std::string>();
    request->current_version = arguments["version"].as<std::string>();
    request->local_dir = arguments["dir"].as<std::string>();
    request->local_file = arguments["file"].as<std::string>();

    std::shared_ptr<DataService> service = DataService::GetInstance();
    service->RegisterBackendFactory(std::make_shared<norvane::tessel::thirdbackend::ThirdBackendFactory>());
    std::shared_ptr<UpdateBackend> backend = service->GetUpdateBackend(L"backend.update.qx", L"");
    if (backend == nullptr) {
        std::cerr << "update-probe: no update backend\n";
        return 1;
    }
    EventQueue queue;
    backend->Start();
    backend->SetUpdateEventHandler(L"update-probe", [&queue](std::shared_ptr<UpdateResponse>& event) {
        queue.Push(*event);
    });
    if (!backend->SetUpdateRequest(request)) {
        std::cerr << "update-probe: the request was refused\n";
        return 1;
    }
    backend->CheckVersion();
    const std::optional<int> outcome = Follow(queue, *backend, arguments.count("download") != 0);
    const int code = outcome == kNewVersion || outcome == kPackageVerified ? 0 : 1;
    if (!outcome) {
        // A check or download may still run on its own thread: end without waiting for it.
        std::cerr << "update-probe: no outcome within " << kGiveUp.count() << " s\n";
        std::cout.flush();
        std::_Exit(code);
    }
    backend->Stop();
    Release(service, backend);
    return code;
}
