/*
 * Guards against stack overflow on deep or long trees, both when parsing and when releasing nodes.
 * Pages read from text have a nesting limit, while trees built by code have none, so their release
 * must not recurse once per node. Jobs therefore run on threads with a small stack, where such
 * recursion would crash. A last test keeps the check against cycles in the tree.
 */
#include "DomTestSupport.h"

#include "tesselcore/dom/HtmlDocument.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

namespace norvane::tessel::test {
namespace {

// A body of depth nested divs with a text in the innermost one.
std::wstring NestedDivs(int depth, const std::wstring& after = L"")
{
    std::wstring text = L"<html><body>";
    for (int level = 0; level < depth; ++level) {
        text += L"<div>";
    }
    text += L"x";
    for (int level = 0; level < depth; ++level) {
        text += L"</div>";
    }
    return text + after + L"</body></html>";
}

// Gives the message of the parse error, or an empty string when the text parses, so an unexpected
// success fails the comparison.
std::wstring ParseFailure(const std::wstring& text)
{
    try {
        ResourceLoader().ParseHtml(text, L"/deep.html");
    } catch (const Exception& failure) {
        return failure.GetMessageAsString();
    }
    return L"";
}

// Runs the job on a thread of its own with a stack of the given size.
void RunWithStack(std::size_t bytes, const std::function<void()>& job)
{
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
    pthread_t thread;
    // A thread function takes one plain pointer, so the job is copied to the heap and the thread
    // deletes it once it has run.
    auto* copy = new std::function<void()>(job);
    // It captures nothing, which is what lets it convert to the function pointer that
    // pthread_create needs.
    const auto run = [](void* argument) -> void* {
        auto* function = static_cast<std::function<void()>*>(argument);
        (*function)();
        delete function;
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, copy), 0);
    // Waits for the job, so references it captured stay valid while it runs.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(DeepTree, APageNestsAtMost512ElementsInsideItsBody)
{
    const ObjectLocalPtr<dom::HtmlDocument> document = ResourceLoader().ParseHtml(NestedDivs(512), L"/deep.html");
    ObjectLocalPtr<dom::Node> node = document->GetBody();
    int depth = 0;
    // Follows first children down and stops at the text inside the innermost div.
    while (node->GetFirstChild() && node->GetFirstChild()->GetNodeType() == dom::NodeType::Element) {
        node = node->GetFirstChild();
        ++depth;
    }
    EXPECT_EQ(depth, 512);
    // The dump walks the whole depth.
    const std::wstring dump = Query(document->GetBody()).Html(false, false);
    int opened = 0;
    // End tags begin with "</div" and do not match, so each div counts once.
    for (std::size_t at = dump.find(L"<div"); at != std::wstring::npos; at = dump.find(L"<div", at + 1)) {
        ++opened;
    }
    EXPECT_EQ(opened, 512);

    // The 513th start tag is refused at its '>', column 12 + 512 * 5 + 5.
    const std::wstring refusal =
        L"ParseError: Unexpected '>' in /deep.html on line 1 column 2577, element nesting too deep.";
    EXPECT_EQ(ParseFailure(NestedDivs(513)), refusal);
    // Far deeper nesting ending in a stray end tag fails the same way, and its half-built tree goes.
    EXPECT_EQ(ParseFailure(NestedDivs(8000, L"</div>")), refusal);
}

TEST(DeepTree, LongChainsAndDeepTreesAreReleasedOnASmallStack)
{
    // For 100000 nodes this leaves under 3 bytes of stack each, so one call frame per node cannot
    // fit.
    constexpr std::size_t kSmallStack = 256 * 1024;
    RunWithStack(kSmallStack, [] {
        ObjectLocalPtr<dom::Node> parent = Make<TestElement>();
        // A long row of siblings: here the danger is a release that recurses from each node to the
        // next.
        for (int i = 0; i < 100000; ++i) {
            parent->AppendChild(Make<TestElement>());
        }
        EXPECT_EQ(parent->GetLastChild()->GetParentNode(), parent);
        parent.Reset();
    });
    RunWithStack(kSmallStack, [] {
        const ObjectLocalPtr<dom::HtmlDocument> document =
            ResourceLoader().ParseHtml(NestedDivs(512), L"/deep.html");
        EXPECT_TRUE(document->GetBody()->HasChildNodes());
    });
    RunWithStack(kSmallStack, [] {
        // Trees built by code are not limited.
        ObjectLocalPtr<dom::Node> root = Make<TestElement>();
        ObjectLocalPtr<dom::Node> leaf = root;
        for (int i = 0; i < 100000; ++i) {
            // AppendChild returns the node it added, so each round goes one level deeper.
            leaf = leaf->AppendChild(Make<TestElement>());
        }
        // The leaf goes first, so dropping the root then releases the whole chain in one go.
        leaf.Reset();
        root.Reset();
    });
}

TEST(DeepTree, ANodeWithChildrenStillCannotBecomeItsOwnDescendant)
{
    const ObjectLocalPtr<dom::Node> top = Make<TestElement>();
    const ObjectLocalPtr<dom::Node> middle = top->AppendChild(Make<TestElement>());
    const ObjectLocalPtr<dom::Node> bottom = middle->AppendChild(Make<TestElement>());
    // top is two levels above bottom, so this would close a cycle; the next call tries the
    // shortest one, a node inside itself.
    EXPECT_THROW(bottom->AppendChild(top), Exception);
    EXPECT_THROW(bottom->AppendChild(bottom), Exception);
    // The refused calls must leave the tree as it was.
    EXPECT_EQ(bottom->GetParentNode(), middle);
    EXPECT_FALSE(bottom->HasChildNodes());
}

}  // namespace
}  // namespace norvane::tessel::test
