/*
 * Tests how a window loads, replaces and closes its page, and how calls pass between the page's
 * scripts, the window and its host. A test registers page builders with the harness and script
 * bodies with the factory, drives the window from the test thread, waits with LoadAndWait, Flush
 * or OnWindow, and then compares journal lines. The window, the scripts and the factory write to
 * one shared journal, so the order of its lines is the order of events across them. Take empties
 * the journal, so tests call it after a preparing load to keep that load's lines out of the later
 * comparison.
 */
#include "tesselcore/testsupport/WindowTestSupport.h"

#include "tesselcore/dom/HtmlScriptElement.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/testsupport/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

// A displayed custom element of the body, connected as the style pass would connect it.
void AddBoard(Page& page, const std::shared_ptr<Journal>& journal)
{
    ObjectLocalPtr<JournalCustomElement> board(new JournalCustomElement(L"x-board", journal));
    page.body->AppendChild(board);
    // Set by hand because the tests expect "x-board disconnected" when the page goes, and an
    // element has to be connected before it can report that.
    board->SetConnected(true);
}

// A window whose factory "factory" makes the scripts of the given srcs.
class PageTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The harness is a member, so it is already built here and its journal can be shared. That
        // puts the "asked" lines in sequence with the load and draw lines.
        factory = std::make_shared<TestScriptFactory>("factory", harness.journal);
        ResourceLoader::GetInstance()->RegisterObjectFactory(factory);
    }

    // An entry with a null function makes a plain script that has no hooks of its own. A src
    // without an entry makes no script at all, which is what the test with "unknown" relies on.
    void Knows(std::initializer_list<const wchar_t*> srcs)
    {
        for (const wchar_t* src : srcs) {
            factory->scripts[src] = nullptr;
        }
    }

    // Declared before the factory, so it is constructed first and destroyed after the fixture's
    // handle to the factory.
    WindowHarness harness;
    std::shared_ptr<TestScriptFactory> factory;
};

TEST_F(PageTest, OnlyHeadScriptsOfTypeExactlyApplicationExeBecomeScriptsThatLoadAfterTheFirstFrame)
{
    // All six srcs are known, so a script that is missing from the journal was filtered out by the
    // page and not refused by the factory.
    Knows({L"a", L"b", L"c", L"d", L"e", L"f"});
    harness.SetPage(L"/page.html", [](Page& page) {
        AddScriptElement(page, L"application/exe", L"a");
        AddScriptElement(page, L"Application/exe", L"b");
        AddScriptElement(page, L"text/javascript", L"c");
        AddScriptElement(page, L"", L"d");
        // This one has the exact type and a known src. Its place in the body is the one thing that
        // keeps it from becoming a script.
        ObjectLocalPtr<dom::HtmlScriptElement> inBody(new dom::HtmlScriptElement);
        inBody->SetAttribute(L"type", L"application/exe");
        inBody->SetAttribute(L"src", L"e");
        page.body->AppendChild(inBody);
        AddScriptElement(page, L"application/exe", L"f");
    });
    harness.LoadAndWait(L"/page.html");
    // Both scripts are made before the deferred first frame, Draw(true), and their load hooks run
    // after it, in document order.
    EXPECT_THAT(harness.journal->Take(), ElementsAre("factory asked a", "factory asked f", "Draw(true)", "a load",
                                                     "f load", "Draw(false)", "Draw(false)"));

    // A call goes to each script of the page, again in document order, so one CallScript gives two
    // lines.
    harness.window().CallScript(L"Refresh", L"1", nullptr);
    harness.Flush();
    EXPECT_THAT(WithoutFrames(harness.journal->Take()), ElementsAre("a call Refresh(1)", "f call Refresh(1)"));
}

TEST_F(PageTest, TheFirstFactoryInOrderThatMakesTheScriptWinsAndNoLaterOneIsAsked)
{
    // The factory set is ordered by pointer: which of the two comes first is known only here.
    auto other = std::make_shared<TestScriptFactory>("other", harness.journal);
    ResourceLoader::GetInstance()->RegisterObjectFactory(other);
    // The function runs while the script is being made, so its line falls between "asked s" and "s
    // load" and shows which factory made it.
    factory->scripts[L"s"] = [journal = harness.journal](TestScript&) { journal->Write("made by factory"); };
    harness.SetPage(L"/page.html", [](Page& page) { AddScriptElement(page, L"application/exe", L"s"); });
    harness.LoadAndWait(L"/page.html");

    const Lines lines = WithoutFrames(harness.journal->Take());
    // The factory "other" has no entry for "s". Asked first, it makes nothing and the search goes
    // on to the next; when "factory" comes first, "other" is not asked at all.
    if (other.get() < factory.get()) {
        EXPECT_THAT(lines, ElementsAre("other asked s", "factory asked s", "made by factory", "s load"));
    } else {
        EXPECT_THAT(lines, ElementsAre("factory asked s", "made by factory", "s load"));
    }
}

TEST_F(PageTest, AFactoryThatMakesNothingLeavesThePageWithoutScriptsAndWithoutError)
{
    // Created before the load so that anything logged during it would be caught.
    LogCapture log;
    harness.SetPage(L"/page.html", [](Page& page) { AddScriptElement(page, L"application/exe", L"unknown"); });
    harness.LoadAndWait(L"/page.html");
    EXPECT_THAT(WithoutFrames(harness.journal->Take()), ElementsAre("factory asked unknown"));
    EXPECT_THAT(log.Lines(), IsEmpty());
    harness.OnWindow([&] { EXPECT_TRUE(harness.CurrentPage().document->GetScripts().empty()); });
}

TEST_F(PageTest, APageThatFailsToLoadLeavesTheCurrentPageAndItsScripts)
{
    LogCapture log;
    Knows({L"main"});
    harness.SetPage(L"/main.html", [](Page& page) { AddScriptElement(page, L"application/exe", L"main"); });
    // A null builder registers the address but gives no page. Together with the unregistered
    // "/missing.html" this covers two ways for a load to fail.
    harness.SetPage(L"/empty.html", nullptr);
    harness.LoadAndWait(L"/main.html");
    harness.journal->Take();

    harness.LoadAndWait(L"/missing.html");
    harness.LoadAndWait(L"/empty.html");
    // The answer from "main" shows that the old page's script is still attached after both failed
    // loads.
    harness.window().CallScript(L"Ping", L"", nullptr);
    harness.Flush();
    EXPECT_THAT(WithoutFrames(harness.journal->Take()), ElementsAre("main call Ping()"));
    const Lines errors = log.Find("<error>");
    // Two loads failed but one error is expected: the missing page is logged, the null one is not.
    // The assert also guards the errors[0] below.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("<norvane::tessel::WindowImpl::HandleLoad:"));
    EXPECT_THAT(errors[0], ::testing::HasSubstr("> - NotFoundError: no page '/missing.html'."));
    harness.OnWindow([&] { EXPECT_EQ(harness.CurrentPage().document->GetUrl(), L"/main.html"); });
}

TEST_F(PageTest, ASecondPageUnloadsTheFirstScriptsFirstThenCustomElementsThenLoadsItsOwn)
{
    factory->scripts[L"one"] = [journal = harness.journal](TestScript& script) {
        script.onLoad = [journal](TestScript& self) {
            // Both timers would come due within the 2000 ms that the test advances later, so their
            // silence shows that they went with the page.
            self.SetTimeout([journal] { journal->Write("one timeout"); }, 1000);
            self.SetInterval([journal] { journal->Write("one interval"); }, 100);
        };
        script.onCall = [journal, &script](const std::wstring&, const std::wstring&, const Script::Reply&) {
            script.Post([journal] { journal->Write("one task"); }, false);
        };
    };
    Knows({L"two"});
    harness.SetPage(L"/one.html", [journal = harness.journal](Page& page) {
        AddScriptElement(page, L"application/exe", L"one");
        AddBoard(page, journal);
    });
    harness.SetPage(L"/two.html", [](Page& page) { AddScriptElement(page, L"application/exe", L"two"); });
    harness.LoadAndWait(L"/one.html");
    harness.journal->Take();

    // The task the script posts lands behind the load, which takes it away with the page.
    harness.Batch([&] {
        // Both requests are queued before either runs. The call runs first and posts "one task",
        // which lands behind the load already waiting; the load then unloads the page and removes
        // that task.
        harness.window().CallScript(L"Go", L"", nullptr);
        harness.window().Load(L"/two.html");
    });
    // Far enough for the 1000 ms timeout and the 100 ms interval of the first page, had they
    // survived the switch.
    harness.AdvanceTimers(2000);
    EXPECT_THAT(WithoutFrames(harness.journal->Take()),
                ElementsAre("one call Go()", "one unload", "x-board disconnected", "factory asked two", "two load"));
}

TEST_F(PageTest, ClosingTheWindowUnloadsThePageOnItsThread)
{
    Knows({L"main"});
    harness.SetPage(L"/main.html", [journal = harness.journal](Page& page) {
        AddScriptElement(page, L"application/exe", L"main");
        AddBoard(page, journal);
    });
    harness.LoadAndWait(L"/main.html");
    harness.journal->Take();
    harness.Close();
    // Read directly after Close with no Flush, so the unload has to be finished by the time Close
    // returns.
    EXPECT_THAT(WithoutFrames(harness.journal->Take()), ElementsAre("main unload", "x-board disconnected"));
}

TEST_F(PageTest, AScriptHookThatThrowsIsLoggedAndTheOtherScriptsStillHearOfThePage)
{
    LogCapture log;
    factory->scripts[L"bad"] = [](TestScript& script) {
        // One hook throws the project's Exception and the other a standard exception, so both
        // kinds have to be caught around a hook.
        script.onLoad = [](TestScript&) { throw Exception(L"StatusError: load failed."); };
        script.onUnload = [](TestScript&) { throw std::runtime_error("unload failed"); };
    };
    Knows({L"good"});
    harness.SetPage(L"/page.html", [](Page& page) {
        AddScriptElement(page, L"application/exe", L"bad");
        AddScriptElement(page, L"application/exe", L"good");
    });
    // An empty page is enough here: replacing the first one is what makes the unload hooks run.
    harness.SetPage(L"/next.html", [](Page&) {});
    harness.LoadAndWait(L"/page.html");
    harness.LoadAndWait(L"/next.html");
    // The "bad" lines appear although its hooks throw, and each is followed by the "good" line, so
    // a failure does not cut the round short.
    EXPECT_THAT(WithoutFrames(harness.journal->Take()),
                ElementsAre("factory asked bad", "factory asked good", "bad load", "good load", "bad unload",
                            "good unload"));
    EXPECT_EQ(log.Find("StatusError: load failed.").size(), 1u);
    EXPECT_EQ(log.Find("unload failed").size(), 1u);
}

TEST_F(PageTest, TheHostHandlerRunsInsideTheCallAndTheReplyLaterOnTheWindowThread)
{
    std::shared_ptr<Journal> journal = harness.journal;
    Window::Reply kept;
    std::thread::id handlerThread;
    harness.window().SetNativeCallHandler([&](const std::wstring& name, const std::wstring& param,
                                              const Window::Reply& reply) {
        handlerThread = std::this_thread::get_id();
        journal->Write("host " + Utility::ConvertString(name) + "(" + Utility::ConvertString(param) + ")");
        // Keeps the reply beyond the handler's return, so that it can be called later from a
        // thread that is not the window's.
        kept = reply;
    });
    harness.Flush();
    std::thread::id windowThread;
    std::thread::id replyThread;
    harness.OnWindow([&] {
        windowThread = std::this_thread::get_id();
        harness.window().NativeCall(L"Open", L"x", [&, journal](const std::wstring& text) {
            replyThread = std::this_thread::get_id();
            journal->Write("reply " + Utility::ConvertString(text));
        });
        // In the expected lines this follows "host Open(x)", which shows that NativeCall returns
        // after the handler has run and does not queue it.
        journal->Write("call returned");
    });
    EXPECT_EQ(handlerThread, windowThread);
    // The reply is called on a third thread, yet its body has to run on the window thread. The
    // join and the Flush after it make replyThread ready to read.
    std::thread([&kept] { kept(L"done"); }).join();
    harness.Flush();
    EXPECT_THAT(WithoutFrames(journal->Take()), ElementsAre("host Open(x)", "call returned", "reply done"));
    EXPECT_EQ(replyThread, windowThread);

    // An empty reply reaches the host empty; the two-argument call reaches nobody.
    bool emptyReply = false;
    harness.window().SetNativeCallHandler([&](const std::wstring&, const std::wstring&, const Window::Reply& reply) {
        emptyReply = !reply;
    });
    harness.OnWindow([&] {
        harness.window().NativeCall(L"Close", L"", nullptr);
        harness.window().NativeCall(L"Other", [journal](const std::wstring&) { journal->Write("never"); });
    });
    // Covers both calls: had the two-argument call reached the handler, its non-empty reply would
    // have set the flag back to false.
    EXPECT_TRUE(emptyReply);

    // Without a handler nothing happens and the reply is never called.
    harness.window().SetNativeCallHandler(nullptr);
    harness.OnWindow([&] { harness.window().NativeCall(L"Open", L"", [journal](const std::wstring&) { journal->Write("never"); }); });
    harness.Flush();
    EXPECT_THAT(WithoutFrames(journal->Take()), IsEmpty());
    // Drops the page's callback while the harness and its window still exist.
    kept = nullptr;
}

TEST_F(PageTest, AReplyTheHostDropsOnItsThreadIsReleasedOnTheWindowThread)
{
    Window::Reply kept;
    harness.window().SetNativeCallHandler([&](const std::wstring&, const std::wstring&, const Window::Reply& reply) {
        kept = reply;
    });
    std::thread::id windowThread;
    std::thread::id probeDestroyed;
    harness.OnWindow([&] {
        windowThread = std::this_thread::get_id();
        ObjectLocalPtr<ThreadProbe> probe(new ThreadProbe(probeDestroyed));
        // The lambda's copy of the probe handle keeps the probe alive once the local one is gone,
        // so the probe dies where the reply is released.
        harness.window().NativeCall(L"Paste", L"", [probe](const std::wstring&) {});
    });
    // Moved into the thread's lambda and not copied, so that the host's handle is given up on that
    // thread and not on the test's. The probe must still be destroyed on the window thread.
    std::thread([reply = std::move(kept)]() mutable { reply = nullptr; }).join();
    harness.Flush();
    EXPECT_EQ(probeDestroyed, windowThread);
}

TEST_F(PageTest, AReplyAfterTheWindowClosedIsDropped)
{
    Window::Reply kept;
    harness.window().SetNativeCallHandler([&](const std::wstring&, const std::wstring&, const Window::Reply& reply) {
        kept = reply;
    });
    std::atomic<bool> replied{false};
    harness.OnWindow([&] { harness.window().NativeCall(L"Ask", L"", [&](const std::wstring&) { replied = true; }); });
    harness.Close();
    // The host still holds the reply after the window has stopped. Calling it must be harmless and
    // must not run the page's callback.
    kept(L"late");
    kept = nullptr;
    EXPECT_FALSE(replied);
}

TEST_F(PageTest, CallScriptRepliesThroughTheScriptAndDoesNothingWithoutAPage)
{
    std::atomic<int> replies{0};
    const Window::Reply reply = [&replies](const std::wstring&) { ++replies; };
    // No page is loaded yet, so there is no script to answer and the reply stays uncalled.
    harness.window().CallScript(L"Ask", L"", reply);
    harness.Flush();
    EXPECT_EQ(replies, 0);

    factory->scripts[L"main"] = [](TestScript& script) {
        script.onCall = [](const std::wstring&, const std::wstring& param, const Script::Reply& answer) { answer(param); };
    };
    harness.SetPage(L"/main.html", [](Page& page) { AddScriptElement(page, L"application/exe", L"main"); });
    harness.LoadAndWait(L"/main.html");
    harness.window().CallScript(L"Ask", L"x", reply);
    harness.Flush();
    // The total is 1 and not 2, so the earlier call was not saved up and delivered once a page
    // came.
    EXPECT_EQ(replies, 1);
}

TEST_F(PageTest, OpenWindowAsksTheHostAndReturnsNothing)
{
    std::vector<std::wstring> asked;
    const auto host = win32::HostWindow::CreateTestHost();
    harness.window().SetOpenWindowHandler([&](const std::wstring& url, const std::wstring& name,
                                              const std::wstring& features) {
        asked = {url, name, features};
        // The handler returns a real window, so the null result below is OpenWindow's own answer
        // and not one passed on from the handler.
        return Window::CreateInstance(host.get());
    });
    EXPECT_EQ(harness.window().OpenWindow(L"/popup.html", L"popup", L"width=200"), nullptr);
    EXPECT_THAT(asked, ElementsAre(L"/popup.html", L"popup", L"width=200"));
}

}  // namespace
}  // namespace norvane::tessel::test
