/*
 * Checks how the data service keeps event handlers by group name and calls them on a broadcast.
 * The single-threaded tests record calls in local variables and compare them with the expected
 * order, also when a handler removes groups, closes the service or throws. The last two tests use
 * promises to hold handlers at known points on other threads, so that a change to the groups meets
 * a broadcast that is still running. Handlers capture test locals by reference, so no broadcast
 * may reach them after the test body ends.
 */
#include "DataServiceTestSupport.h"

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

namespace norvane::tessel::dataservice::test {

namespace {

using namespace std::chrono_literals;

using HandlerGroupsTest = DataServiceTest;

// Three registrations under one name leave one handler, the second. The single expected entry
// shows both that the first was replaced and that the null one neither cleared nor replaced
// anything.
TEST_F(HandlerGroupsTest, ASecondHandlerOfAGroupReplacesTheFirstAndAnEmptyOneChangesNothing)
{
    std::vector<std::wstring> calls;
    service_->SetBroadcastEventHandler(L"g", [&](const std::wstring&, const std::wstring&) { calls.push_back(L"first"); });
    service_->SetBroadcastEventHandler(L"g", [&](const std::wstring& name, const std::wstring& message) {
        calls.push_back(name + L" " + message);
    });
    service_->SetBroadcastEventHandler(L"g", nullptr);
    service_->BroadcastMessage(L"/quotation-board/seetting-change", L"{}");
    EXPECT_EQ(calls, std::vector<std::wstring>{L"/quotation-board/seetting-change {}"});
}

TEST_F(HandlerGroupsTest, BroadcastsInCodeUnitOrderOfGroupNames)
{
    std::vector<std::wstring> order;
    // One wchar_t holds U+10000 here, so comparing wide strings directly would put it after
    // U+FFFF. In UTF-16 it is the pair D800 DC00, and D800 is below FFFF, hence its place before
    // the last group in the expected order.
    const std::wstring supplementary(1, wchar_t(0x10000));
    for (const std::wstring& group : {std::wstring(L"b"), std::wstring(L"A"), std::wstring(L"\uFFFF"), supplementary, std::wstring(L"")}) {
        // The group is captured by copy because the loop variable is gone by the time of the
        // broadcast, while order outlives the handler.
        service_->SetBroadcastEventHandler(group, [&order, group](const std::wstring&, const std::wstring&) { order.push_back(group); });
    }
    service_->BroadcastMessage(L"/BottomMenu/trade-date-change", L"");
    EXPECT_EQ(order, (std::vector<std::wstring>{L"", L"A", L"b", supplementary, L"\uFFFF"}));
}

TEST_F(HandlerGroupsTest, AHandlerMayRemoveItsOwnGroupAndOthersWhileBroadcasting)
{
    std::vector<std::wstring> calls;
    service_->SetBroadcastEventHandler(L"a", [&](const std::wstring&, const std::wstring&) {
        calls.push_back(L"a");
        // The handler goes on using its captures after removing its own group, so the service has
        // to keep a running handler alive. The removal also must not wait for the broadcast it is
        // called from, which would never end.
        service_->RemoveGroup(L"a");
        service_->RemoveGroup(L"c");
        service_->SetBroadcastEventHandler(L"d", [&](const std::wstring&, const std::wstring&) { calls.push_back(L"d"); });
        service_->BroadcastMessage(L"/nested", L"");
    });
    // The event name is added to the entry to tell the nested call from the outer one.
    service_->SetBroadcastEventHandler(L"b", [&](const std::wstring& name, const std::wstring&) { calls.push_back(L"b" + name); });
    service_->SetBroadcastEventHandler(L"c", [&](const std::wstring&, const std::wstring&) { calls.push_back(L"c"); });
    service_->BroadcastMessage(L"/outer", L"");
    // The nested broadcast reaches b and d; the outer one goes on with b, skips the removed c and
    // does not know d.
    EXPECT_EQ(calls, (std::vector<std::wstring>{L"a", L"b/nested", L"d", L"b/outer"}));
    calls.clear();
    service_->BroadcastMessage(L"/again", L"");
    EXPECT_EQ(calls, (std::vector<std::wstring>{L"b/again", L"d"}));
}

TEST_F(HandlerGroupsTest, AHandlerMayCloseTheService)
{
    int calls = 0;
    service_->SetBroadcastEventHandler(L"a", [&](const std::wstring&, const std::wstring&) {
        ++calls;
        // Closing inside the first handler keeps the same broadcast from reaching b, so the count
        // stays at 1, and the second broadcast finds no group left.
        service_->Close();
    });
    service_->SetBroadcastEventHandler(L"b", [&](const std::wstring&, const std::wstring&) { ++calls; });
    service_->BroadcastMessage(L"/x", L"");
    EXPECT_EQ(calls, 1);
    service_->BroadcastMessage(L"/x", L"");
    EXPECT_EQ(calls, 1);
}

TEST_F(HandlerGroupsTest, AThrowingHandlerEndsTheBroadcast)
{
    std::vector<std::wstring> calls;
    service_->SetBroadcastEventHandler(L"a", [&](const std::wstring&, const std::wstring&) {
        calls.push_back(L"a");
        throw std::runtime_error("handler failed");
    });
    service_->SetBroadcastEventHandler(L"b", [&](const std::wstring&, const std::wstring&) { calls.push_back(L"b"); });
    // The exception comes out of BroadcastMessage to its caller, and b, next in order, is not
    // reached.
    EXPECT_THROW(service_->BroadcastMessage(L"/x", L""), std::runtime_error);
    EXPECT_EQ(calls, std::vector<std::wstring>{L"a"});
    // Nothing stays locked or counted as running.
    service_->RemoveGroup(L"a");
    service_->BroadcastMessage(L"/x", L"");
    EXPECT_EQ(calls, (std::vector<std::wstring>{L"a", L"b"}));
}

TEST_F(HandlerGroupsTest, RemoveGroupDropsEveryKindAndCloseEmptiesAll)
{
    int calls = 0;
    const auto broadcast = [&](const std::wstring&, const std::wstring&) { ++calls; };
    service_->SetBroadcastEventHandler(L"g", broadcast);
    service_->SetBroadcastEventHandler(L"h", broadcast);
    // These put two more kinds of handler into g; the counts below follow broadcasts only.
    service_->SetQXSnapShotEventHandler(L"g", [](TickType, std::shared_ptr<QXSnapShot>&) {});
    service_->SetQXIndexEventHandler(L"g", [](TickType, std::shared_ptr<QXIndexSnapShot>&) {});
    service_->RemoveGroup(L"g");
    service_->RemoveGroup(L"never registered");
    service_->BroadcastMessage(L"/x", L"");
    // Only h answers, since g is gone and removing an unknown group has no effect.
    EXPECT_EQ(calls, 1);
    service_->Close();
    service_->BroadcastMessage(L"/x", L"");
    EXPECT_EQ(calls, 1);
    // Registration works again after Close, which raises the count from 1 to 2.
    service_->SetBroadcastEventHandler(L"h", broadcast);
    service_->BroadcastMessage(L"/x", L"");
    EXPECT_EQ(calls, 2);
}

TEST_F(HandlerGroupsTest, ANewConnectHandlerHearsEveryServerType)
{
    std::vector<std::pair<ServerType, bool>> calls;
    service_->SetConnectEventHandler(L"g", [&](ServerType type, bool connected) { calls.emplace_back(type, connected); });
    // Nothing is connected yet, so the handler is told false for each type during registration
    // itself. The null handler that follows triggers no such report, and the size stays 3.
    EXPECT_EQ(calls, (std::vector<std::pair<ServerType, bool>>{
                         {ServerType::Request, false}, {ServerType::Push, false}, {ServerType::Spare, false}}));
    service_->SetConnectEventHandler(L"g", nullptr);
    EXPECT_EQ(calls.size(), 3u);

    // A handler that removes its group on the first call hears no more.
    int removing = 0;
    service_->SetConnectEventHandler(L"r", [&](ServerType, bool) {
        ++removing;
        service_->RemoveGroup(L"r");
    });
    EXPECT_EQ(removing, 1);
}

TEST_F(HandlerGroupsTest, AChangeWaitsForBroadcastsRunningOnOtherThreads)
{
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> oldCalls{0};
    service_->SetBroadcastEventHandler(L"g", [&](const std::wstring&, const std::wstring&) {
        // Only the first call blocks. A later one must pass straight through, because entered can
        // be set just once and the /fast broadcast below runs while the first call is still held.
        if (++oldCalls == 1) {
            entered.set_value();
            released.wait();
        }
    });
    std::thread broadcaster([&] { service_->BroadcastMessage(L"/slow", L""); });
    // From here on the handler is known to be running, so the removal starts in the middle of a
    // broadcast.
    entered.get_future().wait();

    std::atomic<bool> removed{false};
    std::thread remover([&] {
        service_->RemoveGroup(L"g");
        removed = true;
    });
    // Gives the remover time to reach its wait. The flag must still be false, as the handler
    // returns only after release is set.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(removed);
    // A waiting change blocks no other broadcast.
    service_->BroadcastMessage(L"/fast", L"");
    release.set_value();
    remover.join();
    broadcaster.join();
    EXPECT_TRUE(removed);
}

TEST_F(HandlerGroupsTest, HandlersOnTwoThreadsMayChangeGroupsAtTheSameTime)
{
    std::promise<void> firstIn;
    std::promise<void> secondIn;
    std::shared_future<void> first = firstIn.get_future().share();
    std::shared_future<void> second = secondIn.get_future().share();
    std::atomic<int> calls{0};
    service_->SetBroadcastEventHandler(L"a", [&](const std::wstring& name, const std::wstring&) {
        ++calls;
        if (name == L"/one") {
            // Each handler signals that it is inside and waits for the other, so both broadcasts
            // are running when the groups are changed. If each change waited for the other
            // thread's broadcast, neither thread would finish.
            firstIn.set_value();
            second.wait();
            service_->RemoveGroup(L"b");
        } else if (name == L"/two") {
            secondIn.set_value();
            first.wait();
            service_->SetBroadcastEventHandler(L"c", [&](const std::wstring&, const std::wstring&) { ++calls; });
        }
    });
    std::thread one([&] { service_->BroadcastMessage(L"/one", L""); });
    std::thread two([&] { service_->BroadcastMessage(L"/two", L""); });
    one.join();
    two.join();
    // Counting starts afresh with a, the c added by the second thread and the b registered next.
    // The name /three matches neither branch of a, so the three handlers give 3.
    calls = 0;
    service_->SetBroadcastEventHandler(L"b", [&](const std::wstring&, const std::wstring&) { ++calls; });
    service_->BroadcastMessage(L"/three", L"");
    EXPECT_EQ(calls, 3);
}

}  // namespace

}  // namespace norvane::tessel::dataservice::test
