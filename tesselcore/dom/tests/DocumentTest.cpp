/*
 * Checks what a document does beyond holding nodes: finding elements, keeping one tooltip and
 * moving the focus. Most tests build a small page in memory and call the document directly, with
 * no window or renderer, so painted areas and display values are set by hand. Focus changes go
 * through SetActiveElement, whose events the fixture writes to a journal, and Tab order is read
 * from the active element after each step. The state flags are reset to 0 before a call whose own
 * flags are of interest.
 */
#include "DomTestSupport.h"

#include "tesselcore/dom/FocusEvent.h"
#include "tesselcore/dom/Text.h"
#include "tesselcore/testsupport/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

using dom::EventType;
using testing::ElementsAre;
namespace NodeState = dom::NodeState;

TEST(DocumentLookupTest, HeadAndBodyAreDirectChildrenOfTheDocumentElement)
{
    Page page;
    EXPECT_EQ(page.document->GetNodeName(), L"#document");
    EXPECT_EQ(page.document->GetNodeType(), dom::NodeType::Document);
    EXPECT_TRUE(page.document->GetHead() == page.head);
    EXPECT_TRUE(page.document->GetBody() == page.body);

    const ObjectLocalPtr<dom::HtmlBodyElement> second = Make<dom::HtmlBodyElement>();
    // With two bodies the first in document order stays the body.
    page.html->AppendChild(second);
    EXPECT_TRUE(page.document->GetBody() == page.body);

    // A body deeper down, or a tag of other letter case, is not the body.
    const ObjectLocalPtr<dom::Document> other = Make<dom::Document>();
    const ObjectLocalPtr<TestElement> html = Make<TestElement>(L"html");
    other->SetDocumentElement(html);
    html->AppendChild(Make<TestElement>(L"Body"));
    html->AppendChild(Make<TestElement>(L"div"))->AppendChild(Make<dom::HtmlBodyElement>());
    EXPECT_FALSE(other->GetBody());
    // A document without a document element answers null instead of failing.
    EXPECT_FALSE(Make<dom::Document>()->GetHead());
}

TEST(DocumentLookupTest, IdsAndClassesAreFoundInDocumentOrder)
{
    Page page;
    std::vector<std::string> journal;
    const ObjectLocalPtr<TestElement> first = page.Add(page.body);
    const ObjectLocalPtr<TestCustomElement> custom = Make<TestCustomElement>(L"my-element", journal);
    page.body->AppendChild(custom);
    const ObjectLocalPtr<TestElement> inside = page.Add(custom);
    const ObjectLocalPtr<TestElement> second = page.Add(page.body);
    first->SetId(L"same");
    second->SetId(L"same");
    inside->SetId(L"inside");
    first->SetClass(std::set<std::wstring>{L"a", L"b"});
    inside->SetClass(L"a");
    // The string form is taken as one class name and not split at the space, so this element has
    // the class "a b" and is not found for "a". Several classes have to be given as a set, as for
    // the first element.
    second->SetClass(L"a b");

    // With a duplicate id the first in document order wins. Letter case counts, so "Same" finds
    // nothing.
    EXPECT_TRUE(page.document->GetElementById(L"same") == first);
    EXPECT_TRUE(page.document->GetElementById(L"inside") == inside);
    EXPECT_FALSE(page.document->GetElementById(L"Same"));
    const std::vector<ObjectLocalPtr<dom::Element>> found = page.document->GetElementByClass(L"a");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(found[0] == first);
    // The children of a custom element are searched like others, and they come at its place in the
    // document.
    EXPECT_TRUE(found[1] == inside);
    EXPECT_TRUE(Make<dom::Document>()->GetElementByClass(L"a").empty());
}

TEST(DocumentTest, CloningADocumentIsRefused)
{
    Page page;
    // Throwing also writes the error to the log, naming the function that threw; the capture has
    // to be in place before the call.
    LogCapture log;
    try {
        page.document->CloneNode(true, true, true);
        ADD_FAILURE();
    } catch (const Exception& error) {
        EXPECT_EQ(error.GetMessageAsString(), L"NotSupportError: document clone is not supported.");
    }
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_THAT(log.Lines()[0], testing::HasSubstr("<error> <norvane::tessel::dom::Document::CloneNode:"));
    EXPECT_THAT(log.Lines()[0], testing::EndsWith("> - NotSupportError: document clone is not supported."));
}

TEST(DocumentTest, TheTooltipIsShownMovedAndHidden)
{
    Page page;
    // Hiding when no tooltip is shown does nothing and marks no area.
    page.document->HideTooltip();
    EXPECT_TRUE(page.document->GetDirtyRects().empty());

    // With no earlier tooltip there is no position to keep, so -1 is stored as given.
    page.document->ShowTooltip(-1, -1, L"first");
    EXPECT_EQ(page.document->GetTooltip()->GetRenderState().absoluteX, -1);
    page.document->ShowTooltip(10, 20, L"second");
    // Stands in for a paint, which would record where the tooltip was drawn.
    page.document->GetTooltip()->GetRenderState().paintedRect = Rect(10, 20, 60, 40);
    page.document->GetRenderState().state = 0;

    // While one is shown, -1 and -1 mean "keep the position": the text becomes "third" but the
    // tooltip stays at 10, 20.
    page.document->ShowTooltip(-1, -1, L"third");
    const ObjectLocalPtr<dom::Text> tooltip = page.document->GetTooltip();
    EXPECT_EQ(tooltip->GetData(), L"third");
    EXPECT_EQ(tooltip->GetRenderState().absoluteX, 10);
    EXPECT_EQ(tooltip->GetRenderState().absoluteY, 20);
    // The tooltip is held by the document beside the tree, so lookups and walks do not meet it.
    EXPECT_FALSE(tooltip->GetParentNode());
    EXPECT_TRUE(HasAll(page.document->GetRenderState(), NodeState::TooltipChanged | NodeState::StyleDirty));
    // The area painted for the old tooltip is marked, or its remains would stay on screen after
    // the change.
    EXPECT_EQ(page.document->GetDirtyRects().back(), Rect(10, 20, 60, 40));

    tooltip->GetRenderState().paintedRect = Rect(1, 2, 3, 4);
    page.document->GetRenderState().state = 0;
    page.document->HideTooltip();
    EXPECT_FALSE(page.document->GetTooltip());
    // Take hands over the list and empties it, so the next frame does not repaint the same area.
    EXPECT_EQ(page.document->TakeDirtyRects().back(), Rect(1, 2, 3, 4));
    EXPECT_TRUE(page.document->GetDirtyRects().empty());
    // Hiding works through the dirty area alone and raises no flag on the document.
    EXPECT_EQ(page.document->GetRenderState().state, 0u);
}

// A page whose focus events are written to a journal as "<type> <tag> related <tag>".
class FocusTest : public ::testing::Test {
protected:
    ObjectLocalPtr<TestElement> AddFocusable(const ObjectLocalPtr<dom::Node>& parent, const std::wstring& tag,
                                             int tabIndex)
    {
        ObjectLocalPtr<TestElement> element = page.Add(parent, tag);
        element->SetTabIndex(tabIndex);
        return element;
    }

    // Focus and Blur do not bubble: the elements themselves listen.
    void Listen(const std::vector<ObjectLocalPtr<TestElement>>& elements)
    {
        for (const ObjectLocalPtr<TestElement>& element : elements) {
            for (const EventType type : {EventType::FocusIn, EventType::FocusOut, EventType::Focus, EventType::Blur}) {
                element->AddEventListener(type, L"journal", [this](ObjectLocalPtr<dom::Event> event) {
                    const ObjectLocalPtr<dom::FocusEvent> focus = event.Cast<dom::FocusEvent>();
                    journal.push_back(Name(event->GetType()) + " " + Tag(event->GetTarget()) + " related " +
                                      Tag(focus->GetRelatedTarget()));
                }, false);
            }
        }
    }

    // Listen registers for just these four types, so the default can stand for Blur.
    static std::string Name(EventType type)
    {
        switch (type) {
        case EventType::FocusIn:
            return "FocusIn";
        case EventType::FocusOut:
            return "FocusOut";
        case EventType::Focus:
            return "Focus";
        default:
            return "Blur";
        }
    }

    static std::string Tag(const ObjectLocalPtr<dom::EventTarget>& target)
    {
        // A null target passes through the cast as null, and both that and a target that is not an
        // element read as "none".
        const auto* element = dynamic_cast<const dom::Element*>(target.Get());
        return element != nullptr ? Utility::ConvertString(element->GetTagName()) : "none";
    }

    std::string ActiveTag() const
    {
        const ObjectLocalPtr<dom::Element> active = page.document->GetActiveElement();
        return active ? Utility::ConvertString(active->GetTagName()) : "none";
    }

    // The active element's tag after each step of Tab (forward) or Shift+Tab.
    std::vector<std::string> Walk(int steps, bool forward)
    {
        // Starts from whatever is active at the call, so two walks in a row continue one another.
        std::vector<std::string> visited;
        for (int i = 0; i < steps; ++i) {
            if (forward) {
                page.document->FocusNextElement();
            } else {
                page.document->FocusPreviousElement();
            }
            visited.push_back(ActiveTag());
        }
        return visited;
    }

    Page page;
    std::vector<std::string> journal;
};

TEST_F(FocusTest, ChangingTheActiveElementRaisesFocusOutBlurFocusInFocus)
{
    const ObjectLocalPtr<TestElement> first = AddFocusable(page.body, L"first", 0);
    const ObjectLocalPtr<TestElement> second = AddFocusable(page.body, L"second", 0);
    Listen({first, second});

    page.document->SetActiveElement(first);
    page.document->GetRenderState().state = 0;
    // Making the active element active again is no change: no flag is raised and the journal gets
    // no second FocusIn.
    page.document->SetActiveElement(first);
    EXPECT_EQ(page.document->GetRenderState().state, 0u);
    page.document->SetActiveElement(second);
    EXPECT_TRUE(page.document->GetRenderState().Has(NodeState::ActiveElementChanged));
    page.document->SetActiveElement(ObjectLocalPtr<dom::Element>());

    // The element losing the focus hears its pair before the one gaining it, and each names the
    // other as related. With nothing on the other side, related is null.
    EXPECT_THAT(journal, ElementsAre("FocusIn first related none", "Focus first related none",
                                     "FocusOut first related second", "Blur first related second",
                                     "FocusIn second related first", "Focus second related first",
                                     "FocusOut second related none", "Blur second related none"));
    EXPECT_FALSE(first->GetRenderState().Has(NodeState::Focused));
}

TEST_F(FocusTest, AnElementWithoutTabIndexBecomesActiveSilently)
{
    const ObjectLocalPtr<TestElement> focused = AddFocusable(page.body, L"focused", 0);
    const ObjectLocalPtr<TestElement> plain = page.Add(page.body, L"plain");
    page.document->SetActiveElement(focused);
    // Added after the first focus, so the journal starts with the change under test.
    Listen({focused, plain});

    page.document->SetActiveElement(plain);

    // plain has no tab index and gets neither FocusIn nor Focus, yet it becomes active, and the
    // old element still names it as related.
    EXPECT_THAT(journal, ElementsAre("FocusOut focused related plain", "Blur focused related plain"));
    EXPECT_TRUE(page.document->GetActiveElement() == plain);
}

TEST_F(FocusTest, WithoutDocumentElementNoEventIsRaisedButTheFocusMoves)
{
    const ObjectLocalPtr<TestElement> field = AddFocusable(page.body, L"field", 0);
    Listen({field});
    // Cuts the page off from its document; the local pointer keeps the field in use.
    page.document->SetDocumentElement(ObjectLocalPtr<dom::Element>());

    page.document->SetActiveElement(field);

    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(page.document->GetActiveElement() == field);
    EXPECT_TRUE(page.document->GetRenderState().Has(NodeState::ActiveElementChanged));
}

TEST_F(FocusTest, AThrowingFocusListenerLeavesTheActiveElementAsItWas)
{
    const ObjectLocalPtr<TestElement> first = AddFocusable(page.body, L"first", 0);
    const ObjectLocalPtr<TestElement> second = AddFocusable(page.body, L"second", 0);
    page.document->SetActiveElement(first);
    second->AddEventListener(EventType::FocusIn, L"throw", [](ObjectLocalPtr<dom::Event>) {
        throw Exception(L"StatusError: refused.");
    }, false);

    // The exception passes out to the caller, and by then the active element must not have moved,
    // or the document would point at an element that never got its focus events.
    EXPECT_THROW(page.document->SetActiveElement(second), Exception);
    EXPECT_TRUE(page.document->GetActiveElement() == first);
}

TEST_F(FocusTest, TabFollowsTheTabIndexesAndWrapsAround)
{
    AddFocusable(page.body, L"two", 2);
    AddFocusable(page.body, L"one", 1);
    const ObjectLocalPtr<TestElement> wrapper = page.Add(page.body);
    AddFocusable(wrapper, L"zero", 0);
    AddFocusable(page.body, L"skipped", -1);
    page.Add(page.body, L"plain");
    // A display of 0 hides the element, which takes it out of the order although its tab index is
    // 0.
    AddFocusable(page.body, L"hidden", 0)->GetRenderState().MutableStyle().display = 0;

    // The order goes by ascending index with 0 first, whereas browsers put 0 after the positive
    // ones. With nothing active the walk begins at the lowest, and the fourth step wraps from two
    // back to zero.
    EXPECT_THAT(Walk(4, true), ElementsAre("zero", "one", "two", "zero"));
    // Goes on from zero, where the first walk ended, so the first step back wraps to two.
    EXPECT_THAT(Walk(3, false), ElementsAre("two", "one", "zero"));
}

TEST_F(FocusTest, EqualTabIndexesFollowDocumentOrder)
{
    AddFocusable(page.body, L"a", 1);
    AddFocusable(page.body, L"b", 1);
    AddFocusable(page.body, L"c", 1);

    EXPECT_THAT(Walk(4, true), ElementsAre("a", "b", "c", "a"));
    // The walk starts on a, and equal indexes are passed in reverse document order.
    EXPECT_THAT(Walk(3, false), ElementsAre("c", "b", "a"));
}

TEST_F(FocusTest, AnElementWithTabIndexMinusOneScopesTheTabOrder)
{
    AddFocusable(page.body, L"outside", 0);
    const ObjectLocalPtr<TestElement> dialog = AddFocusable(page.body, L"dialog", -1);
    const ObjectLocalPtr<TestElement> inner = AddFocusable(dialog, L"inner", 0);
    AddFocusable(dialog, L"inner2", 0);
    // A scope inside a scope is left out together with its content, so neither nested nor
    // unreachable turns up in the walk.
    const ObjectLocalPtr<TestElement> nested = AddFocusable(dialog, L"nested", -1);
    AddFocusable(nested, L"unreachable", 0);

    page.document->SetActiveElement(inner);
    // The nearest ancestor with -1 bounds the walk, so it wraps between inner and inner2 and does
    // not get to outside.
    EXPECT_THAT(Walk(3, true), ElementsAre("inner2", "inner", "inner2"));

    // A hidden scope gives the whole body instead.
    dialog->GetRenderState().MutableStyle().visibility = 1;
    page.document->SetActiveElement(inner);
    // outside is the one candidate left in the body, so the second step wraps onto it again.
    EXPECT_THAT(Walk(2, true), ElementsAre("outside", "outside"));
    page.document->SetActiveElement(inner);
    // With the body hidden as well there is nothing to go to, and the focus is cleared.
    page.body->GetRenderState().MutableStyle().display = 0;
    EXPECT_THAT(Walk(1, true), ElementsAre("none"));
}

TEST_F(FocusTest, TabWithNothingToFocusClearsTheFocus)
{
    const ObjectLocalPtr<TestElement> plain = page.Add(page.body, L"plain");
    // Has no tab index: it can be made active by code but is no stop for Tab.
    page.document->SetActiveElement(plain);
    Listen({plain});

    page.document->FocusNextElement();

    EXPECT_FALSE(page.document->GetActiveElement());
    // The element gets its FocusOut and Blur even though it was given no Focus when it became
    // active.
    EXPECT_THAT(journal, ElementsAre("FocusOut plain related none", "Blur plain related none"));
}

TEST_F(FocusTest, TheSavedActiveElementCanBeFocusedAgain)
{
    const ObjectLocalPtr<TestElement> field = AddFocusable(page.body, L"field", 0);
    // Nothing has been saved yet, so restoring leaves no active element.
    page.document->SetLastActiveElement();
    EXPECT_FALSE(page.document->GetActiveElement());

    page.document->SetActiveElement(field);
    // Has to come before the focus is cleared, since it records the element that is active at this
    // moment.
    page.document->SaveLastActiveElement();
    page.document->SetActiveElement(ObjectLocalPtr<dom::Element>());
    page.document->SetLastActiveElement();
    EXPECT_TRUE(page.document->GetActiveElement() == field);
}

}  // namespace
}  // namespace norvane::tessel::test
