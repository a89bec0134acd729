/*
 * Checks how Query selects, walks and filters nodes on one parsed page that has nested closed
 * shadow roots. The fixture parses the page anew for each test, and its helpers turn an id into a
 * one-node set with shadow root mode off or on. Most checks turn a set into a string of names, so
 * one comparison covers members, order and duplicates. A node without an id shows as its node
 * name, which is why the .e element reads as div.
 */
#include "QueryTestSupport.h"

#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

using namespace dom;

// body: div#a.c (div#b.c.d ('t1'), 't2', input#i), div.e ('u'), x-closed#h (div#in.c ('s'), x-closed#h2
// (div#deep)); x-closed hosts have closed shadow roots.
class QuerySelectionTest : public QueryTest {
protected:
    void SetUp() override
    {
        // The base call comes first: it creates the loader that parses the page and registers the
        // factory behind the x-closed hosts.
        QueryTest::SetUp();
        document_ = Page(L"<body><div id=\"a\" class=\"c\"><div id=\"b\" class=\"c d\">t1</div>t2<input id=\"i\"/></div>"
                         L"<div class=\"e\">u</div><x-closed id=\"h\"><div id=\"in\" class=\"c\">s</div>"
                         L"<x-closed id=\"h2\"><div id=\"deep\"/></x-closed></x-closed></body>");
    }

    // This lookup reaches into closed shadow roots, which is how the tests start from in and deep,
    // although the selector #in over the document finds nothing.
    Query ById(const std::wstring& id) const { return Query(document_->GetElementById(id)); }
    Query Shadow(const std::wstring& id) const
    {
        Query query = ById(id);
        query.SetShadowRootMode(true);
        return query;
    }

    ObjectLocalPtr<HtmlDocument> document_;
};

TEST_F(QuerySelectionTest, SelectorsOverTheDocument)
{
    const std::wstring b = document_->GetElementById(L"b")->GetUuid();
    // Names are expected in document order. Text and everything inside h are absent, so .c gives a
    // and b but not in, and x-closed gives h but not h2. Case must match, and the compound div.c
    // selects nothing.
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"", L"html body a b i div h"},
        {L"*", L"html body a b i div h"},
        {L".c", L"a b"},
        {L"#a", L"a"},
        // The number sign alone matches the elements without an id.
        {L"#", L"html body div"},
        {L"div", L"a b div"},
        {L"x-closed", L"h"},
        {L"$" + b, L"b"},
        {L"DIV", L""},
        {L"div.c", L""},
        {L"#in", L""},
    };
    for (const auto& [selector, names] : cases) {
        EXPECT_EQ(Names(Query(document_, selector)), names) << Utility::ConvertString(selector);
    }
    EXPECT_EQ(Query(Query(document_), L"div"), Query(document_).Find(L"div"));
}

TEST_F(QuerySelectionTest, FindStartsWithTheSetsOwnNodes)
{
    EXPECT_EQ(Names(ById(L"a").Find(L"")), L"a b i");
    EXPECT_EQ(Names(ById(L"a").Find(L".c")), L"a b");
    // Below a top node only elements are searched; a top document or text node is tested alone.
    EXPECT_EQ(Names(Query(document_).Find(L"*")), L"#document");
    const Query text = ById(L"b").Next();
    EXPECT_EQ(Names(text), L"'t2'");
    EXPECT_EQ(Names(text.Find(L"*")), L"'t2'");
    // The uuid selector that finds nothing here picks the same text in the next check, because
    // Children offers text nodes to the selector too.
    EXPECT_EQ(Names(ById(L"a").Find(L"$" + text.Get(0)->GetUuid())), L"");
    EXPECT_EQ(Names(ById(L"a").Children(L"$" + text.Get(0)->GetUuid())), L"'t2'");

    // Find with a Query keeps the argument's nodes that the walk reaches, in walk order, twice when
    // reached from two top nodes.
    const Query wanted = ById(L"i").Add(Query(document_, L".e")).Add(ById(L"b")).Add(ById(L"in"));
    // The walk from a meets b before i, so the order of wanted does not matter; its other two
    // nodes lie outside the walk.
    EXPECT_EQ(Names(ById(L"a").Find(wanted)), L"b i");
    EXPECT_EQ(Names(ById(L"a").Add(ById(L"a")).Find(ById(L"b"))), L"b b");
    // Filter does no walk: it keeps the set's own order and duplicates, and it accepts in although
    // that node sits in a closed root.
    EXPECT_EQ(Names(wanted.Filter(L".c")), L"b in");
    EXPECT_EQ(Names(wanted.Add(ById(L"i")).Filter(ById(L"i"))), L"i i");
}

TEST_F(QuerySelectionTest, ChildrenAndSiblings)
{
    EXPECT_EQ(Names(ById(L"a").Children()), L"b 't2' i");
    EXPECT_EQ(Names(ById(L"a").Children(L"div")), L"b");
    EXPECT_EQ(Names(ById(L"a").FirstChild().Add(ById(L"a").LastChild())), L"b i");
    EXPECT_EQ(Names(ById(L"b").Children()), L"'t1'");
    // Next takes a text sibling, Prev only an element one.
    EXPECT_EQ(Names(ById(L"b").Next()), L"'t2'");
    // Next looks at the adjacent sibling alone: the text t2 fails the selector, and the search
    // does not go on to i.
    EXPECT_EQ(Names(ById(L"b").Next(L"input")), L"");
    EXPECT_EQ(Names(ById(L"i").Prev()), L"");
    EXPECT_EQ(Names(ById(L"b").Next().Prev()), L"b");
    EXPECT_EQ(Names(ById(L"a").Next(L".e")), L"div");
}

TEST_F(QuerySelectionTest, ParentsAndClosest)
{
    const Query siblings = ById(L"a").Add(Query(document_, L".e"));
    EXPECT_EQ(Names(siblings.Parent()), L"body body");
    EXPECT_EQ(Names(Query(document_->GetDocumentElement()).Parent()), L"#document");
    EXPECT_EQ(Names(ById(L"b").Parents()), L"a body html #document");
    // Parents leaves out the starting node while Closest tests it first, so the same selector
    // gives a here and b below.
    EXPECT_EQ(Names(ById(L"b").Parents(L"div")), L"a");
    EXPECT_EQ(Names(ById(L"b").Closest(L"div")), L"b");
    EXPECT_EQ(Names(ById(L"b").Closest(L"body")), L"body");

    // Inside a closed shadow root the climb ends at the host, which is still tested.
    EXPECT_EQ(Names(ById(L"deep").Parents()), L"h2");
    EXPECT_EQ(Names(ById(L"in").Parents()), L"h");
    EXPECT_EQ(Names(ById(L"in").Closest(L"body")), L"");
    EXPECT_EQ(Names(ById(L"in").Closest(L"x-closed")), L"h");
    // ClosestEx goes on past the hosts, from deep through h2 and h to body.
    EXPECT_EQ(Names(ById(L"deep").ClosestEx(L"body")), L"body");
    // A host itself may climb out of its own shadow root.
    EXPECT_EQ(Names(ById(L"h").Closest(L"body")), L"body");
}

TEST_F(QuerySelectionTest, ClosedShadowRootsOpenOnlyInShadowRootMode)
{
    EXPECT_EQ(Names(ById(L"h").Find(L".c")), L"");
    EXPECT_EQ(Names(ById(L"h").Children()), L"");
    EXPECT_EQ(Names(ById(L"h").FirstChild()), L"");
    // The mode opens the set's own hosts only: a host deeper inside stays closed.
    EXPECT_EQ(Names(Shadow(L"h").Find(L"*")), L"h in h2");
    EXPECT_EQ(Names(Shadow(L"h").Find(L"#deep")), L"");
    EXPECT_EQ(Names(Shadow(L"h").Children()), L"in h2");
    EXPECT_EQ(Names(Shadow(L"h").FirstChild().Add(Shadow(L"h").LastChild())), L"in h2");
    // The first Find returns a set with the mode off; the second still gives in, because a walk
    // starts with the set's own nodes.
    EXPECT_EQ(Names(Shadow(L"h").Find(L".c").Find(L"")), L"in");

    // Sideways and upward the mode gives nothing, and Closest tests only the nodes themselves.
    EXPECT_EQ(Names(Shadow(L"b").Next()), L"");
    EXPECT_EQ(Names(Shadow(L"i").Prev()), L"");
    EXPECT_EQ(Names(Shadow(L"b").Parent()), L"");
    EXPECT_EQ(Names(Shadow(L"b").Parents()), L"");
    EXPECT_EQ(Names(Shadow(L"b").Closest(L"div")), L"b");
    EXPECT_EQ(Names(Shadow(L"b").Closest(L"body")), L"");
    EXPECT_EQ(Names(Shadow(L"b").ClosestEx(L"body")), L"body");
}

TEST_F(QuerySelectionTest, PositionsEqualityAndCopies)
{
    const Query divs(document_, L"div");
    EXPECT_EQ(divs.GetLength(), 3);
    // Negative positions count from the end: with three members, -1 is index 2 and -3 is index 0,
    // while -4 falls before the start and gives an empty set. Get does not count backwards, so -1
    // gives no node.
    EXPECT_EQ(Names(divs.Eq(-1)), L"div");
    EXPECT_EQ(Names(divs.Eq(-3)), L"a");
    EXPECT_EQ(Names(divs.Eq(1)), L"b");
    EXPECT_FALSE(divs.Eq(3));
    EXPECT_FALSE(divs.Eq(-4));
    EXPECT_FALSE(divs.Get(-1));
    EXPECT_FALSE(divs.Get(3));
    EXPECT_EQ(divs.Get().size(), 3u);

    EXPECT_EQ(ById(L"a"), ById(L"a"));
    EXPECT_NE(ById(L"a").Add(ById(L"b")), ById(L"b").Add(ById(L"a")));
    EXPECT_NE(ById(L"a"), Shadow(L"a"));
    // New Queries have the mode off.
    EXPECT_EQ(Shadow(L"a").Find(L"#a"), ById(L"a"));

    Query source = Shadow(L"a");
    const Query copy = source;
    EXPECT_EQ(copy, source);
    Query moved = std::move(source);
    EXPECT_EQ(moved, copy);
    // A moved-from set has no nodes left but still differs from a new Query, so being empty is not
    // enough to be equal.
    EXPECT_FALSE(source);
    EXPECT_NE(source, Query());

    const Query empty;
    for (const Query& result : {empty.Find(L""), empty.Children(), empty.FirstChild(), empty.Next(), empty.Prev(),
                                empty.Parent(), empty.Parents(), empty.Closest(L""), empty.Eq(0), empty.Filter(L"")}) {
        EXPECT_FALSE(result);
    }
    EXPECT_EQ(empty.GetLength(), 0);
}

TEST_F(QuerySelectionTest, ConstructorsTakeWhatTheyApplyTo)
{
    const ObjectLocalPtr<Element> a = document_->GetElementById(L"a");
    const ObjectLocalPtr<Node> text = ById(L"b").Next().Get(0);
    // The handle's static type matters: as an EventTarget the text gives an empty set, while the
    // same text passed as a Node is kept.
    EXPECT_EQ(Names(Query(ObjectLocalPtr<EventTarget>(a))), L"a");
    EXPECT_EQ(Names(Query(ObjectLocalPtr<EventTarget>(text))), L"");
    EXPECT_EQ(Names(Query(ObjectLocalPtr<EventTarget>())), L"");
    EXPECT_EQ(Names(Query(text)), L"'t2'");
    EXPECT_EQ(Names(Query(ObjectLocalPtr<Element>())), L"");
    EXPECT_EQ(Names(Query(std::vector<ObjectLocalPtr<Element>>{a, nullptr, a})), L"a a");
    EXPECT_EQ(Names(Query(document_->GetBody())), L"body");
}

TEST_F(QuerySelectionTest, MarkupGivesTheBodysTopLevelNodesDetached)
{
    const Query fragment(L"<div id=\"x\"></div>text<div id=\"y\"/>");
    EXPECT_EQ(Names(fragment), L"x 'text' y");
    EXPECT_FALSE(fragment.Parent());
    EXPECT_FALSE(fragment.Get(0)->GetNextSibling());
    EXPECT_FALSE(fragment.Get(2)->GetPreviousSibling());

    EXPECT_FALSE(Query(L"<head></head>"));
    EXPECT_EQ(Names(Query(L"<x-closed id=\"c\"><div/></x-closed>")), L"c");
    try {
        Query(L"<link/>");
        ADD_FAILURE() << "parsed";
    } catch (const Exception& failure) {
        // The whole message is compared, position included: the closing bracket is the seventh
        // character of the markup, hence column 7.
        EXPECT_EQ(failure.GetMessageAsString(),
                  L"ParseError: Unexpected '>' in / on line 1 column 7, <link> tag is not child of HEAD tag.");
    }
}

}  // namespace
}  // namespace norvane::tessel::test
