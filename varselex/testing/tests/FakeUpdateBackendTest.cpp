/*
 * Drives FakeUpdateBackend directly to pin down what it logs, what it answers and on which thread
 * it runs handlers. The first test makes calls one by one and compares the log's texts with those
 * an observer gathered on the way. The second holds the handlers on a shared future while scripted
 * and posted events queue up, then releases them and flushes before reading the results. The
 * handlers fill plain vectors without a lock, so the test reads those while the handlers are held
 * or after Flush.
 */
#include "tesselcore/runtime/Utility.h"
#include "varselex/testing/FakeUpdateBackend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

namespace norvane::tessel::test {
namespace {

using dataservice::UpdateRequest;
using dataservice::UpdateResponse;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(FakeUpdateBackendTest, RecordsTheCallsWithTheirArgumentsAndAnswersWhatTheTestSet)
{
    FakeUpdateBackend update;
    std::vector<std::string> observed;
    update.SetCallObserver([&](const Call& call) { observed.push_back(call.Text()); });
    EXPECT_FALSE(update.IsStarted());
    update.Start();
    // The observer has already run when Start returns, so this check needs no Flush.
    EXPECT_THAT(observed, ElementsAre("Start()")) << "seen during the call";
    EXPECT_TRUE(update.IsStarted());
    EXPECT_EQ(update.GetUpdateFileSize(), 0);
    EXPECT_EQ(update.GetUpdateVersionInfo(), "");
    update.SetFileSize(5242880);
    update.SetVersionInfo("修复若干问题");
    const auto request = std::make_shared<UpdateRequest>(
        UpdateRequest{"u-7", "VarselEX", "1.0.0", "127.0.0.1", "8080", "/update/", "package.zip"});
    EXPECT_TRUE(update.SetUpdateRequest(request));
    EXPECT_EQ(update.Request(), request);
    // A default request is not a null one: it is logged as seven empty fields, hence the six
    // commas in the expected text, while nullptr is logged as "null".
    const auto empty = std::make_shared<UpdateRequest>();
    // Refusing changes the answer but not what is kept: Request() still returns this empty request
    // at the end, and the null that follows is turned down even with acceptance back on.
    update.SetRequestAccepted(false);
    EXPECT_FALSE(update.SetUpdateRequest(empty));
    update.SetRequestAccepted(true);
    EXPECT_FALSE(update.SetUpdateRequest(nullptr));
    update.CheckVersion();
    EXPECT_EQ(update.GetUpdateFileSize(), 5242880);
    EXPECT_EQ(update.GetUpdateVersionInfo(), "修复若干问题");
    update.StartDownload();
    update.CancelDownload();
    update.SetUpdateEventHandler(L"表单", nullptr);
    update.Stop();
    EXPECT_FALSE(update.IsStarted());
    // Only backend calls are logged. The test's own controls and queries, such as SetFileSize,
    // IsStarted and Request, leave no entry.
    EXPECT_THAT(update.Log().Texts(),
                ElementsAre("Start()", "GetUpdateFileSize()", "GetUpdateVersionInfo()",
                            "SetUpdateRequest(u-7, VarselEX, 1.0.0, 127.0.0.1, 8080, /update/, package.zip)",
                            "SetUpdateRequest(, , , , , , )", "SetUpdateRequest(null)", "CheckVersion()",
                            "GetUpdateFileSize()", "GetUpdateVersionInfo()", "StartDownload()", "CancelDownload()",
                            "SetUpdateEventHandler(表单)", "Stop()"));
    EXPECT_EQ(update.Request(), empty) << "an empty pointer is not kept";
    EXPECT_EQ(observed, update.Log().Texts());
    // Without an observer the log still grows: 13 texts were observed, and the extra
    // CancelDownload makes 14 in the log.
    update.SetCallObserver(nullptr);
    update.CancelDownload();
    EXPECT_EQ(observed.size() + 1, update.Log().Texts().size());
}

// Posting does not wait for the handlers: a handler that blocks holds up only the fake's thread.
TEST(FakeUpdateBackendTest, ScriptedAndPostedEventsReachEveryHandlerInNameOrderOnTheFakesThread)
{
    FakeUpdateBackend update;
    std::vector<std::string> heard;
    std::vector<std::thread::id> threads;
    std::promise<void> release;
    // A shared future lets both handlers wait on the same release, and once it is set each later
    // wait returns at once.
    std::shared_future<void> released = release.get_future().share();
    // Registered as b then a, so the a-before-b order expected below cannot come from the order of
    // registration.
    for (const wchar_t* name : {L"form-b", L"form-a"}) {
        const std::string who = Utility::ConvertString(name);
        update.SetUpdateEventHandler(name, [&, who, released](std::shared_ptr<UpdateResponse>& event) {
            released.wait();
            // PostEmpty delivers a null pointer, so the event is tested before use. Empty fields
            // keep their separators: code 4 with no status, no version and size 100 reads "form-a
            // 4   100", with three spaces.
            heard.push_back(event == nullptr ? who + " null"
                                             : who + " " + std::to_string(event->code) + " " +
                                                   Utility::ConvertString(event->status + L" " + event->new_version) +
                                                   " " + std::to_string(event->downloaded_size));
            threads.push_back(std::this_thread::get_id());
        });
    }
    update.ScriptCheckVersion({MakeUpdateEvent(0, L"0001", L"2.0")});
    update.ScriptDownload({MakeUpdateEvent(4, L"", L"", 100), MakeUpdateEvent(99)});
    update.CheckVersion();
    update.StartDownload();
    update.Post(MakeUpdateEvent(2, L"", L"2.0"));
    update.PostEmpty();
    EXPECT_THAT(heard, IsEmpty());
    // The release must come before Flush, because handlers still waiting on the future could not
    // finish their events.
    release.set_value();
    update.Flush();
    EXPECT_THAT(heard, ElementsAre("form-a 0 0001 2.0 0", "form-b 0 0001 2.0 0", "form-a 4   100", "form-b 4   100",
                                   "form-a 99   0", "form-b 99   0", "form-a 2  2.0 0", "form-b 2  2.0 0", "form-a null",
                                   "form-b null"));
    for (const std::thread::id thread : threads) {
        EXPECT_EQ(thread, update.HandlerThreadId());
    }
    EXPECT_NE(update.HandlerThreadId(), std::this_thread::get_id());

    // A handler of the same name replaces the earlier one, an empty one is ignored, and Stop drops all.
    heard.clear();
    // Unlike the first handler, this one does not check for null, so the test posts it real events
    // only.
    update.SetUpdateEventHandler(L"form-b", [&](std::shared_ptr<UpdateResponse>& event) {
        heard.push_back("new form-b " + std::to_string(event->code));
    });
    update.SetUpdateEventHandler(L"form-a", nullptr);
    update.Post(MakeUpdateEvent(3));
    update.Flush();
    EXPECT_THAT(heard, ElementsAre("form-a 3   0", "new form-b 3"));
    update.Stop();
    heard.clear();
    update.CheckVersion();
    update.Flush();
    EXPECT_THAT(heard, IsEmpty());
}

}  // namespace
}  // namespace norvane::tessel::test
