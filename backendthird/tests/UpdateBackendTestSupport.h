#pragma once

#include "backendthird/ThirdBackendFactory.h"
#include "backendthird/detail/UpdateTimerPeriods.h"
#include "dataservice/service/UpdateBackend.h"
#include "skylift/sim/UpWellPeer.h"
#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace norvane::tessel::thirdbackend::test {

using dataservice::UpdateBackend;
using dataservice::UpdateRequest;
using skylift::sim::UpWellPeer;
using Reply = UpWellPeer::Reply;

// One event as a handler received it, with the thread it ran on.
struct Event {
    int code = 0;
    std::wstring status;
    std::wstring newVersion;
    std::wstring message;
    std::int64_t size = 0;
    std::thread::id thread;
};

// The events a handler receives, for a test to wait on.
class EventLog {
public:
    UpdateBackend::UpdateEventHandler Handler();
    std::vector<Event> Events() const;
    // Waits until the condition holds for the events so far; its last answer.
    bool WaitUntil(const std::function<bool(const std::vector<Event>&)>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20));
    void Clear();

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

// Every test runs in a temporary current directory with the backend's timers shortened, a log
// capture, a peer of its own and a started backend from the factory whose events are recorded.
class UpdateBackendTest : public ::testing::Test {
protected:
    static constexpr const char* kUser = "u-7";
    static constexpr const char* kClient = "VarselEX";
    static constexpr const char* kVersion = "1.0";
    static constexpr const char* kLocalDir = "/update/";
    static constexpr const char* kLocalFile = "package.zip";

    UpdateBackendTest();
    ~UpdateBackendTest() override;

    // A new started backend from the factory in place of the fixture's, its events recorded afresh.
    void RenewBackend();
    // The request of the fixture's account aimed at a port of 127.0.0.1.
    std::shared_ptr<UpdateRequest> Request(std::uint16_t port) const;
    // Sets the peer's version answer, checks once with the request and waits for the check's event.
    Event Check(const std::string& answer);
    Event CheckWith(const std::shared_ptr<UpdateRequest>& request);
    // Waits until no check or download thread holds the backend.
    void WaitForThreads();
    // Passes one more check through the worker, so that everything posted before has been delivered,
    // and answers the events before it.
    std::vector<Event> Flush();

    // Serves the package in chunks and checks, so that the backend knows the version "2.0" and the
    // package's size; the events and log lines so far are cleared.
    void PrepareDownload(const std::string& package, std::size_t chunk);
    void StartDownload();
    // Waits until the download thread and the progress timer have ended, and answers the events since
    // StartDownload.
    std::vector<Event> FinishDownload();

    std::filesystem::path PackagePath() const { return folder_.Path() / "update" / kLocalFile; }
    // The peer's requests of one operation.
    std::vector<UpWellPeer::Request> Requests(const std::string& operation) const;
    // Whether a line of this level from this function ends with the message.
    bool Logged(const std::string& level, const std::string& function, const std::string& message) const;

    tessel::test::LogCapture log_;
    tessel::test::TempFolder folder_;
    std::filesystem::path previousDirectory_;
    detail::UpdateTimerPeriods previousPeriods_;
    UpWellPeer peer_;
    EventLog events_;
    ThirdBackendFactory factory_;
    std::shared_ptr<UpdateBackend> backend_;
};

// Bytes that differ from chunk to chunk.
std::string Package(std::size_t size);
std::vector<int> Codes(const std::vector<Event>& events);
int Count(const std::vector<Event>& events, int code);
// Progress events carry no message, and before the last one each reports more than the one before.
void ExpectProgressRules(const std::vector<Event>& events);

}  // namespace norvane::tessel::thirdbackend::test
