/*
 * Follows a custom element through connection, removal and reconnection in a real window, and
 * checks what its calls do in each state. The test body hands lambdas to the window thread and
 * then lets queued work run with Flush, DrawFrame or AdvanceTimers. What happened is read from a
 * shared journal, which Take empties, so each expectation covers the lines since the last Take.
 * Work that is queued must be flushed before the journal is read, or it would show up in a later
 * check.
 */
#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/testsupport/WindowTestSupport.h"
#include "tesselcore/testsupport/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

// One "x-probe" element in a div of a page file; its template holds one div.
class CustomElementTest : public PageFileTest {
protected:
    void SetUp() override
    {
        PageFileTest::SetUp();
        // The tag and its template are registered before the load below, because the parser builds
        // the element while it reads the page.
        factory->tags[L"x-probe"] = CustomTag{L"<div class=\"inner\">hi</div>", L"x-probe{--accent:#FF0000;}"};
        WriteResource("/pages/probe.html",
                      "<html><head></head><body><div id=\"outer\"><x-probe id=\"p\" a=\"1\"></x-probe></div></body></html>");
        WriteResource("/pages/next.html", "<html><head></head><body></body></html>");
        harness.LoadAndWait(L"/pages/probe.html");
    }

    // Runs fn on the window thread with the probe element, in or out of the page.
    void OnProbe(const std::function<void(JournalCustomElement&)>& fn)
    {
        harness.OnWindow([&] {
            // Looked up once and then kept: after a removal the query for #p would find nothing,
            // yet the tests still need the element.
            if (!probe_) {
                probe_ = Query(harness.ShownDocument(), L"#p").Get(0).Cast<JournalCustomElement>();
            }
            // A failed assertion leaves this lambda only, so fn is skipped and the test goes on
            // with the failure recorded.
            ASSERT_TRUE(probe_);
            fn(*probe_);
        });
    }
    void TearDown() override
    {
        // The reference may be the last one, so it is dropped on the window thread and while the
        // harness still exists.
        harness.OnWindow([&] { probe_.Reset(); });
        PageFileTest::TearDown();
    }

    // Takes the probe out of the page, or puts it back where it was.
    void RemoveProbe()
    {
        // Going through OnProbe makes sure that probe_ is filled before the element leaves the
        // page.
        OnProbe([&](JournalCustomElement&) { Query(probe_).Remove(); });
    }
    void AppendProbe()
    {
        // The probe is the sole child of #outer, so appending it restores its old place. The
        // connection itself is not made until a frame is drawn.
        OnProbe([&](JournalCustomElement&) { Query(harness.ShownDocument(), L"#outer").Append(Query(probe_)); });
    }

    // Keeps the element alive while it is out of the tree. It is touched on the window thread
    // alone.
    ObjectLocalPtr<JournalCustomElement> probe_;
};

TEST_F(CustomElementTest, TheFirstFrameConnectsOnceAndAppendsTheTemplateOnlyAtTheFirstConnection)
{
    EXPECT_THAT(WithoutFrames(harness.journal->Take()), ElementsAre("x-probe connected"));
    OnProbe([&](JournalCustomElement& probe) {
        EXPECT_TRUE(probe.IsInitialized());
        EXPECT_TRUE(probe.GetDocument() == harness.ShownDocument());
        EXPECT_EQ(probe.GetWindow(), harness.shared());
        EXPECT_EQ(probe.GetShadowRoot().Children().GetLength(), 1);
        EXPECT_EQ(probe.GetShadowRoot().Find(L".inner").Text(), L"hi");
        // The content is closed to ordinary queries.
        EXPECT_EQ(Query(harness.ShownDocument(), L".inner").GetLength(), 0);
        // The attribute of the markup was set before the connection, and was not reported.
        probe.SetAttribute(L"a", L"2");
    });
    // One line for the change from 1 to 2, made while connected.
    EXPECT_THAT(WithoutFrames(harness.journal->Take()), ElementsAre("x-probe changed a"));

    RemoveProbe();
    OnProbe([&](JournalCustomElement& probe) {
        // Changes made out of the page are not reported: the journal below holds the disconnection
        // and no "changed a".
        probe.SetAttribute(L"a", L"3");
        // Disconnected, the element keeps its document and window.
        EXPECT_TRUE(probe.GetDocument() == harness.ShownDocument());
        EXPECT_EQ(probe.GetWindow(), harness.shared());
    });
    EXPECT_THAT(WithoutFrames(harness.journal->Take()), ElementsAre("x-probe disconnected"));

    AppendProbe();
    // Without this frame the element would be back in the tree but not yet connected.
    harness.DrawFrame();
    // Still one child: a second connection does not append the template again.
    OnProbe([](JournalCustomElement& probe) { EXPECT_EQ(probe.GetShadowRoot().Children().GetLength(), 1); });
    EXPECT_THAT(WithoutFrames(harness.journal->Take()), ElementsAre("x-probe connected again"));
}

TEST_F(CustomElementTest, CustomEventsReachTheAncestorsThatListenForTheirUriAndOnlyTheUriFormIsCancelable)
{
    std::vector<std::string> heard;
    bool stopAtTarget = false;
    OnProbe([&](JournalCustomElement& probe) {
        // Builds "where uri(param) string[data]", so parts an event does not carry show as empty.
        // The static cast relies on Custom listeners being given custom events.
        const auto describe = [](const char* where, const ObjectLocalPtr<dom::Event>& event) {
            const auto& custom = static_cast<const dom::CustomEvent&>(*event);
            return std::string(where) + " " + Utility::ConvertString(custom.GetUri()) + "(" +
                   Utility::ConvertString(custom.GetParam()) + ") " + Utility::ConvertString(custom.GetString()) + "[" +
                   custom.GetData() + "]";
        };
        // With no URI given, a listener hears custom events of every form; the one on #outer hears
        // just the URI it names.
        Query(probe_).Custom([&](ObjectLocalPtr<dom::Event> event) {
            heard.push_back(describe("self", event));
            if (stopAtTarget) {
                event->StopPropagation();
            }
        });
        Query(harness.ShownDocument(), L"#outer").Custom(L"probe/ready", [&](ObjectLocalPtr<dom::Event> event) {
            heard.push_back(describe("outer", event));
        });
        Query(harness.ShownDocument(), L"body").Custom([&](ObjectLocalPtr<dom::Event> event) {
            heard.push_back(describe("body", event));
        });

        probe.SendEvent(L"probe/ready", L"1", true);
        // The URI is compared with letter case, so #outer misses this one while body, which names
        // no URI, hears it.
        probe.SendEvent(L"Probe/ready", L"2", true);
        // The last argument says whether the event bubbles; with false it ends at the element
        // itself.
        probe.SendEvent(L"probe/ready", L"3", false);
        // Stays set for the remaining sends. It stops the URI event 4 at the element, but "named"
        // and "z" still reach body, since those forms cannot be stopped. "alone" ends at the
        // element because it does not bubble.
        stopAtTarget = true;
        probe.SendEvent(L"probe/ready", L"4", true);
        probe.SendEvent(L"named", std::string("xy"), true);
        probe.SendEvent(std::string("z"), true);
        probe.SendEvent(L"alone", false);
    });
    EXPECT_THAT(heard, ElementsAre("self probe/ready(1) []", "outer probe/ready(1) []", "body probe/ready(1) []",
                                   "self Probe/ready(2) []", "body Probe/ready(2) []", "self probe/ready(3) []",
                                   "self probe/ready(4) []", "self () named[xy]", "body () named[xy]", "self () [z]",
                                   "body () [z]", "self () alone[]"));
}

TEST_F(CustomElementTest, TasksAndTimersRunUnderTheElementAndDisconnectionDropsThem)
{
    harness.journal->Take();
    // The callbacks hold the journal by value, as they run after the lambda that made them has
    // returned.
    const std::shared_ptr<Journal> journal = harness.journal;
    const auto write = [journal](const char* line) { return [journal, line] { journal->Write(line); }; };
    OnProbe([&](JournalCustomElement& probe) {
        probe.Post(write("task"), false);
        EXPECT_GT(probe.SetTimeout(write("timeout"), 100), 0);
        EXPECT_GT(probe.SetInterval(write("interval"), 60), 0);
        // Both cleared timers would come due well within the 100 advanced below, so a clear that
        // did nothing would show in the journal.
        probe.ClearTimeout(probe.SetTimeout(write("cleared timeout"), 10));
        probe.ClearInterval(probe.SetInterval(write("cleared interval"), 10));
    });
    harness.Flush();
    // Within 100 the timeout is due at 100 and the interval once, at 60, with its next turn at
    // 120. The expected lines put the timeout first, so they follow the order of setting and not
    // that of due time.
    harness.AdvanceTimers(100);
    EXPECT_THAT(WithoutFrames(harness.journal->Take()), ElementsAre("task", "timeout", "interval"));

    // Removal drops the interval and whatever was queued with it.
    OnProbe([&](JournalCustomElement& probe) {
        probe.Post(write("dropped task"), false);
        probe.SetTimeout(write("dropped timeout"), 10);
        // The task, the timeout and the interval of 60 from above are all pending here, and the
        // removal drops the three of them at once.
        Query(probe_).Remove();
        // Disconnected: no timer, but a task still queues, since only a disconnection clears the queue.
        EXPECT_EQ(probe.SetTimeout(write("never"), 10), 0);
        EXPECT_EQ(probe.SetInterval(write("never"), 10), 0);
        probe.Post(write("late task"), false);
    });
    // Long enough for the interval of 60 to fire many times and for the timeout of 10 to fire, had
    // either survived.
    harness.AdvanceTimers(1000);
    EXPECT_THAT(WithoutFrames(harness.journal->Take()), ElementsAre("x-probe disconnected", "late task"));

    AppendProbe();
    harness.DrawFrame();
    // A new connection gives the element its timers back.
    OnProbe([&](JournalCustomElement& probe) { EXPECT_GT(probe.SetTimeout(write("timeout again"), 10), 0); });
    harness.AdvanceTimers(10);
    EXPECT_THAT(WithoutFrames(harness.journal->Take()), ElementsAre("x-probe connected again", "timeout again"));
}

TEST_F(CustomElementTest, HostCallsNavigationAndStyleSheetsGoThroughTheDocumentsWindow)
{
    const std::shared_ptr<Journal> journal = harness.journal;
    harness.window().SetNativeCallHandler([journal](const std::wstring& name, const std::wstring& param,
                                                    const Window::Reply& reply) {
        // The handler runs inside NativeCall, so its line comes before "asked". The reply is given
        // at once but reaches the caller's callback later, after "asked", which keeps the callback
        // from running in the middle of the calling code.
        journal->Write("host " + Utility::ConvertString(name) + "(" + Utility::ConvertString(param) + ")");
        reply(L"pong");
    });
    harness.journal->Take();
    OnProbe([&](JournalCustomElement& probe) {
        probe.NativeCall(L"Ping", L"1", [journal](const std::wstring& text) {
            journal->Write("reply " + Utility::ConvertString(text));
        });
        // The second form reaches a handler nothing installs.
        probe.NativeCall(L"Ping", [journal](const std::wstring&) { journal->Write("never"); });
        probe.SetGlobalStyleSheet(L"theme", L"/tessel/ui/theme-black.css");
        // The value comes from the style registered with the tag in SetUp. A variable that is not
        // defined gives an empty string, not an error.
        EXPECT_EQ(probe.GetCssCustomVariable(L"--accent"), L"#FF0000");
        EXPECT_EQ(probe.GetCssCustomVariable(L"--missing"), L"");
        journal->Write("asked");
    });
    harness.Flush();
    EXPECT_THAT(WithoutFrames(harness.journal->Take()), ElementsAre("host Ping(1)", "asked", "reply pong"));
    harness.OnWindow([&] {
        // The sheet is kept by the renderer under its key, so setting the same key again concerns
        // the same entry.
        EXPECT_EQ(harness.GetRenderer().GetGlobalStyleSheets().at(L"theme"), L"/tessel/ui/theme-black.css");
    });

    // A relative address is resolved against the page: next.html from /pages/probe.html gives
    // /pages/next.html.
    OnProbe([](JournalCustomElement& probe) { probe.SetLocation(L"next.html"); });
    harness.Flush();
    harness.OnWindow([&] { EXPECT_EQ(harness.ShownDocument()->GetUrl(), L"/pages/next.html"); });
    // Navigation takes the old page away and so disconnects the element, though the test still
    // holds a reference to it.
    EXPECT_THAT(WithoutFrames(harness.journal->Take()), ElementsAre("x-probe disconnected"));
}

TEST_F(CustomElementTest, AnElementNeverInsertedInADocumentReachesNothing)
{
    harness.window().SetNativeCallHandler([](const std::wstring&, const std::wstring&, const Window::Reply&) {
        ADD_FAILURE() << "a native call arrived";
    });
    harness.journal->Take();
    bool heard = false;
    harness.OnWindow([&] {
        // Built from markup outside any page, so it has neither document nor window. A removed
        // element differs: it keeps both and can still queue a task.
        const Query made(L"<x-probe></x-probe>");
        auto& loose = static_cast<JournalCustomElement&>(*made.Get(0));
        Query(made).Custom([&](ObjectLocalPtr<dom::Event>) { heard = true; });
        // Even the listener on the element itself stays silent, so the event is not raised at all.
        loose.SendEvent(L"probe/ready", L"", true);
        loose.Post([&] { heard = true; }, false);
        EXPECT_EQ(loose.SetTimeout([&] { heard = true; }, 0), 0);
        EXPECT_EQ(loose.SetInterval([&] { heard = true; }, 0), 0);
        loose.NativeCall(L"Ping", L"", nullptr);
        loose.SetLocation(L"next.html");
        loose.SetGlobalStyleSheet(L"theme", L"/x.css");
        EXPECT_FALSE(loose.GetDocument());
        EXPECT_EQ(loose.GetWindow(), nullptr);
        EXPECT_FALSE(loose.IsInitialized());
        EXPECT_EQ(loose.GetCssCustomVariable(L"--accent"), L"");
    });
    // Gives anything that was queued after all a chance to run before heard is checked.
    harness.Flush();
    EXPECT_FALSE(heard);
    harness.OnWindow([&] {
        EXPECT_EQ(harness.ShownDocument()->GetUrl(), L"/pages/probe.html");
        EXPECT_TRUE(harness.GetRenderer().GetGlobalStyleSheets().empty());
    });
    EXPECT_THAT(WithoutFrames(harness.journal->Take()), IsEmpty());
}

TEST_F(CustomElementTest, TheSizeCheckReportsOnlyChangesOfTheContentBoxWhileConnected)
{
    // Sets the sizes by hand in place of a layout, then asks for the check. The content box is
    // what is left after borders of 1, padding of 5 and a scrollbar of 8 that takes from the width
    // alone: 100x50 gives 100 - 2 - 10 - 8 = 80 by 50 - 2 - 10 = 38.
    const auto place = [](JournalCustomElement& probe, float width, float height) {
        dom::NodeRenderState& state = probe.GetRenderState();
        state.width = width;
        state.height = height;
        state.MutableStyle().borderLeftWidth = state.MutableStyle().borderRightWidth =
            state.MutableStyle().borderTopWidth = state.MutableStyle().borderBottomWidth = 1;
        state.MutableStyle().paddingLeft = state.MutableStyle().paddingRight = state.MutableStyle().paddingTop =
            state.MutableStyle().paddingBottom = 5;
        state.verticalScrollbarWidth = 8;
        probe.CheckSizeChanged();
    };
    harness.journal->Take();
    OnProbe([&](JournalCustomElement& probe) { place(probe, 100, 50); });
    harness.Flush();
    // The same box again gives no line; just the later width of 120 does, as 100x38.
    OnProbe([&](JournalCustomElement& probe) { place(probe, 100, 50); });
    harness.Flush();
    OnProbe([&](JournalCustomElement& probe) { place(probe, 120, 50); });
    harness.Flush();
    EXPECT_THAT(WithoutFrames(harness.journal->Take()), ElementsAre("x-probe size 80x38", "x-probe size 100x38"));

    // A check queued before the disconnection is dropped with it; one made after it is not queued.
    OnProbe([&](JournalCustomElement& probe) {
        place(probe, 140, 50);
        Query(probe_).Remove();
        place(probe, 160, 50);
    });
    // Neither 120x38 nor 140x38 may appear, the sizes that the two checks above would have
    // reported.
    harness.Flush();
    EXPECT_THAT(WithoutFrames(harness.journal->Take()), ElementsAre("x-probe disconnected"));
}

TEST_F(CustomElementTest, ATemplateThatFailsToParseFailsThePageThatHoldsTheElement)
{
    LogCapture log;
    // In this template the '>' of </span> is character 12, the column named in the inner error.
    factory->tags[L"x-broken"] = CustomTag{L"<div></span>", L""};
    WriteResource("/pages/broken.html", "<html><head></head><body><x-broken></x-broken></body></html>");
    harness.LoadAndWait(L"/pages/broken.html");
    const Lines errors = log.Find("<error>");
    ASSERT_EQ(errors.size(), 1u);
    // The outer error points at column 35, the '>' that ends the start tag <x-broken>, so the
    // template is parsed as soon as that tag closes. The template has no file of its own and is
    // named as /.
    EXPECT_THAT(errors[0], ::testing::HasSubstr("> - ParseError: Unexpected '>' in /pages/broken.html on line 1 column "
                                                "35, ParseError: Unexpected '>' in / on line 1 column 12, end tag "
                                                "'span' does not match start tag 'div'.."));
    // A failed load leaves the former page on show.
    harness.OnWindow([&] { EXPECT_EQ(harness.ShownDocument()->GetUrl(), L"/pages/probe.html"); });
}

// Without a window: a tree that is dropped whole disconnects the custom elements in it.
TEST(CustomElementEndTest, DroppingAPageWithoutUnloadingItDisconnectsItsCustomElements)
{
    // Declared outside the block, because the element writes its last line while the page is being
    // destroyed.
    std::vector<std::string> journal;
    {
        Page page;
        const ObjectLocalPtr<TestElement> box = page.Add(page.body);
        ObjectLocalPtr<TestCustomElement> custom = Make<TestCustomElement>(L"x-inner", journal);
        box->AppendChild(custom);
        // No frame is drawn here to connect the element, so the test does it by hand.
        custom->SetConnected(true);
        // Leaves the tree as the owner of the element, so that it goes when the page does.
        custom.Reset();
    }
    EXPECT_THAT(journal, ElementsAre("x-inner connected", "x-inner disconnected"));
}

}  // namespace
}  // namespace norvane::tessel::test
