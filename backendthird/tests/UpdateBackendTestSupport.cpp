/*
 * Drives an update backend against a simulated peer and turns its asynchronous events into lists
 * that a test can compare. The handler appends events under a mutex on the backend's thread, while
 * the test thread waits on a condition variable. A test sets the peer's answer, triggers a check
 * or download, waits for the threads to release the backend, and sends a marker check to learn
 * that earlier events have arrived. The current directory and the timer periods reach beyond one
 * fixture, so they are saved and restored.
 */
#include "UpdateBackendTestSupport.h"

#include <algorithm>

namespace norvane::tessel::thirdbackend::test {

namespace {

constexpr detail::UpdateTimerPeriods kShortPeriods{std::chrono::milliseconds(50), std::chrono::milliseconds(20)};
}  // namespace

UpdateBackend::UpdateEventHandler EventLog::Handler()
{
    // Captures the log by raw pointer, so the log must outlive any backend that may still call the
    // handler.
    return [this](std::shared_ptr<dataservice::UpdateResponse>& response) {
        {
            std::lock_guard lock(mutex_);
            events_.push_back(Event{response->code, response->status, response->new_version, response->message,
                                    response->downloaded_size, std::this_thread::get_id()});
        }
        changed_.notify_all();
    };
}

std::vector<Event> EventLog::Events() const
{
    std::lock_guard lock(mutex_);
    return events_;
}

bool EventLog::WaitUntil(const std::function<bool(const std::vector<Event>&)>& condition,
                         std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // The condition runs with the mutex held; calling Events() or Clear() on this log from inside
    // it would deadlock.
    return changed_.wait_for(lock, timeout, [&] { return condition(events_); });
}

void EventLog::Clear()
{
    std::lock_guard lock(mutex_);
    events_.clear();
}

UpdateBackendTest::UpdateBackendTest()
    : previousDirectory_(std::filesystem::current_path()),
      previousPeriods_(detail::GetUpdateTimerPeriods())
{
    std::filesystem::current_path(folder_.Path());
    detail::SetUpdateTimerPeriods(kShortPeriods);
    peer_.setReturnText("getReleaseNote", "5pu05paw");
    RenewBackend();
}

UpdateBackendTest::~UpdateBackendTest()
{
    // A test may have given up its pointer already. Otherwise the threads must let go before the
    // timer periods and the directory change under them.
    if (backend_ != nullptr) {
        backend_->Stop();
        WaitForThreads();
        backend_.reset();
    }
    detail::SetUpdateTimerPeriods(previousPeriods_);
    std::filesystem::current_path(previousDirectory_);
}

void UpdateBackendTest::RenewBackend()
{
    if (backend_ != nullptr) {
        backend_->Stop();
        WaitForThreads();
    }
    events_.Clear();
    backend_ = factory_.CreateUpdateBackend(L"backend.update.qx", L"");
    ASSERT_NE(backend_, nullptr);
    backend_->Start();
    backend_->SetUpdateEventHandler(L"events", events_.Handler());
}

std::shared_ptr<UpdateRequest> UpdateBackendTest::Request(std::uint16_t port) const
{
    auto request = std::make_shared<UpdateRequest>();
    request->user_id = kUser;
    request->client_name = kClient;
    request->current_version = kVersion;
    request->server_ip = "127.0.0.1";
    request->server_port = std::to_string(port);
    request->local_dir = kLocalDir;
    request->local_file = kLocalFile;
    return request;
}

Event UpdateBackendTest::Check(const std::string& answer)
{
    peer_.setReturnText("getAppUpdateFileInfo", answer);
    return CheckWith(Request(peer_.port()));
}

Event UpdateBackendTest::CheckWith(const std::shared_ptr<UpdateRequest>& request)
{
    // The index of the first new event: with two recorded, this waits for a third and returns
    // element 2. An earlier event still on its way would be mistaken for the check's.
    const std::size_t before = events_.Events().size();
    EXPECT_TRUE(backend_->SetUpdateRequest(request));
    backend_->CheckVersion();
    const bool arrived = events_.WaitUntil([&](const std::vector<Event>& events) { return events.size() > before; });
    EXPECT_TRUE(arrived) << "no event from the check";
    return arrived ? events_.Events()[before] : Event{-1, {}, {}, {}, 0, {}};
}

void UpdateBackendTest::WaitForThreads()
{
    // A count of 1 leaves only the fixture's pointer. A copy kept by a test, or a null backend_
    // with its count of 0, makes this run into the timeout.
    EXPECT_TRUE(tessel::test::WaitFor([&] { return backend_.use_count() == 1; }, std::chrono::seconds(20)))
        << "a check or download thread did not end";
}

std::vector<Event> UpdateBackendTest::Flush()
{
    WaitForThreads();
    peer_.setReturnText("getAppUpdateFileInfo", "flush");
    backend_->CheckVersion();
    // Later events carry the flush's status too; its message is its own.
    const auto isFlush = [](const Event& event) {
        return event.message == L"QxUpdate get update version info: flush";
    };
    EXPECT_TRUE(events_.WaitUntil(
        [&](const std::vector<Event>& events) { return std::any_of(events.begin(), events.end(), isFlush); }));
    // The marker check has a thread of its own, which must not overlap with what the test does
    // next.
    WaitForThreads();
    std::vector<Event> events = events_.Events();
    // Cuts the marker and what follows: 4, 99, marker becomes 4, 99. The marker stays in events_,
    // and if it never came, nothing is cut.
    events.erase(std::find_if(events.begin(), events.end(), isFlush), events.end());
    return events;
}

void UpdateBackendTest::PrepareDownload(const std::string& package, std::size_t chunk)
{
    peer_.setPackage(package, chunk);
    // For 3000 bytes the answer is "0001;2.0;-;-;3000", whose second and last fields are asserted
    // below.
    peer_.setReturnText("getAppUpdateFileInfo", "0001;2.0;-;-;" + std::to_string(package.size()));
    const Event check = CheckWith(Request(peer_.port()));
    ASSERT_EQ(check.code, 0);
    ASSERT_EQ(check.newVersion, L"2.0");
    ASSERT_EQ(backend_->GetUpdateFileSize(), static_cast<int>(package.size()));
    WaitForThreads();
    events_.Clear();
    log_.Clear();
}

void UpdateBackendTest::StartDownload()
{
    backend_->StartDownload();
}

std::vector<Event> UpdateBackendTest::FinishDownload()
{
    WaitForThreads();
    // Searches the whole capture, so a line left by an earlier download satisfies this wait at
    // once; clear log_ between downloads.
    EXPECT_TRUE(tessel::test::WaitFor([&] { return !log_.Find("m_bDownloading = 0").empty(); },
                                      std::chrono::seconds(20)))
        << "the progress timer did not end";
    return Flush();
}

std::vector<UpWellPeer::Request> UpdateBackendTest::Requests(const std::string& operation) const
{
    std::vector<UpWellPeer::Request> found;
    for (const UpWellPeer::Request& request : peer_.requests()) {
        if (request.operation == operation) {
            found.push_back(request);
        }
    }
    return found;
}

bool UpdateBackendTest::Logged(const std::string& level, const std::string& function, const std::string& message) const
{
    for (const std::string& line : log_.Find("<" + level + "> <" + function + ":")) {
        // Including the separator makes the message match whole, not just as the tail of a longer
        // one.
        if (line.ends_with("> - " + message)) {
            return true;
        }
    }
    return false;
}

std::string Package(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // The i / 1000 term shifts the pattern every 1000 bytes: offsets 0, 1000 and 2000 hold 0,
        // 230 and 209, so swapped or repeated chunks change the content.
        bytes[i] = static_cast<char>((i * 131 + i / 1000) % 251);
    }
    return bytes;
}

std::vector<int> Codes(const std::vector<Event>& events)
{
    std::vector<int> codes;
    for (const Event& event : events) {
        codes.push_back(event.code);
    }
    return codes;
}

int Count(const std::vector<Event>& events, int code)
{
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Event& e) { return e.code == code; }));
}

void ExpectProgressRules(const std::vector<Event>& events)
{
    std::vector<std::int64_t> sizes;
    for (const Event& event : events) {
        if (event.code == 4) {
            EXPECT_EQ(event.message, L"") << "a progress event with a message";
            sizes.push_back(event.size);
        }
    }
    // The last event is exempt, since it may repeat the size before it: 1000, 2000, 3000, 3000
    // passes. Writing i + 1 on the left avoids an underflow when there are no sizes.
    for (std::size_t i = 1; i + 1 < sizes.size(); ++i) {
        EXPECT_LT(sizes[i - 1], sizes[i]) << "progress event " << i << " reports no growth";
    }
}

}  // namespace norvane::tessel::thirdbackend::test
