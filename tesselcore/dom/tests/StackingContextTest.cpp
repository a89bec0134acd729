/*
 * Checks three pieces of layout state: the tree of stacking contexts, the client area of an
 * element, and the lookup of CSS custom variables. Contexts are made with Create, which also links
 * each one to its node, and taken out with Detach. A parent keeps its children alive, while a node
 * reaches its context only through a link that has to be locked, so the tests watch which handle
 * is the last one.
 */
#include "DomTestSupport.h"

#include "tesselcore/dom/NodeStackingContext.h"
#include "tesselcore/render/NodeStyleContext.h"
#include "tesselcore/testsupport/CssVariableTexts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

using dom::NodeStackingContext;

// A root context for a body.
class StackingContextTest : public ::testing::Test {
protected:
    // body stands above root because members are initialized in the order of declaration and root
    // takes body.
    ObjectLocalPtr<TestElement> body = Make<TestElement>(L"body");
    ObjectLocalPtr<NodeStackingContext> root{new NodeStackingContext(0, body)};
};

TEST_F(StackingContextTest, ChildrenAreOrderedByZThenByCreation)
{
    std::vector<ObjectLocalPtr<TestElement>> nodes;
    for (const float z : {5.0f, 0.0f, 5.0f, -1.0f}) {
        nodes.push_back(Make<TestElement>());
        const ObjectLocalPtr<NodeStackingContext> context = root->Create(z, nodes.back());
        EXPECT_TRUE(nodes.back()->GetRenderState().stackingContext.Lock() == context);
        EXPECT_TRUE(context->GetParent() == root);
        EXPECT_EQ(context->GetChanged(), 0);
    }

    // The pairs hold the node as well as z, so the two contexts with z 5 prove the tie rule:
    // nodes[0] was created before nodes[2] and stays ahead.
    std::vector<std::pair<float, dom::Node*>> order;
    for (const ObjectLocalPtr<NodeStackingContext>& child : root->GetChildren()) {
        order.emplace_back(child->GetZ(), child->GetNode().Get());
    }
    const std::vector<std::pair<float, dom::Node*>> expected = {
        {-1.0f, nodes[3].Get()}, {0.0f, nodes[1].Get()}, {5.0f, nodes[0].Get()}, {5.0f, nodes[2].Get()}};
    EXPECT_EQ(order, expected);
}

TEST_F(StackingContextTest, DetachingLeavesTheParentAndDropsTheChildren)
{
    const ObjectLocalPtr<TestElement> node = Make<TestElement>();
    const ObjectLocalPtr<TestElement> inner = Make<TestElement>();
    const ObjectLocalPtr<NodeStackingContext> context = root->Create(1, node);
    // The returned handle is dropped, so the parent's list alone keeps this child alive; that is
    // why inner's link locks to nothing once the parent is detached.
    context->Create(2, inner);

    context->Detach();
    EXPECT_TRUE(root->GetChildren().empty());
    EXPECT_FALSE(context->GetParent());
    EXPECT_TRUE(context->GetChildren().empty());
    EXPECT_FALSE(inner->GetRenderState().stackingContext.Lock());
    // The context lives while a handle holds it, and keeps its node.
    EXPECT_TRUE(context->GetNode() == node);

    context->Detach();
    EXPECT_TRUE(root->GetChildren().empty());
}

TEST_F(StackingContextTest, ADetachedContextHeldOnlyByItsParentGoesSafely)
{
    const ObjectLocalPtr<TestElement> node = Make<TestElement>();
    root->Create(1, node);
    ObjectLocalPtr<NodeStackingContext> context = node->GetRenderState().stackingContext.Lock();
    NodeStackingContext* raw = context.Get();
    context.Reset();

    // Leaving root's list drops the last strong handle while Detach is still running on the
    // object, so raw dangles afterwards and only root and node may be read.
    raw->Detach();

    EXPECT_TRUE(root->GetChildren().empty());
    EXPECT_FALSE(node->GetRenderState().stackingContext.Lock());
}

TEST(ClientAreaTest, TheClientAreaLiesInsideTheBordersAndOutsideTheScrollbars)
{
    const ObjectLocalPtr<TestElement> element = Make<TestElement>();
    dom::NodeRenderState& state = element->GetRenderState();
    state.absoluteX = 10;
    state.absoluteY = 20;
    state.width = 100;
    state.height = 50;
    state.MutableStyle().borderLeftWidth = 1;
    state.MutableStyle().borderTopWidth = 2;
    state.MutableStyle().borderRightWidth = 3;
    state.MutableStyle().borderBottomWidth = 4;
    state.verticalScrollbarWidth = 8;
    state.horizontalScrollbarHeight = 6;

    struct Case {
        float x;
        float y;
        bool inside;
    };
    // The edges belong to the area: x runs from 10+1=11 to 10+100-3-8=99, and y from 20+2=22 to
    // 20+50-4-6=60.
    for (const Case& c : {Case{11, 22, true}, Case{10.5f, 22, false}, Case{11, 21.5f, false}, Case{99, 60, true},
                          Case{100, 60, false}, Case{99, 61, false}}) {
        EXPECT_EQ(element->IsPointInClientArea(c.x, c.y), c.inside) << c.x << "," << c.y;
    }
}

TEST(StyleContextTest, CustomVariablesAreLookedUpByTheirWholeNameInTheInnermostScopeThatDeclaresThem)
{
    using Variables = cssom::CssCustomVariables;
    dom::NodeStyleContext context;
    EXPECT_EQ(context.GetCssCustomVariable(L"--gap"), L"");
    const auto outer =
        std::make_shared<const Variables>(DeclaredVariables({{L"--gap", L"8px"}, {L"--fg", L"red"}}), nullptr);
    context.customProperties =
        std::make_shared<const Variables>(DeclaredVariables({{L"--fg", L"blue"}, {L"--pad", L"2px"}}), outer);
    // The inner scope is searched before the outer one, so --fg gives blue while --gap comes from
    // outside; gap without its dashes is a different name.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"--gap", L"8px"}, {L"--fg", L"blue"}, {L"--pad", L"2px"}, {L"gap", L""}, {L"--missing", L""},
    };
    for (const auto& [name, value] : cases) {
        EXPECT_EQ(context.GetCssCustomVariable(name), value) << Utility::ConvertString(name);
    }
    EXPECT_EQ(**outer->Find(L"--fg"), L"red");
}

}  // namespace
}  // namespace norvane::tessel::test
