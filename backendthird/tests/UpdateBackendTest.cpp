// The update backend from its factory: the factory's ids and the data service's cache, the request,
// the version check's reading of the answers, the handlers, Stop and the start's log line.

#include "UpdateBackendTestSupport.h"

#include "Loopback.h"

#include "backendthird/QxUpdateBackend.h"
#include "dataservice/service/DataService.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace norvane::tessel::thirdbackend::test {
namespace {

TEST(ThirdBackendFactoryTest, MakesTheUpdateBackendForItsIdOnly)
{
    ThirdBackendFactory factory;
    const std::shared_ptr<UpdateBackend> backend = factory.CreateUpdateBackend(L"backend.update.qx", L"");
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(backend->GetUri(), L"backend.update.qx");
    EXPECT_FALSE(backend->IsStarted());
    EXPECT_NE(factory.CreateUpdateBackend(L"backend.update.qx", L"second"), backend) << "each call makes a new one";
    // A trailing space, a capital letter, a missing last letter and an empty string: the id has to
    // match exactly, and a mismatch gives null rather than an exception.
    for (const std::wstring uri : {L"backend.update.qx ", L"Backend.update.qx", L"backend.update.q", L""}) {
        SCOPED_TRACE(Utility::ConvertString(uri));
        EXPECT_EQ(factory.CreateUpdateBackend(uri, L""), nullptr);
    }
    // The id belongs to one kind of backend, so the factory's other methods return null for it.
    EXPECT_EQ(factory.CreateMarketBackend(L"backend.update.qx", L""), nullptr);
    EXPECT_EQ(factory.CreateLoginBackend(L"backend.update.qx", L""), nullptr);
}

TEST(ThirdBackendFactoryTest, TheDataServiceKeepsTheBackendItMade)
{
    tessel::test::LogCapture log;
    // The service is a shared instance, so the library is shut down before the test takes it and
    // again at the end.
    dataservice::ShutdownLibrary();
    const std::shared_ptr<dataservice::DataService> service = dataservice::DataService::GetInstance();
    service->RegisterBackendFactory(std::make_shared<ThirdBackendFactory>());
    const std::shared_ptr<UpdateBackend> backend = service->GetUpdateBackend(L"backend.update.qx", L"");
    ASSERT_NE(backend, nullptr);
    EXPECT_NE(dynamic_cast<QxUpdateBackend*>(backend.get()), nullptr);
    // The factory itself makes a new object on each call, so getting the same pointer back shows
    // that it is the service that keeps the backend.
    EXPECT_EQ(service->GetUpdateBackend(L"backend.update.qx", L""), backend);
    EXPECT_EQ(service->GetUpdateBackend(L"backend.update.qx", L""), backend);
    dataservice::ShutdownLibrary();
}

TEST_F(UpdateBackendTest, AnEmptyRequestChangesNothing)
{
    ASSERT_TRUE(backend_->SetUpdateRequest(Request(peer_.port())));
    // A null request is refused with false and leaves the stored one in place; the check below
    // succeeds only because the first request is still there.
    EXPECT_FALSE(backend_->SetUpdateRequest(nullptr));
    peer_.setReturnText("getAppUpdateFileInfo", "0000");
    backend_->CheckVersion();
    // CheckVersion delivers its result through an event from another thread, so the test has to
    // wait before it reads the list.
    ASSERT_TRUE(events_.WaitUntil([](const std::vector<Event>& events) { return !events.empty(); }));
    EXPECT_EQ(events_.Events()[0].code, 3);
    EXPECT_EQ(Requests("getAppUpdateFileInfo").size(), 1u) << "the check reached the peer of the first request";
}

TEST_F(UpdateBackendTest, TheCheckSendsTheAccountTheClientAndTheVersion)
{
    Check("0000");
    const std::vector<UpWellPeer::Request> requests = Requests("getAppUpdateFileInfo");
    ASSERT_EQ(requests.size(), 1u);
    // Whole elements are looked for, tags included, so that a right value under a wrong name does
    // not pass.
    for (const std::string element : {"<ns1:userID>u-7</ns1:userID>", "<ns1:clientID>VarselEX</ns1:clientID>",
                                      "<ns1:versionNo>1.0</ns1:versionNo>"}) {
        EXPECT_NE(requests[0].body.find(element), std::string::npos) << element << " in " << requests[0].body;
    }
}

// One version answer and the event and sizes it gives on a fresh backend.
struct AnswerCase {
    const char* name;
    std::string answer;
    int code;
    std::wstring message;
    std::wstring status;
    std::wstring newVersion;
    int fileSize;
};

TEST_F(UpdateBackendTest, VersionAnswersAreReadIntoOneEvent)
{
    const std::wstring found = L"QxUpdate get update version info: ";
    // Fields are split at semicolons and empty ones dropped, so ";0001;;2.0;a;b;77;" reads as
    // 0001, 2.0, a, b, 77: status first, version second, size fifth. A size that is missing, has
    // other characters in it or exceeds 2147483647 becomes 0 without spoiling the event. With no
    // field left at all the code is 2. Bytes that are not UTF-8 each turn into U+FFFD.
    const AnswerCase cases[] = {
        {"five fields", "0001;2.0;a;b;1234", 0, found + L"0001", L"0001", L"2.0", 1234},
        {"no new version", "0000", 3, found + L"0000", L"0000", L"", 0},
        {"nothing but separators", ";;;", 2, L"QxUpdate info error:;;;", L"", L"", 0},
        {"a size that is no number", "0001;2.0;a;b;12x", 0, found + L"0001", L"0001", L"2.0", 0},
        {"a size past 32 bits", "0001;2.0;a;b;2147483648", 0, found + L"0001", L"0001", L"2.0", 0},
        {"the largest size", "0001;2.0;a;b;2147483647", 0, found + L"0001", L"0001", L"2.0", 2147483647},
        {"empty fields skipped", ";0001;;2.0;a;b;77;", 0, found + L"0001", L"0001", L"2.0", 77},
        {"no size field", "0001;2.0", 0, found + L"0001", L"0001", L"2.0", 0},
        {"a status that is no UTF-8", "\xff\xfe;2.0;a;b;5", 0, found + L"\uFFFD\uFFFD", L"\uFFFD\uFFFD", L"2.0", 5},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new backend for each case, so that a size or release note from the case before cannot
        // pass for this one's.
        RenewBackend();
        // The peer goes on collecting requests over all the cases, so only the increase belongs to
        // this one.
        const std::size_t notesBefore = Requests("getReleaseNote").size();
        const Event event = Check(c.answer);
        EXPECT_EQ(event.code, c.code);
        EXPECT_EQ(event.message, c.message);
        EXPECT_EQ(event.status, c.status);
        EXPECT_EQ(event.newVersion, c.newVersion);
        // The event carries no size even when the answer has one; it is read from the backend
        // instead.
        EXPECT_EQ(event.size, 0);
        EXPECT_EQ(backend_->GetUpdateFileSize(), c.fileSize);
        const std::vector<UpWellPeer::Request> notes = Requests("getReleaseNote");
        if (c.newVersion.empty()) {
            EXPECT_EQ(notes.size(), notesBefore) << "no release note without a new version";
            EXPECT_EQ(backend_->GetUpdateVersionInfo(), "");
        } else {
            // Stops the test on failure, because the next line reads the last element of the list.
            ASSERT_EQ(notes.size(), notesBefore + 1);
            EXPECT_EQ(notes.back().elementText("versionNo"), "2.0");
            EXPECT_EQ(backend_->GetUpdateVersionInfo(), "\xe6\x9b\xb4\xe6\x96\xb0") << "the decoded note";
        }
    }
}

TEST_F(UpdateBackendTest, AnUnreachableServiceGivesNoNewVersion)
{
    const skylift::testing::ClosedPort closed;
    const Event event = CheckWith(Request(closed.port()));
    // A connection that fails is reported just like the answer "0000", so a handler cannot tell an
    // unreachable service from one without news.
    EXPECT_EQ(event.code, 3);
    EXPECT_EQ(event.status, L"0000");
    EXPECT_EQ(event.newVersion, L"");
}

TEST_F(UpdateBackendTest, AnEmptyAnswerGivesNoEvent)
{
    peer_.setReturnText("getAppUpdateFileInfo", "");
    ASSERT_TRUE(backend_->SetUpdateRequest(Request(peer_.port())));
    backend_->CheckVersion();
    // An empty answer differs from "0000": that one gives an event with code 3, this one gives
    // none.
    EXPECT_TRUE(Flush().empty());
    EXPECT_EQ(Requests("getAppUpdateFileInfo").size(), 2u);
}

TEST_F(UpdateBackendTest, HandlersRunOnTheWorkerInNameOrder)
{
    std::mutex lock;
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    const auto recording = [&](const std::string& name) {
        // The name is captured by copy because the parameter is gone once this function returns;
        // the lock and the lists are captured by reference and outlive the handlers' calls.
        return [&, name](std::shared_ptr<dataservice::UpdateResponse>& response) {
            ASSERT_NE(response, nullptr);
            std::lock_guard guard(lock);
            calls.push_back(name);
            threads.push_back(std::this_thread::get_id());
        };
    };
    // Registered as b, a, c so that the order of the names differs from the order of registration.
    backend_->SetUpdateEventHandler(L"b", recording("b"));
    backend_->SetUpdateEventHandler(L"a", recording("a"));
    backend_->SetUpdateEventHandler(L"c", recording("c first"));
    // Registering under a name that is in use replaces the handler, so only "c second" is called.
    backend_->SetUpdateEventHandler(L"c", recording("c second"));
    backend_->SetUpdateEventHandler(L"d", recording("d"));
    // A null handler does not remove the one that is registered: "d" is still expected in both
    // rounds.
    backend_->SetUpdateEventHandler(L"d", nullptr);
    Check("0000");
    Check("0001;2.0;a;b;1");
    std::lock_guard guard(lock);
    const std::vector<std::string> once{"a", "b", "c second", "d"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(calls, twice);
    for (const std::thread::id thread : threads) {
        EXPECT_EQ(thread, threads.front()) << "one worker thread";
        EXPECT_NE(thread, std::this_thread::get_id());
    }
}

TEST_F(UpdateBackendTest, AHandlerMayRegisterAnotherAndOneThatThrowsStopsNothing)
{
    // Atomic because the handlers count on the worker's thread while the test reads the totals on
    // its own.
    std::atomic<int> registering{0};
    std::atomic<int> registered{0};
    backend_->SetUpdateEventHandler(L"a", [](std::shared_ptr<dataservice::UpdateResponse>&) {
        throw std::runtime_error("handler a failed");
    });
    backend_->SetUpdateEventHandler(L"b", [&](std::shared_ptr<dataservice::UpdateResponse>& response) {
        // Empties this handler's reference to the event. The handler "c" comes later in name order
        // and still has to receive the event.
        response.reset();
        if (registering++ == 0) {
            // Registering from inside a handler must not block, so the delivery cannot hold a lock
            // that registering needs. The counter limits it to the first event.
            backend_->SetUpdateEventHandler(L"c", [&](std::shared_ptr<dataservice::UpdateResponse>& shared) {
                EXPECT_NE(shared, nullptr) << "each handler gets the event, whatever one before did";
                ++registered;
            });
        }
    });
    Check("0000");
    Check("0000");
    EXPECT_EQ(registering, 2);
    // Two events but one call: a handler added during a delivery takes part from the next event
    // on, although its name sorts after the one that added it.
    EXPECT_EQ(registered, 1);
    EXPECT_EQ(events_.Events().size(), 2u);
    // The exception's text is logged once per event, and the handlers after the one that threw
    // still ran.
    EXPECT_EQ(log_.Find("handler a failed").size(), 2u);
}

TEST_F(UpdateBackendTest, OnlyTheFirstStopActsAndItEndsTheDelivery)
{
    ASSERT_TRUE(backend_->SetUpdateRequest(Request(peer_.port())));
    backend_->Stop();
    // The worker's last line is in the log by the time Stop returns, without any waiting on the
    // test's side.
    EXPECT_EQ(log_.Find("QxUpdateBackend::Run backend.update.qx end").size(), 1u) << "Stop waited for the worker";
    backend_->Stop();
    const std::string function = "norvane::tessel::thirdbackend::QxUpdateBackend::";
    EXPECT_TRUE(Logged("trace", function + "Stop", "QxUpdateBackend::Stop backend.update.qx begin"));
    EXPECT_TRUE(Logged("trace", function + "Stop", "QxUpdateBackend::Stop backend.update.qx end"));
    EXPECT_TRUE(Logged("trace", function + "OnStop", "QxUpdateBackend::OnStop "));
    // The text matches both the begin and the end line, so two hits are one complete stop; a
    // second one that acted would make it four.
    EXPECT_EQ(log_.Find("QxUpdateBackend::Stop backend.update.qx").size(), 2u) << "the second call did nothing";
    peer_.setReturnText("getAppUpdateFileInfo", "0000");
    backend_->CheckVersion();
    WaitForThreads();
    // The check still sends its request after Stop; what has ended is the delivery of the result.
    // Waiting for the threads first gives a late event the time to show up.
    EXPECT_EQ(Requests("getAppUpdateFileInfo").size(), 1u);
    EXPECT_TRUE(events_.Events().empty()) << "no event after Stop";
}

TEST_F(UpdateBackendTest, StopOfABackendNeverStartedReturnsAtOnce)
{
    const std::shared_ptr<UpdateBackend> idle = factory_.CreateUpdateBackend(L"backend.update.qx", L"");
    // The log is shared with the fixture's own backend, which starts on another thread. Its lines
    // have to be in before the log is cleared, or they would be taken for lines of the idle one.
    ASSERT_TRUE(tessel::test::WaitFor([&] { return !log_.Find("QxUpdateBackend::OnStart").empty(); }))
        << "the fixture's backend has started";
    log_.Clear();
    idle->Stop();
    EXPECT_EQ(log_.Find("QxUpdateBackend::Stop backend.update.qx begin").size(), 1u);
    EXPECT_EQ(log_.Find("QxUpdateBackend::Stop backend.update.qx end").size(), 1u);
    EXPECT_TRUE(log_.Find("QxUpdateBackend::Run").empty());
    // Stopping is final even for a backend that never ran: the later Start leaves it not started.
    idle->Start();
    EXPECT_FALSE(idle->IsStarted()) << "a stopped backend does not start again";
}

TEST_F(UpdateBackendTest, TheStartIsLoggedAtTraceUnderItsFunction)
{
    const std::string function = "norvane::tessel::thirdbackend::QxUpdateBackend::";
    EXPECT_TRUE(Logged("trace", function + "Start", "QxUpdateBackend::Start.  Uri:backend.update.qx"));
    // This line comes from the worker's thread and has to be waited for. The Run line is then
    // checked without waiting, so it must be logged no later than this one.
    EXPECT_TRUE(tessel::test::WaitFor([&] { return Logged("trace", function + "OnStart", "QxUpdateBackend::OnStart"); }));
    EXPECT_TRUE(Logged("trace", function + "Run", "QxUpdateBackend::Run start."));
    EXPECT_TRUE(backend_->IsStarted());
}

// A request given while a check waits for its answer changes only the next check.
TEST_F(UpdateBackendTest, ARequestDuringACheckAffectsOnlyTheNextOne)
{
    UpWellPeer other;
    other.setReturnText("getAppUpdateFileInfo", "0001;3.0;a;b;9");
    peer_.setReturnText("getAppUpdateFileInfo", "0001;2.0;a;b;5");
    peer_.script(1, Reply::delayed(std::chrono::milliseconds(300)));
    ASSERT_TRUE(backend_->SetUpdateRequest(Request(peer_.port())));
    backend_->CheckVersion();
    // Waits until the request has reached the first peer, whose answer is held back for 300 ms.
    // The new request is thus set between the question and the answer of the running check.
    ASSERT_TRUE(tessel::test::WaitFor([&] { return !Requests("getAppUpdateFileInfo").empty(); }));
    ASSERT_TRUE(backend_->SetUpdateRequest(Request(other.port())));
    ASSERT_TRUE(events_.WaitUntil([](const std::vector<Event>& events) { return !events.empty(); }));
    EXPECT_EQ(events_.Events()[0].newVersion, L"2.0");
    WaitForThreads();
    // The release note is a second call of the same check. Finding it at the first peer shows that
    // a check keeps the request it began with for all its calls.
    EXPECT_EQ(Requests("getReleaseNote").size(), 1u) << "the note came from the first peer too";
    backend_->CheckVersion();
    ASSERT_TRUE(events_.WaitUntil([](const std::vector<Event>& events) { return events.size() == 2; }));
    EXPECT_EQ(events_.Events()[1].newVersion, L"3.0");
    EXPECT_EQ(backend_->GetUpdateFileSize(), 9);
    // The second peer is a local of this test, so the threads that may still talk to it have to
    // finish before it is destroyed.
    WaitForThreads();
}

}  // namespace
}  // namespace norvane::tessel::thirdbackend::test
