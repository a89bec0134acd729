/*
 * Checks how Query changes and reads the content of a page: inserting, removing, text, markup,
 * loading, cloning and dumping. Body builds a small document, ById picks nodes from it, and Tree
 * writes the result as one compact string to compare with. Node identity is checked apart from the
 * string, because a clone and its original look the same there. Shadow-root mode, set on a Query,
 * decides whether the content of a closed custom element can be reached.
 */
#include "QueryTestSupport.h"

#include "tesselcore/dom/HtmlInputElement.h"
#include "tesselcore/testsupport/TestSupport.h"
#include "tesselcore/testsupport/LogCapture.h"

#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

using namespace dom;

class QueryContentTest : public QueryTest {
protected:
    // A body with the given content; its elements are reached by id.
    Query Body(const std::wstring& markup)
    {
        // Replaces the whole document, so a test may call Body repeatedly; ById and Tree then see
        // only the newest page.
        document_ = Page(L"<body>" + markup + L"</body>");
        return Query(document_->GetBody());
    }
    Query ById(const std::wstring& id) const { return Query(document_->GetElementById(id)); }
    // Shows names, ids, classes and text but no other attributes. Children of closed hosts appear
    // too, so it can prove that they were left alone.
    std::wstring Tree() const { return Describe(document_->GetBody()); }

    ObjectLocalPtr<HtmlDocument> document_;
};

TEST_F(QueryContentTest, InsertionsGiveTheLastTargetTheNodesAndTheOthersClones)
{
    Body(L"<div id=\"t1\"/><div id=\"t2\"/><div id=\"t3\"/><div id=\"src\"><div id=\"n\"/></div>");
    const Query node = ById(L"n");
    // A mark on the original, to see further down that the clones carry its data along.
    node.Get(0).Cast<Element>()->SetData(L"k", Variant(1));
    // t1 and t2 receive clones and t3, the last target, the node itself, which thereby leaves src.
    ById(L"t1").Add(ById(L"t2")).Add(ById(L"t3")).Append(node);
    EXPECT_EQ(Tree(), L"body(div#t1(div#n),div#t2(div#n),div#t3(div#n),div#src)");
    EXPECT_EQ(ById(L"t3").Children(), node);
    EXPECT_NE(ById(L"t1").Children(), node);
    EXPECT_EQ(ById(L"t1").Children().Get(0).Cast<Element>()->GetData(L"k").GetInt(), 1);

    // A closed custom element as the last target: the node itself is inserted nowhere.
    Body(L"<div id=\"t1\"/><div id=\"t2\"/><x-closed id=\"t3\"/><div id=\"src\"><div id=\"n\"/></div>");
    // The original is reserved for the last target. That one is closed, so the node stays in src
    // although t1 and t2 still get clones.
    ById(L"t1").Add(ById(L"t2")).Add(ById(L"t3")).Append(ById(L"n"));
    EXPECT_EQ(Tree(), L"body(div#t1(div#n),div#t2(div#n),x-closed#t3,div#src(div#n))");
}

TEST_F(QueryContentTest, PrependAppendBeforeAndAfterOrder)
{
    // Prepend puts the nodes in front one after another, so A and B end up as B, A. Before, After
    // and Append keep their order.
    const std::vector<std::pair<std::function<void(Query&, const Query&)>, std::wstring>> cases = {
        {[](Query& x, const Query& nodes) { x.Parent().Prepend(nodes); }, L"body(div#p(div#B,div#A,div#X))"},
        {[](Query& x, const Query& nodes) { x.Parent().Append(nodes); }, L"body(div#p(div#X,div#A,div#B))"},
        {[](Query& x, const Query& nodes) { x.Before(nodes); }, L"body(div#p(div#A,div#B,div#X))"},
        {[](Query& x, const Query& nodes) { x.After(nodes); }, L"body(div#p(div#X,div#A,div#B))"},
    };
    for (const auto& [insert, tree] : cases) {
        // A fresh page for each case, so that no insertion builds on the one before.
        Body(L"<div id=\"p\"><div id=\"X\"/></div>");
        Query x = ById(L"X");
        insert(x, Query(L"<div id=\"A\"/><div id=\"B\"/>"));
        EXPECT_EQ(Tree(), tree);
    }

    // After the middle child the nodes go before the next sibling.
    Body(L"<div id=\"X\"/><div id=\"Y\"/>");
    ById(L"X").After(Query(L"<div id=\"A\"/>"));
    EXPECT_EQ(Tree(), L"body(div#X,div#A,div#Y)");
}

TEST_F(QueryContentTest, BeforeAndAfterSkipNodesWithoutAParent)
{
    Body(L"<div id=\"X\"/>");
    const Query detached(L"<div id=\"D\"/>");
    const Query a(L"<div id=\"A\"/>");
    // The parentless node is skipped, and X, being last, receives the node itself and not a clone.
    detached.Add(ById(L"X")).Before(a);
    EXPECT_EQ(Tree(), L"body(div#A,div#X)");
    EXPECT_FALSE(detached.Children());

    // With the parentless node last, X gets a clone and the node itself stays where it was.
    const Query b(L"<div id=\"B\"/>");
    ById(L"X").Add(detached).After(b);
    EXPECT_EQ(Tree(), L"body(div#A,div#X,div#B)");
    EXPECT_FALSE(b.Parent());
    EXPECT_NE(ById(L"X").Next(), b);

    // In shadow-root mode neither changes anything.
    Query shadow = ById(L"X");
    shadow.SetShadowRootMode(true);
    // Remove is in the chain too: in this mode X also stays in the tree.
    shadow.Before(Query(L"<div/>")).After(Query(L"<div/>")).Remove();
    EXPECT_EQ(Tree(), L"body(div#A,div#X,div#B)");
}

TEST_F(QueryContentTest, RemoveKeepsTheNodesInTheSet)
{
    Body(L"<div id=\"a\"/><div id=\"b\" class=\"x\"/><div id=\"c\"/>");
    const Query set = Query(document_, L"div");
    // Removes only the members that match; the set still counts three, so b can be found in it
    // again.
    Query(set).Remove(L".x");
    EXPECT_EQ(Tree(), L"body(div#a,div#c)");
    EXPECT_EQ(set.GetLength(), 3);
    // Removed nodes can be inserted again.
    ById(L"a").Append(set.Filter(L".x"));
    EXPECT_EQ(Tree(), L"body(div#a(div#b.x),div#c)");
    // Takes out every member, including b, which by now sits inside a.
    Query(set).Detach();
    EXPECT_EQ(Tree(), L"body");
}

TEST_F(QueryContentTest, EmptyTextAndValues)
{
    Body(L"<div id=\"a\">one<div>two</div>three</div><div id=\"b\"><div/>x</div><x-closed id=\"h\">s</x-closed>"
         L"<input id=\"i\" value=\"v\"/>");
    // Kept to show that setting text reuses the first text child instead of making a new one.
    const ObjectLocalPtr<Node> first = ById(L"a").FirstChild().Get(0);
    // Only direct text children count, so the "two" inside the nested element is left out.
    EXPECT_EQ(ById(L"a").Text(), L"onethree");
    ById(L"a").Add(ById(L"b")).Text(L"x");
    EXPECT_EQ(Tree(), L"body(div#a('x'),div#b('x'),x-closed#h('s'),input#i)");
    EXPECT_EQ(ById(L"a").FirstChild().Get(0), first);
    EXPECT_EQ(ById(L"a").FirstChild().Text(), L"x");
    EXPECT_EQ(Query(document_).Text(), L"");

    // A closed custom element is left alone outside shadow-root mode.
    EXPECT_EQ(ById(L"h").Text(), L"");
    ById(L"h").Text(L"t").Empty();
    EXPECT_EQ(Tree(), L"body(div#a('x'),div#b('x'),x-closed#h('s'),input#i)");
    Query shadow = ById(L"h");
    shadow.SetShadowRootMode(true);
    EXPECT_EQ(shadow.Text(), L"s");
    shadow.Empty();
    // The set holds a and its text child; a loses the child, and the text node itself has nothing
    // to empty.
    ById(L"a").Add(ById(L"a").FirstChild()).Empty();
    EXPECT_EQ(Tree(), L"body(div#a,div#b('x'),x-closed#h,input#i)");

    // Val reads the first element only, and a has no value. Writing below does go past a to the
    // input.
    EXPECT_EQ(ById(L"a").Add(ById(L"i")).Val(), L"");
    EXPECT_EQ(ById(L"i").Val(), L"v");
    ById(L"a").Add(ById(L"i")).Val(L"w");
    EXPECT_EQ(ById(L"i").Val(), L"w");
}

TEST_F(QueryContentTest, HtmlParsesBeforeItReplaces)
{
    Body(L"<div id=\"a\"><div id=\"old\"/></div><div id=\"b\">keep</div>");
    // The old child is a target as well, yet it drops out of the tree when a gets its new content.
    ById(L"a").Add(ById(L"a").FirstChild()).Html(L"<div id=\"n\">new</div>tail");
    EXPECT_EQ(Tree(), L"body(div#a(div#n('new'),'tail'),div#b('keep'))");

    // A fault in the markup leaves every target with its children.
    EXPECT_THROW(ById(L"a").Add(ById(L"b")).Html(L"<div></span>"), Exception);
    EXPECT_EQ(Tree(), L"body(div#a(div#n('new'),'tail'),div#b('keep'))");

    // An empty set parses nothing.
    EXPECT_NO_THROW(Query().Html(L"<div></span>"));
}

TEST_F(QueryContentTest, LoadAppendsAPageFilesBody)
{
    TempFolder base;
    WriteFile(base.Path() / "Resources" / "fragment.html", "<body><div id=\"l\"/>tail</body>");
    // Must come before Load: the path "/fragment.html" is found in the Resources folder below this
    // base.
    Loader().SetBaseUrl(base.BaseUrl());

    Body(L"<div id=\"a\">first</div><div id=\"b\"/>");
    // Load adds behind what is there, so "first" stays, and both targets get the nodes.
    ById(L"a").Add(ById(L"b")).Load(L"/fragment.html");
    EXPECT_EQ(Tree(), L"body(div#a('first',div#l,'tail'),div#b(div#l,'tail'))");

    Query loaded;
    // With no target to append to, the set itself takes the loaded nodes, and they have no parent.
    loaded.Load(L"/fragment.html");
    EXPECT_EQ(Names(loaded), L"l 'tail'");
    EXPECT_FALSE(loaded.Parent());

    const LogCapture log;
    EXPECT_THROW(ById(L"b").Load(L"/missing.html"), Exception);
    EXPECT_EQ(Tree(), L"body(div#a('first',div#l,'tail'),div#b(div#l,'tail'))");
}

TEST_F(QueryContentTest, CloneFlagsReachCloneNodeInTheirOrder)
{
    Body(L"<div id=\"a\"><div/></div>");
    const ObjectLocalPtr<Element> a = document_->GetElementById(L"a");
    a->SetData(L"k", Variant(L"v"));
    int clicks = 0;
    a->AddEventListener(EventType::Click, L"count", [&clicks](ObjectLocalPtr<Event>) { ++clicks; }, false);
    const auto click = [](const Query& query) {
        ObjectLocalPtr<Event> event(new UiEvent(EventType::Click, false, false));
        event->SetTarget(query.Get(0));
        PropagateEvent(event);
    };

    // The flags stand for data, listeners and children in that order: this clone has the data and
    // the child but does not count clicks. The one below has the listener alone.
    const Query dataOnly = ById(L"a").Clone(true, false, true);
    click(dataOnly);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(dataOnly.Get(0).Cast<Element>()->GetData(L"k").GetString(), L"v");
    EXPECT_EQ(Describe(dataOnly.Get(0)), L"div#a(div)");
    EXPECT_FALSE(dataOnly.Parent());

    const Query listenersOnly = ById(L"a").Clone(false, true, false);
    click(listenersOnly);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(listenersOnly.Get(0).Cast<Element>()->HasData(L"k"));
    EXPECT_EQ(Describe(listenersOnly.Get(0)), L"div#a");

    const LogCapture log;
    // A document cannot be cloned, and the call says so by throwing.
    EXPECT_THROW(Query(document_).Clone(true, true, true), Exception);
}

TEST_F(QueryContentTest, DumpsMarkupForDiagnosis)
{
    Body(L"<div id=\"a\">hi</div>");
    EXPECT_EQ(ById(L"a").Html(false, false), L"#1\n<div id=\"a\">\n\thi\n</div>\n\n");

    Body(L"<div id=\"a\" class=\"y x\" title=\"t\" lang=\"zh\" data-k=\"v\" tabindex=\"2\">x</div>"
         L"<x-closed id=\"h\"><div/></x-closed><input/>");
    const std::wstring uuid = document_->GetElementById(L"a")->GetUuid();
    // Classes and plain attributes come out sorted, not as written: "y x" becomes "x y", and lang
    // precedes title. The second flag adds the uuid.
    EXPECT_EQ(ById(L"a").Html(false, true),
              L"#1\n<div uuid=\"" + uuid + L"\" id=\"a\" class=\"x y\" lang=\"zh\" title=\"t\" data-k=\"v\" tabindex=2>\n"
              L"\tx\n</div>\n\n");
    // A closed host shows only the marker and hides its child. Each member of the set gets its own
    // numbered block.
    EXPECT_EQ(ById(L"h").Add(Query(document_, L"input")).Html(false, false),
              L"#1\n<x-closed id=\"h\">\n\t#shadow-root\n</x-closed>\n\n#2\n<input tabindex=0>\n</input>\n\n");
    const std::wstring open = L"#1\n<x-closed id=\"h\">\n\t#shadow-root\n\t<div>\n\t</div>\n</x-closed>\n\n";
    // The first flag opens the host, which gives the same text as shadow-root mode on the host
    // itself.
    EXPECT_EQ(ById(L"h").Html(true, false), open);
    Query shadow = ById(L"h");
    shadow.SetShadowRootMode(true);
    EXPECT_EQ(shadow.Html(false, false), open);
    // A closed host deeper down stays closed in shadow-root mode.
    Query body(document_->GetBody());
    body.SetShadowRootMode(true);
    EXPECT_NE(body.Html(false, false).find(L"\t\t#shadow-root\n\t</x-closed>"), std::wstring::npos);

    const Query text = ById(L"a").FirstChild();
    EXPECT_EQ(text.Html(false, false), L"#1\nx\n\n");
    EXPECT_EQ(Query(Page(L"")).Html(false, false), L"#1\n<#document>\n\t<html>\n\t\t<body>\n\t\t</body>\n\t</html>\n</#document>\n\n");
}

TEST_F(QueryContentTest, AnEmptySetChangesNothing)
{
    Body(L"<div id=\"a\"/>");
    Query empty;
    // The argument is a node of the page, so the tree also shows that it is not pulled out when
    // there is no target to receive it.
    empty.Append(ById(L"a")).Prepend(ById(L"a")).Before(ById(L"a")).After(ById(L"a")).Remove().Empty().Text(L"x");
    EXPECT_EQ(Tree(), L"body(div#a)");
    EXPECT_EQ(empty.Val(), L"");
    EXPECT_EQ(empty.Text(), L"");
    EXPECT_EQ(empty.Html(false, false), L"");
    EXPECT_FALSE(empty.Clone(true, true, true));
    EXPECT_FALSE(empty);
}

}  // namespace
}  // namespace norvane::tessel::test
