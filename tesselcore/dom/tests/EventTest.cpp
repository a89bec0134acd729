/*
 * Checks the order in which events reach nodes and how listener tables behave when they change
 * during a dispatch. In the propagation tests a bubbling event goes from the root down to the
 * target and back up, and one that does not bubble visits the target alone; at a visited node its
 * listeners and its default action run. These write labels to a journal, so the expected lists
 * give the exact order. The listener tests leave out the walk: they set the AtTarget phase and
 * call DispatchEvent on a single element, whose journal is filled by the listeners alone.
 */
#include "DomTestSupport.h"

#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/dom/FocusEvent.h"
#include "tesselcore/dom/KeyboardEvent.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/testsupport/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace norvane::tessel::test {
namespace {

using dom::Event;
using dom::EventPhase;
using dom::EventType;
using testing::ElementsAre;

// An element whose default action writes "<tag> default" to a journal.
class DefaultRecordingElement : public TestElement {
public:
    // Keeps a reference to the journal, which therefore has to outlive the element.
    DefaultRecordingElement(std::wstring tag, std::vector<std::string>& journal)
        : TestElement(std::move(tag)), journal_(journal)
    {
    }

protected:
    // Does not call the inherited version, so the default action here leaves a journal entry and
    // has no other effect.
    void ProcessEvent(ObjectLocalPtr<Event>&) override
    {
        journal_.push_back(Utility::ConvertString(GetNodeName()) + " default");
    }

private:
    std::vector<std::string>& journal_;
};

// A root, its child and a target below it, each writing its default action to the journal.
class PropagationTest : public ::testing::Test {
protected:
    PropagationTest()
    {
        root->AppendChild(parent);
        parent->AppendChild(target);
    }

    // A listener that writes "<label>" to the journal.
    dom::EventListener Note(const std::string& label)
    {
        // The label is copied into the callback, so a temporary string may be passed. The journal
        // is reached through the fixture, which must outlive the listener.
        return [this, label](ObjectLocalPtr<Event>) { journal.push_back(label); };
    }

    // Sends a UiEvent whatever the type, and returns it after the walk so that a test can read its
    // phase, current target and flags.
    ObjectLocalPtr<Event> Fire(EventType type, bool bubbles, bool cancelable)
    {
        ObjectLocalPtr<Event> event(new dom::UiEvent(type, bubbles, cancelable));
        event->SetTarget(target);
        dom::PropagateEvent(event);
        return event;
    }

    // Declared before the elements because their initialisers take a reference to it. Members are
    // destroyed in reverse order, so it also outlasts the fixture's own handles to them.
    std::vector<std::string> journal;
    ObjectLocalPtr<DefaultRecordingElement> root = Make<DefaultRecordingElement>(L"root", journal);
    ObjectLocalPtr<DefaultRecordingElement> parent = Make<DefaultRecordingElement>(L"parent", journal);
    ObjectLocalPtr<DefaultRecordingElement> target = Make<DefaultRecordingElement>(L"target", journal);
};

TEST_F(PropagationTest, CaptureFromTheRootThenTargetInAddOrderThenBubble)
{
    for (const ObjectLocalPtr<DefaultRecordingElement>& node : {root, parent}) {
        const std::string name = Utility::ConvertString(node->GetNodeName());
        // The bubble listener is added before the capture one. On the ancestors the phase decides
        // which of them runs; on the target both run, in the order they were added.
        node->AddEventListener(EventType::Click, L"b", Note(name + " bubble"), false);
        node->AddEventListener(EventType::Click, L"c", Note(name + " capture"), true);
    }
    target->AddEventListener(EventType::Click, L"b", Note("target bubble"), false);
    target->AddEventListener(EventType::Click, L"c", Note("target capture"), true);

    const ObjectLocalPtr<Event> event = Fire(EventType::Click, true, true);

    // An ancestor's default action runs once on the way down and once on the way up, each time
    // after the listener of that phase. That gives 4 entries down, 3 at the target and 4 up.
    EXPECT_THAT(journal, ElementsAre("root capture", "root default", "parent capture", "parent default",
                                     "target bubble", "target capture", "target default", "parent bubble",
                                     "parent default", "root bubble", "root default"));
    // The phase stays at the last one reached and is not set back to None.
    EXPECT_EQ(event->GetEventPhase(), EventPhase::Bubble);
    // Jobs that run after the dispatch see the target as the current target.
    EXPECT_TRUE(event->GetCurrentTarget() == target);
}

TEST_F(PropagationTest, AnEventThatDoesNotBubbleReachesOnlyItsTarget)
{
    root->AddEventListener(EventType::MouseEnter, L"c", Note("root capture"), true);
    root->AddEventListener(EventType::MouseEnter, L"b", Note("root bubble"), false);
    target->AddEventListener(EventType::MouseEnter, L"b", Note("target"), false);

    const ObjectLocalPtr<Event> event = Fire(EventType::MouseEnter, false, false);

    // Without bubbling there is no way down either: the capture listener on root is skipped, and
    // so are the default actions of both ancestors.
    EXPECT_THAT(journal, ElementsAre("target", "target default"));
    EXPECT_EQ(event->GetEventPhase(), EventPhase::AtTarget);
}

TEST_F(PropagationTest, KeyAndInputEventsRunTheDefaultBeforeTheListeners)
{
    struct Case {
        EventType type;
        bool defaultFirst;
    };
    for (const Case& c : {Case{EventType::KeyDown, true}, Case{EventType::KeyUp, true}, Case{EventType::Input, true},
                          Case{EventType::Click, false}, Case{EventType::MouseDown, false}}) {
        journal.clear();
        target->ClearEventListeners();
        target->AddEventListener(c.type, L"l", Note("listener"), false);
        // The event has the same class for all types, so the order must come from the type alone.
        ObjectLocalPtr<Event> event(new dom::UiEvent(c.type, false, true));
        event->SetEventPhase(EventPhase::AtTarget);
        target->DispatchEvent(event);
        const std::vector<std::string> expected = c.defaultFirst
                                                      ? std::vector<std::string>{"target default", "listener"}
                                                      : std::vector<std::string>{"listener", "target default"};
        EXPECT_EQ(journal, expected) << static_cast<int>(c.type);
    }
}

TEST_F(PropagationTest, PreventingTheDefaultOfAKeyDownSkipsOnlyTheLaterDefaults)
{
    target->AddEventListener(EventType::KeyDown, L"l", [](ObjectLocalPtr<Event> event) { event->PreventDefault(); },
                             false);

    // The ancestors' capture defaults run before the listener can prevent anything. Without it the
    // journal would go on with parent default and root default on the way up.
    const ObjectLocalPtr<Event> event = Fire(EventType::KeyDown, true, true);

    // The target's editing default ran before its listener; the ancestors' bubble defaults are skipped.
    EXPECT_THAT(journal, ElementsAre("root default", "parent default", "target default"));
    EXPECT_TRUE(event->IsDefaultPrevented());
}

TEST_F(PropagationTest, StopPropagationWorksOnlyOnCancelableEvents)
{
    // Both stop listeners are capture listeners on parent, so a stop takes effect before the
    // target is reached.
    parent->AddEventListener(EventType::Input, L"stop", [](ObjectLocalPtr<Event> event) { event->StopPropagation(); },
                             true);
    parent->AddEventListener(EventType::Click, L"stop", [](ObjectLocalPtr<Event> event) { event->StopPropagation(); },
                             true);
    parent->AddEventListener(EventType::Click, L"other", Note("parent other"), true);

    // This event is not cancelable, so StopPropagation has no effect and the default actions run
    // in full: two on the way down, the target's, and two on the way up.
    Fire(EventType::Input, true, false);
    EXPECT_THAT(journal, ElementsAre("root default", "parent default", "target default", "parent default",
                                     "root default"));

    journal.clear();
    Fire(EventType::Click, true, true);
    // The node's other listeners and its default still run; no further node is reached.
    EXPECT_THAT(journal, ElementsAre("root default", "parent other", "parent default"));
}

TEST_F(PropagationTest, StopImmediatePropagationSkipsTheNodesRemainingListeners)
{
    // The stop ends both parent's remaining listeners and the walk, but parent's own default
    // action still runs.
    parent->AddEventListener(
        EventType::Click, L"first", [](ObjectLocalPtr<Event> event) { event->StopImmediatePropagation(); }, true);
    parent->AddEventListener(EventType::Click, L"second", Note("parent second"), true);

    Fire(EventType::Click, true, true);

    EXPECT_THAT(journal, ElementsAre("root default", "parent default"));
}

TEST_F(PropagationTest, TheWalkPathIsFixedWhenThePropagationStarts)
{
    target->AddEventListener(EventType::Click, L"leave", [this](ObjectLocalPtr<Event>) { parent->RemoveChild(target); },
                             false);
    parent->AddEventListener(EventType::Click, L"b", Note("parent bubble"), false);

    Fire(EventType::Click, true, true);

    // The target has no parent any more when the walk goes on, yet parent and root still get their
    // bubble visit, because the path was taken before the listener ran.
    EXPECT_FALSE(target->GetParentNode());
    EXPECT_THAT(journal, ElementsAre("root default", "parent default", "target default", "parent bubble",
                                     "parent default", "root default"));
}

TEST_F(PropagationTest, AThrowingListenerEndsThePropagationAndResetsTheCurrentTarget)
{
    parent->AddEventListener(EventType::Click, L"throw", [](ObjectLocalPtr<Event>) { throw Exception(L"TypeError: x."); },
                             true);
    parent->AddEventListener(EventType::Click, L"later", Note("parent later"), true);
    ObjectLocalPtr<Event> event(new dom::MouseEvent(EventType::Click, true, true));
    event->SetTarget(target);

    // The exception passes through to the caller. It skips parent's second listener, parent's
    // default action and the nodes after it; root's default action had already run.
    EXPECT_THROW(dom::PropagateEvent(event), Exception);

    EXPECT_THAT(journal, ElementsAre("root default"));
    // The current target is put back to the target on this path too, while the phase stays where
    // the walk broke off.
    EXPECT_TRUE(event->GetCurrentTarget() == target);
    EXPECT_EQ(event->GetEventPhase(), EventPhase::Capture);
}

TEST(EventTest, EventsStartEmptyAndKeepTheirConstructorFlags)
{
    // The timestamp is taken at construction, so it has to lie between a clock reading before it
    // and one after it.
    const long long before = Utility::GetCurrentTimestamp();
    dom::KeyboardEvent key(EventType::KeyDown, true, true);
    EXPECT_GE(key.GetTimestamp(), before);
    EXPECT_LE(key.GetTimestamp(), Utility::GetCurrentTimestamp());
    EXPECT_EQ(key.GetType(), EventType::KeyDown);
    EXPECT_TRUE(key.GetBubbles());
    EXPECT_TRUE(key.GetCancelable());
    EXPECT_EQ(key.GetEventPhase(), EventPhase::None);
    EXPECT_FALSE(key.GetTarget());
    EXPECT_FALSE(key.GetModifierState());
    key.SetShiftKey(true);
    EXPECT_TRUE(key.GetModifierState());

    dom::FocusEvent focus(EventType::FocusIn, true, false);
    // This event is not cancelable. PreventDefault still sets its flag, but
    // StopImmediatePropagation leaves both stop flags unset.
    focus.PreventDefault();
    focus.StopImmediatePropagation();
    EXPECT_TRUE(focus.IsDefaultPrevented());
    EXPECT_FALSE(focus.IsPropagationStopped());
    EXPECT_FALSE(focus.IsImmediatePropagationStopped());

    dom::CustomEvent custom(EventType::Custom, false, false);
    // The length is passed because a string built from the bare literal would end at the zero
    // byte. The event keeps all three bytes.
    custom.SetData(std::string("a\0b", 3));
    EXPECT_EQ(custom.GetData().size(), 3u);
}

// Listener tables of one target, and their changes while a dispatch walks them.
class ListenerTest : public ::testing::Test {
protected:
    // Calls the target directly, without PropagateEvent, so the phase has to be set by hand.
    void Dispatch(EventType type = EventType::Click)
    {
        ObjectLocalPtr<Event> event(new dom::UiEvent(type, false, true));
        event->SetEventPhase(EventPhase::AtTarget);
        target->DispatchEvent(event);
    }

    dom::EventListener Note(const std::string& label)
    {
        return [this, label](ObjectLocalPtr<Event>) { journal.push_back(label); };
    }

    std::vector<std::string> journal;
    ObjectLocalPtr<TestElement> target = Make<TestElement>();
};

TEST_F(ListenerTest, ANameUsedAgainReplacesTheListenerAndMovesItLast)
{
    // The use count tells whether a callback still exists: 1 means that this variable is the last
    // holder.
    auto released = std::make_shared<int>(0);
    target->AddEventListener(EventType::Click, L"a", [released](ObjectLocalPtr<Event>) {}, false);
    target->AddEventListener(EventType::Click, L"b", Note("b"), false);
    // A listener is known by its type, name and capture flag together. This one leaves the first a
    // in place, because that was added with false; the next call matches it and puts its
    // replacement at the end.
    target->AddEventListener(EventType::Click, L"a", Note("a new"), true);
    target->AddEventListener(EventType::Click, L"a", Note("a newer"), false);
    target->RemoveEventListener(EventType::Click, L"missing", false);

    // The replaced callback went at once.
    EXPECT_EQ(released.use_count(), 1);
    Dispatch();
    EXPECT_THAT(journal, ElementsAre("b", "a new", "a newer"));

    journal.clear();
    target->RemoveEventListener(EventType::Click, L"a", true);
    Dispatch();
    EXPECT_THAT(journal, ElementsAre("b", "a newer"));
}

TEST_F(ListenerTest, ARemovedListenerReleasesItsCallbackAtOnce)
{
    auto held = std::make_shared<int>(0);
    target->AddEventListener(EventType::Wheel, L"a", [held](ObjectLocalPtr<Event>) {}, true);
    // The capture flag differs from the one used when adding, so nothing is removed. The count
    // stays at 2, one for held and one for the copy in the callback.
    target->RemoveEventListener(EventType::Wheel, L"a", false);
    EXPECT_EQ(held.use_count(), 2);

    // No walk of the wheel listeners follows.
    target->RemoveEventListener(EventType::Wheel, L"a", true);
    EXPECT_EQ(held.use_count(), 1);
}

TEST_F(ListenerTest, TheEleventhLiveListenerOfATypeLogsAWarning)
{
    LogCapture log;
    // Ten listeners are still accepted silently; the warning starts with the next one.
    for (int i = 0; i < 10; ++i) {
        target->AddEventListener(EventType::Click, std::to_wstring(i), Note("n"), false);
    }
    EXPECT_TRUE(log.Find("too many listener").empty());

    target->AddEventListener(EventType::Click, L"10", Note("n"), false);
    const std::string expected = "EventTarget::AddEventListener too many listener uuid: " +
                                 Utility::ConvertString(target->GetUuid()) + ", type: 13, count: 11";
    ASSERT_EQ(log.Find(expected).size(), 1u);
    EXPECT_THAT(log.Find(expected)[0], testing::HasSubstr("<warn> <norvane::tessel::dom::EventTarget::AddEventListener:"));

    // The count includes a removed record that no dispatch has erased yet.
    target->RemoveEventListener(EventType::Click, L"0", false);
    // Ten live listeners, the removed record and this new one make the reported count 12, although
    // 11 are live.
    target->AddEventListener(EventType::Click, L"11", Note("n"), false);
    EXPECT_EQ(log.Find("type: 13, count: 12").size(), 1u);
}

TEST_F(ListenerTest, AListenerCanReplaceOrRemoveItselfWhileItRuns)
{
    // The callback reads its captured label after replacing itself, and the text is too long for
    // the usual in-place string buffer. The callback must therefore stay whole until it returns,
    // even though its record has been replaced.
    target->AddEventListener(
        EventType::Click, L"self",
        [this, label = std::string("first run of a listener with a long label")](ObjectLocalPtr<Event>) {
            target->AddEventListener(EventType::Click, L"self", Note("replacement"), false);
            journal.push_back(label);
        },
        false);
    target->AddEventListener(
        EventType::Click, L"gone",
        [this, label = std::string("removed itself while it ran, still whole")](ObjectLocalPtr<Event>) {
            target->RemoveEventListener(EventType::Click, L"gone", false);
            journal.push_back(label);
        },
        false);

    // The first dispatch runs both listeners and then the replacement, which was added behind them
    // during that walk. The second finds just the replacement, which is why it appears twice.
    Dispatch();
    Dispatch();

    EXPECT_THAT(journal, ElementsAre("first run of a listener with a long label", "removed itself while it ran, still whole",
                                     "replacement", "replacement"));
}

TEST_F(ListenerTest, ListenersAddedDuringTheWalkRunInItAndRemovedOnesDoNot)
{
    target->AddEventListener(
        EventType::Click, L"adder",
        [this](ObjectLocalPtr<Event>) {
            journal.push_back("adder");
            // This many additions can make the table grow and move its records while the walk is
            // among them, so the walk must not depend on their old place in memory.
            for (int i = 0; i < 20; ++i) {
                target->AddEventListener(EventType::Click, L"added" + std::to_wstring(i), Note("added"), false);
            }
            target->RemoveEventListener(EventType::Click, L"later", false);
        },
        false);
    target->AddEventListener(EventType::Click, L"later", Note("later"), false);

    Dispatch();

    // One entry comes from adder and 20 from the listeners it added, all in the same walk. The
    // listener later was in the table when the walk began but was removed before its turn.
    EXPECT_EQ(journal.size(), 21u);
    EXPECT_EQ(journal[0], "adder");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "later"), 0);
}

TEST_F(ListenerTest, ANestedDispatchOfTheSameTypeDoesNotShiftTheOuterWalk)
{
    bool nested = false;
    target->AddEventListener(EventType::Click, L"first", Note("first"), false);
    target->AddEventListener(
        EventType::Click, L"second",
        [&](ObjectLocalPtr<Event>) {
            journal.push_back(nested ? "second nested" : "second");
            if (!nested) {
                // Set before the nested dispatch, so that second does not start another one and
                // recurse without end.
                nested = true;
                // If the nested dispatch erased this record and closed the gap, third would move
                // from index 2 to index 1, and an outer walk going on at index 2 would miss it.
                target->RemoveEventListener(EventType::Click, L"first", false);
                Dispatch();
            }
        },
        false);
    target->AddEventListener(EventType::Click, L"third", [&](ObjectLocalPtr<Event>) {
        journal.push_back(nested ? "third after" : "third");
    }, false);

    Dispatch();

    // The last two entries both come from third, first in the nested dispatch and then when the
    // outer walk resumes. By then nested is true for both.
    EXPECT_THAT(journal, ElementsAre("first", "second", "second nested", "third after", "third after"));
}

TEST_F(ListenerTest, ClearingTheTableDuringAWalkStopsItsListeners)
{
    // This also drops the record of the callback that is running. The listener after has not had
    // its turn yet and must no longer get one.
    target->AddEventListener(EventType::Click, L"clear", [this](ObjectLocalPtr<Event>) { target->ClearEventListeners(); },
                             false);
    target->AddEventListener(EventType::Click, L"after", Note("after"), false);

    Dispatch();

    EXPECT_TRUE(journal.empty());
}

TEST_F(ListenerTest, AnEmptyCallbackThrowsWhenItWouldRun)
{
    // Adding does not check the callback. The empty one is stored, and the exception comes from
    // calling it during the dispatch.
    target->AddEventListener(EventType::Click, L"empty", dom::EventListener(), false);
    EXPECT_THROW(Dispatch(), std::bad_function_call);
}

}  // namespace
}  // namespace norvane::tessel::test
