// The backend's own work, with the fan-outs called directly: registration, the order and encoding
// of what handlers receive, bounded pictures, re-entrant handlers, the factory and the data service.

#include "HandlerRecord.h"

#include "loginbridge/backend/DORNLoginBackend.h"
#include "loginbridge/backend/DornLoginBackendFactory.h"
#include "loginbridge/backend/Utf8ToAnsi.h"
#include "loginbridge/manager/DornLoginManager.h"

#include "dataservice/service/DataService.h"

#include <atomic>
#include <cstring>
#include <cwchar>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <thread>

namespace {

using namespace norvane::tessel;
using namespace norvane::tessel::dornlogin;
using namespace norvane::tessel::dornlogin::testing;

// "连接已断开" in UTF-8 and in GBK.
const std::string kDisconnectedUtf8 = "\xE8\xBF\x9E\xE6\x8E\xA5\xE5\xB7\xB2\xE6\x96\xAD\xE5\xBC\x80";
// The five characters take three bytes each in UTF-8 and two in GBK, so 15 bytes become 10 and an
// unconverted text cannot pass for a converted one.
const std::string kDisconnectedGbk = "\xC1\xAC\xBD\xD3\xD2\xD1\xB6\xCF\xBF\xAA";

// Runs the step on a thread of its own; a step that does not end in time is a deadlock, which ends
// the test program rather than hanging it.
void CompletesWithin(const std::function<void()>& step, std::chrono::milliseconds limit = 5s)
{
    // A packaged task stores an exception thrown by the step, which would otherwise end the
    // program when it left the thread function. The final get rethrows it on the test's thread.
    std::packaged_task<void()> task(step);
    // The future has to be taken before the task is moved into the thread.
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "the step did not end: deadlock";
        // A stuck thread cannot be joined, and returning would destroy a joinable std::thread,
        // which terminates the program anyway. The step may also still be using the test's
        // objects.
        std::abort();
    }
    // Joined before get, because an exception from get would otherwise destroy the thread while it
    // is still joinable.
    runner.join();
    done.get();
}

// The three handler kinds that the SDK raises, so that one table serves them all.
struct Kind {
    const char* name;
    // Registers a handler under key that records its calls as tag; an empty function without a tag.
    std::function<void(DORNLoginBackend&, HandlerRecord&, const std::wstring& key, std::optional<std::string> tag)> set;
    // Raises one event with the text (the bytes of a picture).
    std::function<void(DORNLoginBackend&, const std::string& text)> raise;
};

// Without a tag the conditional gives an empty handler, which is the input that registration has
// to ignore. The event number is fixed at 1, since the tests that use the table look at names and
// texts.
const Kind kStatus{"status",
                   [](DORNLoginBackend& backend, HandlerRecord& record, const std::wstring& key, std::optional<std::string> tag) {
                       backend.SetLoginMsgEventHandler(key, tag ? record.Status(*tag) : nullptr);
                   },
                   [](DORNLoginBackend& backend, const std::string& text) { backend.OnLoginMsg(1, text); }};
const Kind kPassword{"password change",
                     [](DORNLoginBackend& backend, HandlerRecord& record, const std::wstring& key, std::optional<std::string> tag) {
                         backend.SetChangePwdMsgEventHandler(key, tag ? record.Password(*tag) : nullptr);
                     },
                     [](DORNLoginBackend& backend, const std::string& text) { backend.OnChangePwdMsg(1, text); }};
const Kind kPicture{"picture",
                    [](DORNLoginBackend& backend, HandlerRecord& record, const std::wstring& key, std::optional<std::string> tag) {
                        backend.SetPinDataEventHandler(key, tag ? record.Picture(*tag) : nullptr);
                    },
                    [](DORNLoginBackend& backend, const std::string& text) {
                        // A picture carries an explicit length and no terminator, so the bytes of
                        // the text are passed without their final zero.
                        backend.OnPinData(text.data(), static_cast<int>(text.size()));
                    }};

// Each test gets a new fixture and so a backend without handlers. The backend is held by a shared
// pointer, as the class requires. Tests that loop over cases make their own backend and record
// inside the loop instead.
class BookkeepingTest : public ::testing::Test {
protected:
    std::shared_ptr<DORNLoginBackend> backend_ = std::make_shared<DORNLoginBackend>(L"test");
    HandlerRecord record_;
};

TEST_F(BookkeepingTest, RegistrationReplacesKeepsOrIgnores)
{
    struct Registration {
        std::wstring key;
        std::optional<std::string> tag;
    };
    struct Case {
        const char* name;
        std::vector<Registration> registrations;
        // The tags of the handlers that ran, in call order; empty when the event should reach
        // nobody.
        std::vector<std::string> reached;
    };
    const Case cases[] = {
        {"a second handler under a used name replaces the first", {{L"a", "first"}, {L"a", "second"}}, {"second"}},
        {"an empty function under a used name leaves the old handler", {{L"a", "first"}, {L"a", std::nullopt}}, {"first"}},
        {"an empty function under a new name adds nothing", {{L"a", "first"}, {L"b", std::nullopt}}, {"first"}},
        {"an empty function alone registers nothing", {{L"a", std::nullopt}}, {}},
    };
    // All three kinds go through the same rules, because each setter ends in the same registration
    // helper with a map of its own.
    for (const Kind& kind : {kStatus, kPassword, kPicture}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            // A new backend for each combination: a name left over from the case before would turn
            // a first registration into a replacement.
            const auto backend = std::make_shared<DORNLoginBackend>(L"test");
            HandlerRecord record;
            for (const Registration& registration : c.registrations) {
                kind.set(*backend, record, registration.key, registration.tag);
            }
            // One event is enough. If "second" had been added beside "first" rather than in its
            // place, two tags would be recorded.
            kind.raise(*backend, "x");
            std::vector<std::string> reached;
            for (const HandlerCall& call : record.Calls()) {
                reached.push_back(call.handler);
            }
            EXPECT_EQ(reached, c.reached);
        }
    }
}

TEST_F(BookkeepingTest, TextsReachHandlersInNameOrderInGbk)
{
    // The picture kind is left out because picture bytes are passed on as they are, without
    // conversion.
    for (const Kind* kind : {&kStatus, &kPassword}) {
        SCOPED_TRACE(kind->name);
        const auto backend = std::make_shared<DORNLoginBackend>(L"test");
        HandlerRecord record;
        // Registered out of order: the names decide.
        kind->set(*backend, record, L"b", "b");
        kind->set(*backend, record, L"a", "a");
        kind->raise(*backend, kDisconnectedUtf8);
        // Both handlers get the converted text: each call converts afresh, so the first cannot use
        // up or alter what the second receives.
        EXPECT_EQ(record.Calls(), (std::vector<HandlerCall>{{"a", 1, kDisconnectedGbk}, {"b", 1, kDisconnectedGbk}}));
    }
}

TEST_F(BookkeepingTest, StatusesAndResultsKeepTheirNumbers)
{
    // The same name "a" serves two kinds at once without a clash, since each kind has its own map.
    backend_->SetLoginMsgEventHandler(L"a", record_.Status("status"));
    backend_->SetChangePwdMsgEventHandler(L"a", record_.Password("password"));
    backend_->OnLoginMsg(16, "\xE5\xAF\x86\xE7\xA0\x81\xE9\x94\x99\xE8\xAF\xAF");
    backend_->OnChangePwdMsg(0, "refused");
    // A negative number and an empty text are passed on as well; the backend filters neither.
    backend_->OnLoginMsg(-3, "");
    EXPECT_EQ(record_.Calls(), (std::vector<HandlerCall>{{"status", 16, "\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3"},
                                                         {"password", 0, "refused"},
                                                         {"status", -3, ""}}));
}

// Nothing is queued for handlers that come later: "early" finds an empty map and is lost, and the
// handler registered afterwards sees just "late".
TEST_F(BookkeepingTest, AnEventWithoutHandlersIsDroppedNotKept)
{
    for (const Kind& kind : {kStatus, kPassword, kPicture}) {
        SCOPED_TRACE(kind.name);
        const auto backend = std::make_shared<DORNLoginBackend>(L"test");
        HandlerRecord record;
        kind.raise(*backend, "early");
        kind.set(*backend, record, L"a", "a");
        kind.raise(*backend, "late");
        // The size is asserted first, because the next line indexes the first call.
        ASSERT_EQ(record.Calls().size(), 1u);
        EXPECT_EQ(record.Calls()[0].bytes, "late");
    }
}

TEST_F(BookkeepingTest, PicturesArriveInAZeroedBufferOfAtMost1024Bytes)
{
    std::string large(1500, '\0');
    // A repeating alphabet rather than one letter, so that a copy starting at the wrong place is
    // noticed. The period of 26 does not divide 1024, so the cut falls inside a run of letters:
    // byte 1023 is 'J'.
    for (std::size_t i = 0; i < large.size(); ++i) {
        large[i] = static_cast<char>('A' + i % 26);
    }
    const std::string small = "0123456789";
    struct Case {
        const char* name;
        // Points into the strings above, which must stay unchanged while the table is used.
        const char* data;
        int length;
        // The length the handler is told, which is the clamped one and not the length the event
        // came with.
        int delivered;
        std::string prefix;
    };
    const Case cases[] = {
        {"1500 bytes are cut to 1024", large.data(), 1500, 1024, large.substr(0, 1024)},
        {"10 bytes are followed by zeros", small.data(), 10, 10, small},
        {"exactly 1024 bytes", large.data(), 1024, 1024, large.substr(0, 1024)},
        {"a failed request: no data, length 0", nullptr, 0, 0, ""},
        {"no data with a length", nullptr, 20, 0, ""},
        {"a negative length", small.data(), -5, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto backend = std::make_shared<DORNLoginBackend>(L"test");
        HandlerRecord record;
        backend->SetPinDataEventHandler(L"a", record.WholePicture("a"));
        // A second handler shows that the cut and the zero filling hold for each call and not just
        // for the first.
        backend->SetPinDataEventHandler(L"b", record.WholePicture("b"));
        backend->OnPinData(c.data, c.length);
        // The expectation covers the whole buffer: the 10-byte case is its digits followed by 1014
        // zeros, and the cases without data are 1024 zeros.
        std::string buffer = c.prefix;
        buffer.resize(DORNLoginBackend::kPinDataSize, '\0');
        EXPECT_EQ(record.Calls(), (std::vector<HandlerCall>{{"a", c.delivered, buffer}, {"b", c.delivered, buffer}}));
    }
}

TEST_F(BookkeepingTest, EveryPictureHandlerGetsABufferOfItsOwn)
{
    const std::string bytes = "picture";
    // A handler that scribbles over its buffer does not change what the next one gets.
    backend_->SetPinDataEventHandler(L"a", [](const char* data, int) {
        // Casting the const away is allowed here because the buffer behind the pointer is a
        // non-const array in OnPinData. Exactly kPinDataSize bytes may be written.
        std::memset(const_cast<char*>(data), 'x', DORNLoginBackend::kPinDataSize);
    });
    backend_->SetPinDataEventHandler(L"b", record_.Picture("b"));
    backend_->OnPinData(bytes.data(), static_cast<int>(bytes.size()));
    // The second handler still sees the 7 bytes of "picture". With one buffer for both it would
    // have received 'x' seven times.
    EXPECT_EQ(record_.Calls(), (std::vector<HandlerCall>{{"b", 7, bytes}}));
}

// Registration needs the exclusive lock, so a fan-out that still held its shared lock while
// calling handlers would block itself here.
TEST_F(BookkeepingTest, AHandlerMayRegisterHandlersFromInsideItsCall)
{
    backend_->SetLoginMsgEventHandler(L"a", [this](int status, std::string) {
        // This runs again on the second status. The name is then already taken, so the handler is
        // replaced and "late" is recorded once, not twice.
        backend_->SetLoginMsgEventHandler(L"late", record_.Status("late"));
        backend_->SetPinDataEventHandler(L"late", record_.Picture("late picture"));
        record_.Add({"a", status, ""});
    });
    // Run under a time limit because the failure to be caught is a deadlock, which would otherwise
    // hang the test program.
    CompletesWithin([this] { backend_->OnLoginMsg(2, "x"); });
    // The handler registered during the fan-out joins from the next one on.
    EXPECT_EQ(record_.Calls(), (std::vector<HandlerCall>{{"a", 2, ""}}));
    backend_->OnLoginMsg(3, "y");
    backend_->OnPinData("p", 1);
    // The second status copies "a" and "late", in that order, so both get it. The picture handler
    // was registered from a status handler and still counts, as its map is separate.
    EXPECT_EQ(record_.Calls(),
              (std::vector<HandlerCall>{{"a", 2, ""}, {"a", 3, ""}, {"late", 3, "y"}, {"late picture", 1, "p"}}));
}

// The closing handler is named "a" so that it runs before "z", whose copy was made before Close
// emptied the maps.
TEST_F(BookkeepingTest, AHandlerMayCloseTheBackendFromInsideItsCall)
{
    record_.RegisterAll(*backend_, "z");
    backend_->SetLoginMsgEventHandler(L"a", [this](int status, std::string) {
        record_.Add({"a", status, ""});
        // Close removes the map entry of the very handler that is running. The copy held by the
        // fan-out keeps the function and what it captured alive until it returns.
        backend_->Close();
    });
    CompletesWithin([this] { backend_->OnLoginMsg(13, "bye"); });
    // The fan-out that was under way finishes; after Close nothing reaches any handler.
    EXPECT_EQ(record_.Calls(), (std::vector<HandlerCall>{{"a", 13, ""}, {"z:status", 13, "bye"}}));
    backend_->OnLoginMsg(1, "later");
    backend_->OnPinData("p", 1);
    backend_->OnChangePwdMsg(1, "");
    // The count stays at the two calls from before; the status, the picture and the password
    // result raised after Close find empty maps.
    EXPECT_EQ(record_.Calls().size(), 2u);
}

TEST_F(BookkeepingTest, FanOutsOnTwoThreadsWhileAThirdRegisters)
{
    // These handlers are never replaced, because the registering thread uses only names that begin
    // with "r". That is what makes their call counts exact.
    record_.RegisterAll(*backend_, "a");
    std::atomic<bool> stop{false};
    std::atomic<int> statuses{0};
    std::atomic<int> pictures{0};
    std::thread registering([&] {
        for (int i = 0; !stop; ++i) {
            // Eight names in rotation, r0 to r7: after the first round each registration replaces
            // a handler, so the maps stay small while both adding and replacing run against the
            // fan-outs.
            const std::wstring key = L"r" + std::to_wstring(i % 8);
            backend_->SetLoginMsgEventHandler(key, [&statuses](int, std::string) { ++statuses; });
            backend_->SetPinDataEventHandler(key, [&pictures](const char*, int) { ++pictures; });
        }
    });
    auto fanOut = [&](const std::function<void()>& raise) {
        // The function is captured by value. The parameter is a reference to a temporary that is
        // gone once the statement starting the thread ends, while the thread goes on calling it.
        return std::thread([raise] {
            for (int i = 0; i < 2000; ++i) {
                raise();
            }
        });
    };
    std::thread first = fanOut([this] { backend_->OnLoginMsg(2, "x"); });
    std::thread second = fanOut([this] { backend_->OnPinData("xyz", 3); });
    // Both fan-outs are joined before stop is set, so registration goes on for as long as they
    // run.
    first.join();
    second.join();
    stop = true;
    registering.join();
    // Exactly one call per event: 2000 statuses and 2000 pictures, with none lost or doubled by
    // the registrations going on beside them.
    EXPECT_EQ(record_.CallsOf("a:status").size(), 2000u);
    EXPECT_EQ(record_.CallsOf("a:picture").size(), 2000u);
    // How many of the rotating handlers a fan-out meets depends on scheduling, so only a lower
    // bound can be checked.
    EXPECT_GT(statuses + pictures, 0);
}

TEST(Utf8ToAnsi, ConvertsToGbkAndMarksWhatItCannot)
{
    struct Case {
        const char* name;
        const char* utf8;
        std::string ansi;
    };
    // The literals are split before "b" because a hex escape takes every hex digit that follows,
    // and b is one. C3 A4 is one valid character outside GBK and gives one '?', while FF and FE
    // are each invalid and give one '?' apiece.
    const Case cases[] = {
        {"status text", kDisconnectedUtf8.c_str(), kDisconnectedGbk},
        {"ascii", "u1 ok", "u1 ok"},
        {"a character outside gbk", "a\xC3\xA4" "b", "a?b"},
        {"bytes that are no utf-8", "a\xFF\xFE" "b", "a??b"},
        {"null", nullptr, ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi);
    }
}

TEST_F(BookkeepingTest, ATextEndsAtItsFirstZeroByte)
{
    backend_->SetLoginMsgEventHandler(L"a", record_.Status("a"));
    // The length of 5 is needed to get the zero byte and "cd" into the string; built from the
    // literal alone, it would already end at "ab".
    backend_->OnLoginMsg(14, std::string("ab\0cd", 5));
    EXPECT_EQ(record_.Calls(), (std::vector<HandlerCall>{{"a", 14, "ab"}}));
}

TEST(DornLoginBackendFactory, MakesABackendForExactlyItsUri)
{
    struct Case {
        const wchar_t* uri;
        bool made;
    };
    // Near misses around the one accepted text: another case, a blank on either side, a shortened
    // text, an empty one and another backend's uri. Comparing without case, trimming or matching a
    // prefix would fail at least one of them.
    const Case cases[] = {
        {L"backend.login.dorn", true},  {L"Backend.login.dorn", false}, {L"backend.login.dorn ", false},
        {L" backend.login.dorn", false}, {L"backend.login", false},      {L"", false},
        {L"backend.market.dorn", false},
    };
    DornLoginBackendFactory factory;
    for (const Case& c : cases) {
        // Narrows each character on its own, which works because these uris are plain ASCII.
        SCOPED_TRACE(std::string(c.uri, c.uri + std::wcslen(c.uri)));
        const std::shared_ptr<dataservice::LoginBackend> backend = factory.CreateLoginBackend(c.uri, L"");
        EXPECT_EQ(backend != nullptr, c.made);
        if (backend) {
            // The factory returns the interface type, so a cast is needed to see which class was
            // made.
            EXPECT_NE(std::dynamic_pointer_cast<DORNLoginBackend>(backend), nullptr);
        }
    }
    // The factory overrides only the login method, so the other kinds come from its base class and
    // give null, even for the uri that it accepts for logins.
    EXPECT_EQ(factory.CreateMarketBackend(L"backend.login.dorn", L""), nullptr);
    EXPECT_EQ(factory.CreateUpdateBackend(L"backend.login.dorn", L""), nullptr);
    EXPECT_EQ(factory.CreateMarketBackend(L"backend.market.dorn", L""), nullptr);
    EXPECT_EQ(factory.CreateUpdateBackend(L"backend.update.qx", L""), nullptr);
    // Both backends are alive during the comparison, so different addresses really mean two
    // objects and not reused memory.
    EXPECT_NE(factory.CreateLoginBackend(L"backend.login.dorn", L""), factory.CreateLoginBackend(L"backend.login.dorn", L""))
        << "a new backend on every call";
}

TEST(DornLoginBackendFactory, CopiesServeAlike)
{
    const DornLoginBackendFactory original;
    // One copy is constructed and the other assigned, so both defaulted operations are exercised,
    // each from a const original.
    DornLoginBackendFactory copy(original);
    DornLoginBackendFactory assigned;
    assigned = original;
    EXPECT_NE(copy.CreateLoginBackend(L"backend.login.dorn", L""), nullptr);
    EXPECT_NE(assigned.CreateLoginBackend(L"backend.login.dorn", L""), nullptr);
}

TEST(DORNLoginBackend, ItsUriDoesNotDependOnItsName)
{
    DornLoginBackendFactory factory;
    // An empty name, one equal to the uri, one with a blank and one outside ASCII: the name is
    // accepted as it is and does not show in the uri.
    for (const wchar_t* name : {L"", L"backend.login.dorn", L"some page", L"\u767B\u5F55"}) {
        EXPECT_EQ(factory.CreateLoginBackend(L"backend.login.dorn", name)->GetUri(), L"backend.login.dorn");
    }
}

TEST(GetDORNLoginBackend, GivesOneObjectOfItsOwn)
{
    const std::shared_ptr<DORNLoginBackend> first = GetDORNLoginBackend();
    ASSERT_NE(first, nullptr);
    // The second call has to give the same object, since the function keeps one in a local static.
    EXPECT_EQ(GetDORNLoginBackend(), first);
    EXPECT_EQ(first->GetUri(), L"backend.login.dorn");
    DornLoginBackendFactory factory;
    // The factory does not hand out the process-wide object, even when asked for the same uri.
    EXPECT_NE(factory.CreateLoginBackend(L"backend.login.dorn", L""), first);
}

TEST(DataServiceLoginBackend, TheRegisteredFactoryServesTheDataServiceOnce)
{
    const std::shared_ptr<dataservice::DataService> service = dataservice::GetDataService();
    // Expects that no factory is registered yet, so a test that ran earlier in the same program
    // must not leave one behind.
    EXPECT_EQ(service->GetLoginBackend(L"backend.login.dorn", L""), nullptr) << "no factory yet";
    service->RegisterBackendFactory(std::make_shared<DornLoginBackendFactory>());
    const std::shared_ptr<dataservice::LoginBackend> backend = service->GetLoginBackend(L"backend.login.dorn", L"");
    ASSERT_NE(std::dynamic_pointer_cast<DORNLoginBackend>(backend), nullptr);
    EXPECT_NE(backend, GetDORNLoginBackend());
    EXPECT_EQ(service->GetLoginBackend(L"backend.login.dorn", L""), backend);
    // Once a login backend exists the service keeps returning it, even for a uri that the factory
    // would refuse, so the first successful request decides.
    EXPECT_EQ(service->GetLoginBackend(L"other", L"x"), backend);
    EXPECT_EQ(service->GetMarketBackend(L"backend.login.dorn", L""), nullptr);
    // Shuts the data service library down at the end, so that the factory registered here does not
    // stay for later tests.
    dataservice::ShutdownLibrary();
}

TEST(DORNLoginBackend, ReportsReachTheBackendThroughTheFacadeWhileItLives)
{
    HandlerRecord record;
    auto backend = std::make_shared<DORNLoginBackend>(L"test");
    // Called directly rather than through Init, which would also start the SDK in the current
    // directory and wait for it to settle.
    backend->RegisterLoginMsgCallback();
    backend->RegisterPinDataCallback();
    backend->RegisterChangePwdMsgCallback();
    backend->SetLoginMsgEventHandler(L"a", record.Status("a"));
    // An empty folder: the SDK reports 14 and sets nothing up.
    ::init(std::string());
    const std::string emptyFolderGbk = "\xC5\xE4\xD6\xC3\xCE\xC4\xBC\xFE\xC2\xB7\xBE\xB6\xB2\xBB\xC4\xDC\xCE\xAA\xBF\xD5\xA3\xA1";
    // This goes the whole way: the SDK's callback, the weak reference, the fan-out and the
    // conversion to GBK. The record is read straight after init, so the report has to arrive
    // before init returns.
    EXPECT_EQ(record.Calls(), (std::vector<HandlerCall>{{"a", 14, emptyFolderGbk}}));

    // Released, it hears nothing more; the callbacks the SDK keeps reach nothing.
    backend.reset();
    ::init(std::string());
    // The count is unchanged although init ran again: the callbacks hold only a weak reference,
    // and locking it now gives null.
    EXPECT_EQ(record.Calls().size(), 1u);
}

TEST(DORNLoginBackend, AFolderEndsAtItsFirstZeroCharacter)
{
    // Declared before the backend, so the record outlives the handler that writes to it.
    HandlerRecord record;
    const auto backend = std::make_shared<DORNLoginBackend>(L"test");
    backend->RegisterLoginMsgCallback();
    backend->SetLoginMsgEventHandler(L"a", record.Status("a"));
    ::init(std::string("\0/tmp", 5));
    // The five bytes begin with a zero, so the folder counts as empty and "/tmp" is never looked
    // at. Status 14 is the one that the empty folder gives.
    ASSERT_EQ(record.Calls().size(), 1u) << "read as the empty folder";
    EXPECT_EQ(record.Calls()[0].number, 14);
}

}  // namespace
