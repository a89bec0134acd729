#include "tesselcore/runtime/WindowThreadContext.h"

#include "tesselcore/testsupport/WindowTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Context = WindowThreadContext<JournalCustomElement>;

// A board element connected to a loaded page; its handlers are wrapped on the window thread, as a page
// object wraps the handlers it registers.
class WindowThreadContextTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        harness.SetPage(L"/page.html", [](Page&) {});
        harness.LoadAndWait(L"/page.html");
        harness.OnWindow([this] {
            board.Reset(new JournalCustomElement(L"x-board", harness.journal));
            harness.CurrentPage().body->AppendChild(board);
            board->SetConnected(true);
        });
    }

    void TearDown() override
    {
        if (!closed) {
            harness.OnWindow([this] { board.Reset(); });
            harness.Close();
        }
        WindowTest::TearDown();
    }

    template <typename Signature>
    std::function<Signature> Wrap(std::function<Signature> callback)
    {
        std::function<Signature> wrapped;
        harness.OnWindow([&] { wrapped = Context::Wrap(board.Get(), std::move(callback)); });
        return wrapped;
    }

    // Queued on the window thread: takes the board out of its page and releases it there.
    void QueueRemoval()
    {
        harness.window().PostTask(L"remove", [this] {
            harness.CurrentPage().body->RemoveChild(board);
            board.Reset();
        }, true);
    }

    WindowHarness harness;
    bool closed = false;
    // Window thread only.
    ObjectLocalPtr<JournalCustomElement> board;
    std::vector<std::string> seen;
    std::vector<std::thread::id> threads;
};

TEST_F(WindowThreadContextTest, CallsFromOneThreadRunOnTheWindowThreadInTheirOrder)
{
    std::thread::id windowThread;
    harness.OnWindow([&] { windowThread = std::this_thread::get_id(); });
    auto record = std::make_shared<int>(7);
    auto handler = Wrap<void(const std::wstring&, std::shared_ptr<int>&)>(
        [this](const std::wstring& name, std::shared_ptr<int>& value) {
            seen.push_back(std::string(name.begin(), name.end()) + "=" + std::to_string(*value));
            threads.push_back(std::this_thread::get_id());
        });
    // The window thread waits until both calls are posted, so the first cannot run before the record changes.
    Gate gate;
    harness.Block(gate);
    std::thread caller([&] {
        std::wstring name = L"first";
        handler(name, record);
        name = L"second";
        *record = 8;
        handler(name, record);
    });
    caller.join();
    gate.Open();
    harness.Flush();
    // The record is shared, not copied; the text is copied at the call.
    EXPECT_THAT(seen, ElementsAre("first=8", "second=8"));
    EXPECT_THAT(threads, ElementsAre(windowThread, windowThread));
    // The posted calls are gone and released their reference.
    EXPECT_EQ(record.use_count(), 1);
}

TEST_F(WindowThreadContextTest, TheTaskRunsUnderTheOwnersUuidAndAFrameFollowsIt)
{
    std::wstring uuid;
    harness.OnWindow([&] { uuid = board->GetUuid(); });
    auto handler = Wrap<void(int, std::string)>([this](int code, std::string text) {
        seen.push_back(std::to_string(code) + " " + text);
    });
    harness.Flush();
    harness.journal->Take();
    // A task of the harness alone draws nothing.
    harness.Flush();
    EXPECT_THAT(Starting(harness.journal->Take(), {"Draw"}), IsEmpty());
    Gate gate;
    harness.Block(gate);
    handler(3, "late");
    // Clearing the owner's tasks drops what was queued under its uuid.
    harness.window().ClearTasks(uuid);
    handler(4, "kept");
    gate.Open();
    harness.Flush();
    EXPECT_THAT(seen, ElementsAre("4 kept"));
    EXPECT_THAT(Starting(harness.journal->Take(), {"Draw"}), ::testing::Not(IsEmpty()));
}

TEST_F(WindowThreadContextTest, CallsMadeOrQueuedAfterTheOwnerWasRemovedAreDropped)
{
    auto record = std::make_shared<int>(1);
    auto handler = Wrap<void(std::shared_ptr<int>&)>([this](std::shared_ptr<int>&) { seen.push_back("called"); });
    Gate gate;
    harness.Block(gate);
    QueueRemoval();
    handler(record);
    handler(record);
    gate.Open();
    harness.Flush();
    EXPECT_THAT(seen, IsEmpty());
    handler(record);
    harness.Flush();
    EXPECT_THAT(seen, IsEmpty());
    EXPECT_EQ(record.use_count(), 1);
}

TEST_F(WindowThreadContextTest, AfterTheWindowClosedACallIsDroppedBeforeAnythingIsQueued)
{
    auto record = std::make_shared<int>(1);
    auto handler = Wrap<void(std::shared_ptr<int>&)>([this](std::shared_ptr<int>&) { seen.push_back("called"); });
    harness.OnWindow([this] { board.Reset(); });
    harness.Close();
    closed = true;
    handler(record);
    // Nothing holds the record: no call was kept anywhere.
    EXPECT_EQ(record.use_count(), 1);
    EXPECT_THAT(seen, IsEmpty());
}

TEST_F(WindowThreadContextTest, ABytePointerCallReadsItsOwnCopyOfAtMostTheLimit)
{
    auto handler = Wrap<void(const char*, int)>([this](const char* data, int count) {
        seen.push_back(std::to_string(count) + ":" + std::string(data, static_cast<std::size_t>(count)));
    });
    Gate gate;
    harness.Block(gate);
    {
        auto* buffer = new char[6];
        std::memcpy(buffer, "PICTUR", 6);
        handler(buffer, 6);
        std::memset(buffer, 'x', 6);
        delete[] buffer;
    }
    const std::string large(Context::kMaxCopiedBytes + 476, 'p');
    handler(large.data(), static_cast<int>(large.size()));
    gate.Open();
    harness.Flush();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "6:PICTUR");
    EXPECT_EQ(seen[1], "1024:" + std::string(Context::kMaxCopiedBytes, 'p'));
}

TEST_F(WindowThreadContextTest, AFailedPictureArrivesAsAnEmptyCopy)
{
    std::vector<bool> nullData;
    auto handler = Wrap<void(const char*, int)>([&](const char* data, int count) {
        nullData.push_back(data == nullptr);
        seen.push_back(std::to_string(count));
    });
    handler(nullptr, 0);
    handler(nullptr, 12);
    harness.Flush();
    EXPECT_THAT(seen, ElementsAre("0", "0"));
    EXPECT_THAT(nullData, ElementsAre(false, false));
}

}  // namespace
}  // namespace norvane::tessel::test
