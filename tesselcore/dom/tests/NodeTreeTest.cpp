/*
 * Checks the node tree: how children are linked, moved and refused, which dirty marks a change
 * leaves on a node and its ancestors, and how nodes are released. The fixture NodeTreeTest works
 * on a loose tree without a document, while DetachTest uses a Page, because dirty rectangles,
 * focus and style sheet marks end up in a document. Building a tree marks its nodes, so tests
 * about marks first set the state to 0 and then look at what one operation adds. Painting and
 * connecting are set by hand, as no render pass runs here.
 */
#include "DomTestSupport.h"

#include "tesselcore/dom/NodeList.h"
#include "tesselcore/dom/NodeStackingContext.h"
#include "tesselcore/dom/Text.h"
#include "tesselcore/testsupport/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pthread.h>

namespace norvane::tessel::test {
namespace {

using dom::Node;
using dom::NodeState::ChildLayoutDirty;
using dom::NodeState::ListedInParent;
using dom::NodeState::ChildListChanged;
using dom::NodeState::ChildStyleDirty;
using dom::NodeState::LayoutDirty;
using dom::NodeState::StyleDirty;
using testing::ElementsAre;

// The marks of a node, without the bits that say where it is listed.
std::uint64_t Marks(const ObjectLocalPtr<Node>& node)
{
    // With these two bits masked out, a test can compare the remaining marks for equality without
    // caring whether the parent has listed the node.
    return node->GetRenderState().state & ~(ListedInParent | dom::NodeState::ManyChildrenMarked);
}

// The names of the children a node lists as marked, in order.
std::vector<std::string> Listed(const ObjectLocalPtr<Node>& parent)
{
    std::vector<std::string> names;
    // The list may not exist, which reads the same as an empty one. Names come in the order in
    // which the children were marked, which need not be their order in the tree.
    if (const auto& list = parent->GetRenderState().markedChildren) {
        for (const Node* child : *list) {
            names.push_back(Utility::ConvertString(child->GetNodeName()));
        }
    }
    return names;
}

// The tag names of a node's children in order, walked forwards and checked backwards.
std::vector<std::string> Children(const ObjectLocalPtr<Node>& parent)
{
    std::vector<std::string> names;
    ObjectLocalPtr<Node> last;
    for (ObjectLocalPtr<Node> child = parent->GetFirstChild(); child; child = child->GetNextSibling()) {
        EXPECT_TRUE(child->GetParentNode() == parent);
        // last is empty in the first round, so this also checks that the first child has no
        // previous sibling.
        EXPECT_TRUE(child->GetPreviousSibling() == last);
        names.push_back(Utility::ConvertString(child->GetNodeName()));
        last = child;
    }
    // For a parent without children both sides are empty, so the check holds there too.
    EXPECT_TRUE(parent->GetLastChild() == last);
    return names;
}

// A parent with the children a, b and c, and another node.
class NodeTreeTest : public ::testing::Test {
protected:
    NodeTreeTest()
    {
        // The appends leave marks on the nodes and entries in the parent's list of marked
        // children, so tests about either start from that state.
        for (const ObjectLocalPtr<TestElement>& child : {a, b, c}) {
            parent->AppendChild(child);
        }
    }

    ObjectLocalPtr<TestElement> parent = Make<TestElement>(L"parent");
    ObjectLocalPtr<TestElement> a = Make<TestElement>(L"a");
    ObjectLocalPtr<TestElement> b = Make<TestElement>(L"b");
    ObjectLocalPtr<TestElement> c = Make<TestElement>(L"c");
    ObjectLocalPtr<TestElement> other = Make<TestElement>(L"other");
};

TEST_F(NodeTreeTest, RefusedOperationsLogTheirMessageAndLeaveTheTreeUnchanged)
{
    // A child of other, so it is a real node with a parent, just not a child of parent. That
    // reaches the NotFoundError cases, not the null ones.
    const ObjectLocalPtr<TestElement> stranger = Make<TestElement>(L"stranger");
    other->AppendChild(stranger);
    const ObjectLocalPtr<TestElement> child = a;
    struct Case {
        std::function<void()> operation;
        std::string function;
        std::string message;
    };
    const Case cases[] = {
        {[&] { parent->AppendChild(nullptr); }, "AppendChild",
         "TypeError: Failed to execute 'AppendChild' on 'Node': The node to be appended is null."},
        {[&] { parent->InsertBefore(nullptr, child); }, "InsertBefore",
         "TypeError: Failed to execute 'InsertBefore' on 'Node': The node to be inserted is null."},
        {[&] { parent->InsertBefore(other, stranger); }, "InsertBefore",
         "NotFoundError: Failed to execute 'InsertBefore' on 'Node': The reference node is not a child of this node."},
        {[&] { parent->RemoveChild(nullptr); }, "RemoveChild",
         "TypeError: Failed to execute 'RemoveChild' on 'Node': The node to be removed is null."},
        {[&] { parent->RemoveChild(stranger); }, "RemoveChild",
         "NotFoundError: Failed to execute 'RemoveChild' on 'Node': The node to be removed is not a child of this node."},
        {[&] { parent->ReplaceChild(nullptr, child); }, "ReplaceChild",
         "TypeError: Failed to execute 'ReplaceChild' on 'Node': The new node is null."},
        {[&] { parent->ReplaceChild(other, nullptr); }, "ReplaceChild",
         "TypeError: Failed to execute 'ReplaceChild' on 'Node': The old node is null."},
        {[&] { parent->ReplaceChild(other, stranger); }, "ReplaceChild",
         "NotFoundError: Failed to execute 'ReplaceChild' on 'Node': The old node is not a child of this node."},
    };
    for (const Case& c : cases) {
        // A capture for each case, so that the count of one line below covers this operation
        // alone.
        LogCapture log;
        try {
            c.operation();
            ADD_FAILURE() << "no exception: " << c.message;
        } catch (const Exception& error) {
            EXPECT_EQ(Utility::ConvertString(error.GetMessageAsString()), c.message);
        }
        ASSERT_EQ(log.Lines().size(), 1u) << c.message;
        EXPECT_THAT(log.Lines()[0], testing::HasSubstr("<error> <norvane::tessel::dom::Node::" + c.function + ":"));
        EXPECT_THAT(log.Lines()[0], testing::EndsWith("> - " + c.message));
        // Both trees are checked, since a move that failed halfway could already have taken the
        // node out of its old parent.
        EXPECT_THAT(Children(parent), ElementsAre("a", "b", "c"));
        EXPECT_THAT(Children(other), ElementsAre("stranger"));
    }
}

TEST_F(NodeTreeTest, InsertingANodeIntoItselfOrItsDescendantIsRefused)
{
    const ObjectLocalPtr<TestElement> grandchild = Make<TestElement>(L"grandchild");
    b->AppendChild(grandchild);
    struct Case {
        std::function<void()> operation;
        std::string name;
    };
    // The cases cover a node put into itself, into its child and into its grandchild. The
    // reference arguments are valid ones, an empty reference meaning append, so that the check for
    // containment is what refuses the call.
    const Case cases[] = {
        {[&] { b->AppendChild(b); }, "AppendChild"},
        {[&] { grandchild->AppendChild(parent); }, "AppendChild"},
        {[&] { grandchild->InsertBefore(b, nullptr); }, "InsertBefore"},
        {[&] { b->ReplaceChild(parent, grandchild); }, "ReplaceChild"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const std::string message =
            "TypeError: Failed to execute '" + c.name + "' on 'Node': The new child element contains the parent.";
        try {
            c.operation();
            ADD_FAILURE() << "no exception for " << c.name;
        } catch (const Exception& error) {
            EXPECT_EQ(Utility::ConvertString(error.GetMessageAsString()), message);
        }
        EXPECT_EQ(log.Find("<error> <norvane::tessel::dom::Node::" + c.name + ":").size(), 1u);
        EXPECT_THAT(Children(parent), ElementsAre("a", "b", "c"));
        EXPECT_THAT(Children(b), ElementsAre("grandchild"));
        // The root must not have gained a parent, which would close the tree into a ring.
        EXPECT_FALSE(parent->GetParentNode());
    }
}

TEST_F(NodeTreeTest, AppendingMovesANodeToTheEnd)
{
    // No RemoveChild is needed before a move: the insertion takes the node out of its old parent.
    other->AppendChild(b);
    EXPECT_THAT(Children(parent), ElementsAre("a", "c"));
    EXPECT_THAT(Children(other), ElementsAre("b"));

    parent->AppendChild(a);
    EXPECT_THAT(Children(parent), ElementsAre("c", "a"));
    // Here a is already the last child; appending it again must leave the links as they are.
    parent->AppendChild(a);
    EXPECT_THAT(Children(parent), ElementsAre("c", "a"));
    other->AppendChild(c);
    other->AppendChild(a);
    EXPECT_FALSE(parent->HasChildNodes());
    EXPECT_FALSE(parent->GetLastChild());
    EXPECT_THAT(Children(other), ElementsAre("b", "c", "a"));
}

TEST_F(NodeTreeTest, InsertBeforePlacesTheNodeAndAnEmptyReferenceAppends)
{
    // The first call brings other in from outside, the second moves it within the same parent,
    // where taking it out must not disturb the place before c.
    parent->InsertBefore(other, a);
    EXPECT_THAT(Children(parent), ElementsAre("other", "a", "b", "c"));
    parent->InsertBefore(other, c);
    EXPECT_THAT(Children(parent), ElementsAre("a", "b", "other", "c"));
    parent->InsertBefore(a, nullptr);
    EXPECT_THAT(Children(parent), ElementsAre("b", "other", "c", "a"));

    // The same node as its own reference changes nothing and marks nothing.
    b->GetRenderState().state = 0;
    EXPECT_TRUE(parent->InsertBefore(b, b) == b);
    EXPECT_EQ(b->GetRenderState().state, 0u);
    EXPECT_THAT(Children(parent), ElementsAre("b", "other", "c", "a"));
}

TEST_F(NodeTreeTest, ReplaceChildPutsTheNewNodeInTheOldOnesPlace)
{
    // The return value is the node that was replaced, now without parent and sibling links.
    EXPECT_TRUE(parent->ReplaceChild(other, b) == b);
    EXPECT_THAT(Children(parent), ElementsAre("a", "other", "c"));
    EXPECT_FALSE(b->GetParentNode());
    EXPECT_FALSE(b->GetNextSibling());

    // Starting from a, other, c, the first call gives b, other, c and frees a, which the second
    // then puts in the place of c.
    parent->ReplaceChild(b, a);
    parent->ReplaceChild(a, c);
    EXPECT_THAT(Children(parent), ElementsAre("b", "other", "a"));

    // A sibling replacing its neighbour.
    parent->ReplaceChild(a, other);
    EXPECT_THAT(Children(parent), ElementsAre("b", "a"));
}

TEST_F(NodeTreeTest, ReplacingANodeWithItselfKeepsItAndMarksNothing)
{
    // Both states are zeroed, since an ordinary replacement would mark the parent as well as the
    // node.
    b->GetRenderState().state = 0;
    parent->GetRenderState().state = 0;

    EXPECT_TRUE(parent->ReplaceChild(b, b) == b);

    EXPECT_THAT(Children(parent), ElementsAre("a", "b", "c"));
    EXPECT_EQ(b->GetRenderState().state, 0u);
    EXPECT_EQ(parent->GetRenderState().state, 0u);
}

TEST_F(NodeTreeTest, MarkingSetsTheBitsUpToTheFirstMarkedAncestor)
{
    const ObjectLocalPtr<TestElement> fresh = Make<TestElement>();
    // A new node carries marks before it joins a tree, so the steps below cannot count on a state
    // of 0.
    EXPECT_EQ(Marks(fresh), 0x180u);

    const ObjectLocalPtr<TestElement> grandchild = Make<TestElement>();
    b->AppendChild(grandchild);
    // Zeroed after the append, which has itself marked the nodes.
    for (const ObjectLocalPtr<TestElement>& node : {parent, b, grandchild}) {
        node->GetRenderState().state = 0;
    }
    // The node gets the mark itself, its ancestors the child form of it, which tells a pass to
    // look further down.
    grandchild->InvalidateStyle();
    EXPECT_EQ(Marks(grandchild), StyleDirty);
    EXPECT_EQ(Marks(b), ChildStyleDirty);
    EXPECT_EQ(Marks(parent), ChildStyleDirty);

    // The walk stops at the first ancestor that already has the bit.
    parent->GetRenderState().state = 0;
    grandchild->InvalidateStyle();
    EXPECT_EQ(Marks(parent), 0u);

    // b and parent are both at 0 now, so the walk climbs through both. The grandchild still has
    // its StyleDirty from before, because marks add up until they are cleared.
    b->GetRenderState().state = 0;
    grandchild->InvalidateLayout();
    EXPECT_EQ(Marks(grandchild), StyleDirty | LayoutDirty);
    EXPECT_EQ(Marks(b), ChildLayoutDirty);
    EXPECT_EQ(Marks(parent), ChildLayoutDirty);

    grandchild->InvalidatePosition();
    EXPECT_EQ(Marks(b), ChildLayoutDirty | dom::NodeState::ChildPositionDirty);
    EXPECT_TRUE(grandchild->GetRenderState().Has(dom::NodeState::PositionDirty));

    // Insertions mark the node's layout, removals the former parent's child layout, and both the child
    // list they change, also the one a moved node leaves.
    a->GetRenderState().state = 0;
    parent->GetRenderState().state = 0;
    parent->AppendChild(a);
    EXPECT_EQ(Marks(a), LayoutDirty);
    EXPECT_EQ(Marks(parent), ChildLayoutDirty | ChildListChanged);
    // Appending and then removing leaves child marks on the parent, but no mark for its own
    // layout.
    other->GetRenderState().state = 0;
    other->AppendChild(Make<TestElement>());
    other->RemoveChild(other->GetFirstChild());
    EXPECT_EQ(Marks(other), ChildLayoutDirty | ChildListChanged);
    parent->GetRenderState().state = 0;
    other->InsertBefore(a, nullptr);
    EXPECT_EQ(Marks(parent), ChildLayoutDirty | ChildListChanged);
}

// Each ancestor lists the marked child below it once, so that the passes find it without looking at its
// siblings: a parent whose own layout is redone lists none, a child that leaves is taken out, and a
// parent with too many looks at all its children instead.
TEST_F(NodeTreeTest, MarkingListsTheMarkedChildInEachAncestor)
{
    const ObjectLocalPtr<TestElement> grandchild = Make<TestElement>(L"g");
    b->AppendChild(grandchild);
    // The fixture's appends marked a, b and c, and each was listed. The insertion also gave b the
    // mark LayoutDirty, which is why b did not list its own child.
    EXPECT_THAT(Listed(parent), ElementsAre("a", "b", "c"));
    // b's own layout is redone.
    EXPECT_THAT(Listed(b), ElementsAre());
    // As after a frame.
    parent->GetRenderState().ClearMarkedChildren();
    // The state includes ListedInParent, so the list was emptied first. Zeroing the state alone
    // would leave children in the list that no longer have the bit.
    for (const ObjectLocalPtr<TestElement>& node : {parent, a, b, c, grandchild}) {
        node->GetRenderState().state = 0;
    }

    // Marks made in turn: the first lists g in b and b in parent, the second adds c, and the third
    // finds both entries present and adds nothing.
    grandchild->InvalidateStyle();
    c->InvalidatePosition();
    grandchild->InvalidateLayout();
    EXPECT_THAT(Listed(b), ElementsAre("g"));
    EXPECT_THAT(Listed(parent), ElementsAre("b", "c"));

    // A child that leaves loses its entry and its bit together. The replacement then takes b out
    // and lists c, which the insertion marked.
    parent->RemoveChild(c);
    EXPECT_THAT(Listed(parent), ElementsAre("b"));
    EXPECT_FALSE(c->GetRenderState().Has(ListedInParent));
    parent->ReplaceChild(c, b);
    EXPECT_THAT(Listed(parent), ElementsAre("c"));
    EXPECT_FALSE(b->GetRenderState().Has(ListedInParent));

    // With LayoutDirty set on b its whole content is laid out again, so marking the grandchild
    // adds no entry.
    b->GetRenderState().ClearMarkedChildren();
    b->GetRenderState().Set(LayoutDirty);
    grandchild->InvalidateStyle();
    EXPECT_THAT(Listed(b), ElementsAre());

    // The list stops at 512 entries. The other 88 of the 600 children are not in it, and
    // ManyChildrenMarked tells the passes that the list is incomplete.
    for (int child = 0; child < 600; ++child) {
        other->AppendChild(Make<TestElement>());
    }
    EXPECT_TRUE(other->GetRenderState().Has(dom::NodeState::ManyChildrenMarked));
    EXPECT_EQ(other->GetRenderState().markedChildren->size(), 512u);
    // Clearing has to reset the children's ListedInParent too; a child left with the bit would
    // count as listed and not be entered again.
    other->GetRenderState().ClearMarkedChildren();
    EXPECT_FALSE(other->GetRenderState().Has(dom::NodeState::ManyChildrenMarked));
    EXPECT_FALSE(other->GetFirstChild()->GetRenderState().Has(ListedInParent));
    other->RemoveAllChildren();
    EXPECT_THAT(Listed(other), ElementsAre());
}

TEST_F(NodeTreeTest, ContainsRootAndChildNodes)
{
    const ObjectLocalPtr<TestElement> grandchild = Make<TestElement>();
    b->AppendChild(grandchild);
    // Contains reaches any depth but is strict: a node does not contain itself, and null gives
    // false.
    EXPECT_TRUE(parent->Contains(grandchild));
    EXPECT_FALSE(parent->Contains(parent));
    EXPECT_FALSE(b->Contains(a));
    EXPECT_FALSE(parent->Contains(nullptr));
    EXPECT_TRUE(grandchild->GetRootNode() == parent);
    EXPECT_TRUE(b->IsSameNode(b));

    parent->RemoveChild(b);
    // The subtree keeps its inner links when it is taken out, so b becomes the root for itself and
    // the grandchild.
    EXPECT_TRUE(b->GetRootNode() == b);
    EXPECT_TRUE(grandchild->GetRootNode() == b);

    const ObjectLocalPtr<dom::NodeList> list = parent->GetChildNodes();
    EXPECT_FALSE((*list)[0]);
}

TEST_F(NodeTreeTest, ALinkToANodeThatIsGoneReadsEmpty)
{
    ObjectLocalPtr<TestElement> orphan = Make<TestElement>();
    {
        ObjectLocalPtr<TestElement> holder = Make<TestElement>();
        // The holder goes at the end of this block although orphan has a parent link to it: the
        // link does not keep a parent alive, and it reads as empty afterwards instead of dangling.
        holder->AppendChild(orphan);
    }
    EXPECT_FALSE(orphan->GetParentNode());
    EXPECT_TRUE(orphan->GetRootNode() == orphan);
    // A node whose parent is gone can be inserted elsewhere.
    other->AppendChild(orphan);
    EXPECT_TRUE(orphan->GetParentNode() == other);
}

// Builds and drops a long sibling chain on a thread with a small stack.
void* BuildAndDropChain(void*)
{
    // If releasing a node released its next sibling from within, this chain would nest 5000 calls
    // deep. The stack of 128 KiB leaves about 26 bytes for each, far too little for a call.
    ObjectLocalPtr<TestElement> parent = Make<TestElement>();
    for (int i = 0; i < 5000; ++i) {
        parent->AppendChild(Make<TestElement>());
    }
    // Drops the only reference to the parent, so the whole chain is released here, on the small
    // stack.
    parent.Reset();
    return nullptr;
}

TEST(NodeReleaseTest, ALongSiblingChainIsReleasedWithoutDeepNesting)
{
    // std::thread has no way to set a stack size, so the thread is made with pthread directly. An
    // overflow would end the whole process, so reaching the end is the result being tested.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 128 * 1024);
    pthread_t thread;
    // A failed start leaves no thread to join, so the test stops here.
    ASSERT_EQ(pthread_create(&thread, &attributes, BuildAndDropChain, nullptr), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(NodeReleaseTest, ANodeHeldElsewhereKeepsItsFollowingSiblings)
{
    ObjectLocalPtr<TestElement> middle = Make<TestElement>(L"middle");
    {
        ObjectLocalPtr<TestElement> parent = Make<TestElement>();
        parent->AppendChild(Make<TestElement>(L"first"));
        parent->AppendChild(middle);
        parent->AppendChild(Make<TestElement>(L"last"));
    }
    // The parent is gone, but middle's link forwards keeps last alive, as nothing else holds it.
    // The link backwards holds nothing, so first went with the parent and the link reads empty.
    ASSERT_TRUE(middle->GetNextSibling());
    EXPECT_EQ(middle->GetNextSibling()->GetNodeName(), L"last");
    EXPECT_FALSE(middle->GetPreviousSibling());
}

// Subtrees leaving a page.
class DetachTest : public ::testing::Test {
protected:
    Page page;
};

TEST_F(DetachTest, RemovingASubtreeQueuesItsRectanglesAndDisconnectsCustomElements)
{
    std::vector<std::string> journal;
    const ObjectLocalPtr<TestCustomElement> outer = Make<TestCustomElement>(L"outer-element", journal);
    const ObjectLocalPtr<TestCustomElement> inner = Make<TestCustomElement>(L"inner-element", journal, true);
    const ObjectLocalPtr<dom::Text> text = Make<dom::Text>(L"never painted");
    page.body->AppendChild(outer);
    outer->AppendChild(inner);
    outer->AppendChild(text);
    // No style pass runs here, so the elements are connected by hand. The journal is then cleared,
    // which leaves the entries of the removal alone.
    outer->SetConnected(true);
    inner->SetConnected(true);
    journal.clear();
    // Stands for an earlier paint. The text node gets no rectangle and so adds none to the queue.
    outer->GetRenderState().paintedRect = Rect(0, 0, 100, 50);
    inner->GetRenderState().paintedRect = Rect(10, 10, 20, 20);

    page.body->RemoveChild(outer);

    // The walk goes from the top down: outer is disconnected and queued before inner.
    EXPECT_THAT(journal, ElementsAre("outer-element disconnected", "inner-element disconnected"));
    EXPECT_THAT(page.document->GetDirtyRects(), ElementsAre(Rect(0, 0, 100, 50), Rect(10, 10, 20, 20)));

    // Appending it back connects nothing: the next style pass does.
    page.body->AppendChild(outer);
    EXPECT_TRUE(journal.size() == 2);
}

TEST_F(DetachTest, RemoveAllChildrenQueuesEachRectangleTwice)
{
    const ObjectLocalPtr<TestElement> first = page.Add(page.body);
    const ObjectLocalPtr<TestElement> second = page.Add(page.body);
    first->GetRenderState().paintedRect = Rect(0, 0, 10, 10);
    second->GetRenderState().paintedRect = Rect(0, 10, 10, 20);

    page.body->RemoveAllChildren();

    EXPECT_FALSE(page.body->HasChildNodes());
    EXPECT_FALSE(page.body->GetLastChild());
    EXPECT_FALSE(first->GetParentNode());
    EXPECT_FALSE(first->GetNextSibling());
    // The order is child by child, both entries of first before those of second. RemoveChild
    // queues a removed element's rectangle once, as the test above shows.
    EXPECT_THAT(page.document->GetDirtyRects(), ElementsAre(Rect(0, 0, 10, 10), Rect(0, 0, 10, 10),
                                                            Rect(0, 10, 10, 20), Rect(0, 10, 10, 20)));
}

TEST_F(DetachTest, RemovingTheFocusedElementBlursIt)
{
    const ObjectLocalPtr<TestElement> wrapper = page.Add(page.body);
    const ObjectLocalPtr<TestElement> field = page.Add(wrapper, L"input");
    field->SetTabIndex(0);
    field->Focus();
    // Without this check the ones after the removal would also hold for a field that had never had
    // the focus.
    ASSERT_TRUE(HasAll(field->GetRenderState(), dom::NodeState::Focused | dom::NodeState::CaretShown));
    std::vector<std::string> events;
    // Added after Focus, so only what the removal sends is recorded. The type is captured by copy,
    // because the loop variable is gone by the time a listener runs. The expected numbers fix the
    // order of the two events as well as their number.
    for (const dom::EventType type : {dom::EventType::FocusOut, dom::EventType::Blur}) {
        field->AddEventListener(type, L"l", [&events, type](ObjectLocalPtr<dom::Event>) {
            events.push_back(std::to_string(static_cast<int>(type)));
        }, false);
    }

    // The wrapper is removed, not the field, so the focus has to be found inside the subtree.
    page.body->RemoveChild(wrapper);

    EXPECT_FALSE(page.document->GetActiveElement());
    EXPECT_THAT(events, ElementsAre("6", "8"));
    EXPECT_FALSE(field->GetRenderState().Has(dom::NodeState::Focused));
    EXPECT_FALSE(field->GetRenderState().Has(dom::NodeState::CaretShown));
}

TEST_F(DetachTest, DetachingCountsTheStackingContextsItDetaches)
{
    const ObjectLocalPtr<TestElement> wrapper = page.Add(page.body);
    const ObjectLocalPtr<TestElement> first = page.Add(wrapper);
    const ObjectLocalPtr<TestElement> nested = page.Add(first);
    const ObjectLocalPtr<TestElement> second = page.Add(wrapper);
    const ObjectLocalPtr<dom::NodeStackingContext> root(new dom::NodeStackingContext(0, page.body));
    // Create returns the new context, so nested's becomes a child of first's, while second's sits
    // directly under root.
    root->Create(1, first)->Create(2, nested);
    root->Create(1, second);

    int count = 0;
    // Called directly because RemoveChild does not hand out the count, which DetachSubtree adds to
    // the variable passed in.
    page.body->DetachSubtree(wrapper, count);

    // The nested context went with its parent's, before the walk reached its node.
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(root->GetChildren().empty());
    for (const ObjectLocalPtr<TestElement>& node : {first, nested, second}) {
        // A node links to its context without keeping it alive, so an empty Lock shows that the
        // context is gone.
        EXPECT_FALSE(node->GetRenderState().stackingContext.Lock());
    }
}

TEST_F(DetachTest, MarksAndRectanglesReachTheDocumentOnlyFromInside)
{
    const ObjectLocalPtr<TestElement> link = page.Add(page.head, L"link");
    // Cleared so that the mark found on the document must come from the link.
    page.document->GetRenderState().state = 0;
    link->InvalidateStyleSheet();
    EXPECT_TRUE(link->GetRenderState().Has(dom::NodeState::StyleSheetDirty));
    EXPECT_TRUE(page.document->GetRenderState().Has(dom::NodeState::StyleSheetDirty));

    link->InvalidateRect(Rect(0, 0, 0, 0));
    // The third value, 4, is less than the first, 5, so this rectangle is turned inside out and
    // dropped. The one of size zero above it is still queued.
    link->InvalidateRect(Rect(5, 5, 4, 10));
    EXPECT_THAT(page.document->GetDirtyRects(), ElementsAre(Rect(0, 0, 0, 0)));

    // This element has no document to report to: both calls return without effect there, and the
    // count stays at the 1 from before.
    const ObjectLocalPtr<TestElement> outside = Make<TestElement>();
    outside->InvalidateRect(Rect(0, 0, 1, 1));
    outside->InvalidateStyleSheet();
    EXPECT_EQ(page.document->GetDirtyRects().size(), 1u);
}

TEST_F(DetachTest, RemoveEventListenersRecursiveClearsTheWholeTree)
{
    const ObjectLocalPtr<TestElement> leaf = page.Add(page.body);
    int calls = 0;
    // The three nodes have different types, so the vector names the common one, Node. They cover
    // the root of the walk, a node inside it and a leaf.
    for (const ObjectLocalPtr<Node>& node : std::vector<ObjectLocalPtr<Node>>{page.document, page.body, leaf}) {
        node->AddEventListener(dom::EventType::Click, L"l", [&calls](ObjectLocalPtr<dom::Event>) { ++calls; }, false);
    }
    Node::RemoveEventListenersRecursive(page.document);

    ObjectLocalPtr<dom::Event> event(new dom::UiEvent(dom::EventType::Click, true, true));
    // The target is set by hand because the event goes straight to PropagateEvent. All three
    // listeners share one counter, so a single one left on the event's way would show.
    event->SetTarget(leaf);
    dom::PropagateEvent(event);
    EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace norvane::tessel::test
