/*
 * Runs the attribute, class, data, style, geometry, event, focus and host-call methods of Query
 * against one page that is built anew for every test. Tests pick nodes with Get, Ids and Tail, act
 * on them through a Query, then read the outcome from the elements themselves or from the journals
 * of the two factories, closed_ and open_. Sets often mix elements with a text node or with
 * elements that are no hosts, to show which members a method passes over and which one it reads.
 * Ids follow the live document, so a test that renames an element must look it up by the new id
 * afterwards.
 */
#include "QueryTestSupport.h"

#include "tesselcore/dom/Attr.h"
#include "tesselcore/dom/CssStyleDeclaration.h"
#include "tesselcore/dom/CustomEvent.h"
#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/dom/HtmlInputElement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

using namespace dom;
using cssom::CssPropertyName;
using cssom::Length;
using cssom::Unit;
using ::testing::ElementsAre;

// body: div#d.a, div#ab.a.b, div#b.b, input#i, x-closed#h1 (x-closed#h1in), x-closed#h2, div#wrap
// (x-open#o), then a text node.
class QueryAttributeTest : public QueryTest {
protected:
    void SetUp() override
    {
        QueryTest::SetUp();
        // The nested h1in shows whether a call goes down into a closed host, and the trailing text
        // must stay the last child of the body because Tail() finds it there.
        document_ = Page(L"<body><div id=\"d\" class=\"a\"></div><div id=\"ab\" class=\"a b\"></div>"
                         L"<div id=\"b\" class=\"b\"></div><input id=\"i\" placeholder=\"type here\"/>"
                         L"<x-closed id=\"h1\"><x-closed id=\"h1in\"></x-closed></x-closed><x-closed id=\"h2\"></x-closed>"
                         L"<div id=\"wrap\"><x-open id=\"o\"></x-open></div>tail</body>");
    }

    ObjectLocalPtr<Element> Get(const std::wstring& id) const { return document_->GetElementById(id); }
    // The elements of the ids, in order.
    Query Ids(std::initializer_list<const wchar_t*> ids) const
    {
        Query set;
        for (const wchar_t* id : ids) {
            // Add works on a const set and returns the larger one, so the result has to be
            // assigned. The set keeps the order of the ids, not of the document: h2, d, h1 are
            // later asked in that order.
            set = set.Add(Query(Get(id)));
        }
        return set;
    }
    // A node that is not an element; put in front of a set it separates methods that read only the
    // first node from those that look further.
    Query Tail() const { return Query(document_->GetBody()->GetLastChild()); }
    // The cast is unchecked and the lookup is dereferenced at once, so the id must belong to an
    // x-closed or x-open element of the current document.
    TestCustomElement& Custom(const std::wstring& id) const { return static_cast<TestCustomElement&>(*Get(id)); }

    ObjectLocalPtr<HtmlDocument> document_;
};

TEST_F(QueryAttributeTest, ClassNamesSplitAtBlanksAndHasClassWantsThemAllOnOneElement)
{
    // The element ab carries both names; in the next set d has only a and b has only b, which is
    // not enough.
    EXPECT_TRUE(Ids({L"d", L"ab"}).HasClass(L"a b"));
    EXPECT_FALSE(Ids({L"d", L"b"}).HasClass(L"a b"));
    EXPECT_TRUE(Tail().Add(Ids({L"b"})).HasClass(L"b"));
    EXPECT_FALSE(Query().HasClass(L"a"));

    // Leading blanks and runs make no names; a trailing blank adds the empty name.
    Ids({L"d", L"b"}).AddClass(L"  x  y ");
    EXPECT_EQ(Get(L"d")->GetClass(), (std::set<std::wstring>{L"", L"a", L"x", L"y"}));
    EXPECT_EQ(Get(L"b")->GetClass(), (std::set<std::wstring>{L"", L"b", L"x", L"y"}));
    // The trailing blank asks for the empty name as well, and d has it from the AddClass call
    // above.
    EXPECT_TRUE(Ids({L"d"}).HasClass(L"x y "));
    // Takes away x and the empty name, so of the four names only a and y remain.
    Ids({L"d"}).RemoveClass(L"x ");
    EXPECT_EQ(Get(L"d")->GetClass(), (std::set<std::wstring>{L"a", L"y"}));
}

TEST_F(QueryAttributeTest, AttrReadsAndWritesIdTypeAndPlaceholderApartFromTheAttributeTable)
{
    const Query pair = Ids({L"d", L"i"});
    // d comes first but has no placeholder, so the read goes on to the input. In the next line the
    // text node is passed over in the same way and d answers.
    EXPECT_EQ(pair.Attr(L"placeholder"), L"type here");
    EXPECT_EQ(Tail().Add(pair).Attr(L"id"), L"d");

    // The copy refers to the same elements as pair, so what is written through it shows in later
    // reads of pair's elements.
    Query(pair).Attr(L"title", L"t").Attr(L"placeholder", L"p2").Attr(L"type", L"password");
    EXPECT_EQ(Tail().Add(Ids({L"i", L"d"})).Attr(L"title"), L"t");
    const auto& input = static_cast<const HtmlInputElement&>(*Get(L"i"));
    EXPECT_EQ(input.GetPlaceholder(), L"p2");
    EXPECT_EQ(input.GetInputType(), HtmlInputElementType::Password);
    // d is no input: placeholder and type written to it vanish instead of becoming plain
    // attributes. On the input the type is kept in its own field, outside the attribute table.
    EXPECT_FALSE(Get(L"d")->HasAttribute(L"placeholder"));
    EXPECT_FALSE(Get(L"d")->HasAttribute(L"type"));
    EXPECT_FALSE(input.HasAttribute(L"type"));
    // Type names are matched with their case, so "Text" is ignored and the input stays a password
    // field until "text" is written.
    Query(pair).Attr(L"type", L"Text");
    EXPECT_EQ(input.GetInputType(), HtmlInputElementType::Password);
    Query(pair).Attr(L"type", L"text");
    EXPECT_EQ(input.GetInputType(), HtmlInputElementType::Text);

    // "class" is a plain attribute; "id" is the element's id.
    Ids({L"b"}).Attr(L"class", L"zz").Attr(L"id", L"b2");
    EXPECT_EQ(Get(L"b2")->GetAttribute(L"class"), L"zz");
    EXPECT_EQ(Get(L"b2")->GetClass(), (std::set<std::wstring>{L"b"}));
    // Writing "id" renames the element, which is why it is now found as b2, and leaves no entry in
    // the attribute table.
    EXPECT_FALSE(Get(L"b2")->HasAttribute(L"id"));
    EXPECT_EQ(Ids({L"b2"}).Attr(L"id"), L"b2");
}

TEST_F(QueryAttributeTest, AttributeListsDataAndCustomAttributesReachConnectedCustomElementsOnce)
{
    for (const wchar_t* id : {L"h1", L"h1in", L"h2", L"o"}) {
        Get(id)->SetConnected(true);
    }
    // Cleared after connecting, so that the journals hold only what the attribute calls below
    // cause.
    closed_->journal.clear();
    open_->journal.clear();

    // One list makes one notice naming k and m together; the id is applied as the element's id and
    // is not part of the notice.
    Ids({L"h2"}).Attr(std::vector<Attr>{Attr(L"id", L"h3"), Attr(L"k", L"1"), Attr(L"m", L"2")});
    EXPECT_THAT(closed_->journal, ElementsAre("x-closed changed k,m"));
    EXPECT_EQ(Get(L"h3")->GetAttribute(L"k"), L"1");
    EXPECT_FALSE(Get(L"h3")->HasAttribute(L"id"));

    const Query body(document_, L"body");
    // The body is no custom element, and without the flag its descendants are not looked at, so
    // nothing changes.
    Query(body).CustomAttr(L"q", L"1");
    EXPECT_FALSE(Get(L"h1")->HasAttribute(L"q"));
    // With the flag the call reaches all hosts below the body, h1in inside the closed h1 included.
    // The selector in the next call narrows that to h1in, whose value goes from 2 to 3.
    Query(body).CustomAttr(L"q", L"2", true);
    Query(body).CustomAttr(L"q", L"3", true, L"#h1in");
    // Without the flag only hosts in the set itself count: h1 gets r, while d is skipped and the
    // nested h1in is not reached.
    Ids({L"h1", L"d"}).CustomAttr(L"r", L"4");
    EXPECT_EQ(Get(L"h1")->GetAttribute(L"q"), L"2");
    EXPECT_EQ(Get(L"h1in")->GetAttribute(L"q"), L"3");
    EXPECT_EQ(Get(L"h3")->GetAttribute(L"q"), L"2");
    EXPECT_EQ(Get(L"o")->GetAttribute(L"q"), L"2");
    EXPECT_EQ(Get(L"h1")->GetAttribute(L"r"), L"4");
    EXPECT_FALSE(Get(L"h1in")->HasAttribute(L"r"));
    EXPECT_FALSE(Get(L"d")->HasAttribute(L"r"));
    // One notice for k and m, three for q=2 on h1, h1in and h3, one for q=3 on h1in and one for r
    // on h1 make six.
    EXPECT_EQ(closed_->journal.size(), 6u);
    EXPECT_THAT(open_->journal, ElementsAre("x-open changed q"));

    Tail().Add(Ids({L"d", L"b"})).Data(L"n", Variant(5));
    EXPECT_EQ(Ids({L"b"}).Data(L"n").GetInt(), 5);
    // Unlike Attr, Data reads the first node only, so a text node in front gives null. Uuid reads
    // the first node too, but a text node has one to give.
    EXPECT_TRUE(Tail().Add(Ids({L"d"})).Data(L"n").IsNull());
    EXPECT_EQ(Tail().Add(Ids({L"d"})).Uuid(), document_->GetBody()->GetLastChild()->GetUuid());
}

TEST_F(QueryAttributeTest, InlineStyleComesBeforeTheComputedValueAndShowAndHideKeepToTheirProperty)
{
    // The computed style is set by hand, so the inline and the computed value can differ without
    // any style sheet.
    ObjectLocalPtr<cssom::CssStyleDeclaration> computed(new cssom::CssStyleDeclaration);
    computed->SetProperty(CssPropertyName::Width, Variant(Length(10, Unit::Pixels)));
    computed->SetProperty(CssPropertyName::Display, Variant(cssom::CssPropertyEnum(1)));
    Get(L"d")->SetComputedStyle(computed);
    Query d = Ids({L"d"});
    // Captures d by reference, so each call reads the style as it is at that moment.
    const auto keyword = [&d](CssPropertyName name) { return d.Css(name).GetCssEnum().value; };

    EXPECT_EQ(d.Css(CssPropertyName::Width).GetCssLength(), Length(10, Unit::Pixels));
    d.Width(20);
    EXPECT_EQ(d.Css(CssPropertyName::Width).GetCssLength(), Length(20, Unit::Pixels));
    // A null value takes the inline width away, and the computed 10 pixels show through again.
    d.Css(CssPropertyName::Width, Variant());
    EXPECT_EQ(d.Css(CssPropertyName::Width).GetCssLength(), Length(10, Unit::Pixels));

    d.Hide();
    EXPECT_TRUE(d.IsDisplayNone());
    d.Show();
    // The computed display is 1, so a reading of 4 means that Show leaves an inline value behind
    // instead of only dropping the one set by Hide.
    EXPECT_EQ(keyword(CssPropertyName::Display), 4);
    // With true, Hide2 and Show2 work on visibility and leave display as it is; Show2(false) works
    // on display.
    d.Hide2(true);
    EXPECT_TRUE(d.IsVisibilityHidden());
    EXPECT_EQ(keyword(CssPropertyName::Display), 4);
    d.Hide();
    // Both properties hide the element here. This call lifts only the visibility, so display still
    // reads none until Show2(false).
    d.Show2(true);
    EXPECT_FALSE(d.IsVisibilityHidden());
    EXPECT_TRUE(d.IsDisplayNone());
    d.Show2(false);
    EXPECT_FALSE(d.IsDisplayNone());

    d.Offset(tessel::Offset(3, 4));
    EXPECT_EQ(d.Css(CssPropertyName::Left).GetCssLength(), Length(3, Unit::Pixels));
    EXPECT_EQ(d.Css(CssPropertyName::Top).GetCssLength(), Length(4, Unit::Pixels));
    // Rect takes edges, not sizes: this one is 11 - 1 = 10 wide and 32 - 2 = 30 high. Height(7)
    // comes later in the chain, so the height reads 7.
    d.OffsetRect(Rect(1, 2, 11, 32)).Height(7);
    EXPECT_EQ(d.Css(CssPropertyName::Left).GetCssLength(), Length(1, Unit::Pixels));
    EXPECT_EQ(d.Css(CssPropertyName::Top).GetCssLength(), Length(2, Unit::Pixels));
    EXPECT_EQ(d.Css(CssPropertyName::Width).GetCssLength(), Length(10, Unit::Pixels));
    EXPECT_EQ(d.Css(CssPropertyName::Height).GetCssLength(), Length(7, Unit::Pixels));
    EXPECT_TRUE(Tail().Add(d).Css(CssPropertyName::Width).IsNull());
}

TEST_F(QueryAttributeTest, GeometryReadsTheLastLayoutOfTheFirstElement)
{
    // Filled in by hand in place of a layout run; the reference stays in use below to see what the
    // scroll setters store.
    NodeRenderState& state = Get(L"d")->GetRenderState();
    state.width = 100;
    state.height = 60;
    state.MutableStyle().borderTopWidth = state.MutableStyle().borderRightWidth =
        state.MutableStyle().borderBottomWidth = state.MutableStyle().borderLeftWidth = 1;
    state.MutableStyle().paddingTop = state.MutableStyle().paddingRight = state.MutableStyle().paddingBottom =
        state.MutableStyle().paddingLeft = 5;
    state.verticalScrollbarWidth = 8;
    state.horizontalScrollbarHeight = 4;
    state.absoluteX = 10;
    state.absoluteY = 20;
    state.x = 3;
    state.y = 4;
    state.MutableRare().scrollTop = 7;
    state.MutableRare().scrollLeft = 2;
    state.MutableRare().scrollTopMax = 50;
    state.MutableRare().scrollLeftMax = 30;
    Query d = Ids({L"d", L"b"});

    EXPECT_EQ(d.Width(), 100);
    EXPECT_EQ(d.Height(), 60);
    // 100 less two borders of 1, two paddings of 5 and the vertical scrollbar of 8 is 80. The
    // height below is 60 - 2 - 10 - 4 = 44, with the horizontal scrollbar.
    EXPECT_EQ(d.ContentWidth(), 80);
    EXPECT_EQ(d.ContentHeight(), 44);
    EXPECT_EQ(d.Offset().x, 10);
    EXPECT_EQ(d.Offset().y, 20);
    // Edges again, from the absolute position: 10 + 100 = 110 and 20 + 60 = 80. Position below
    // reads x and y instead of the absolute pair.
    EXPECT_EQ(d.OffsetRect(), Rect(10, 20, 110, 80));
    EXPECT_EQ(d.Position().x, 3);
    EXPECT_EQ(d.Position().y, 4);
    EXPECT_EQ(d.ScrollTop(), 7);
    EXPECT_EQ(d.ScrollLeft(), 2);
    EXPECT_EQ(d.ScrollTopMax(), 50);
    EXPECT_EQ(d.ScrollLeftMax(), 30);

    int scrolls = 0;
    d.Scroll([&scrolls](ObjectLocalPtr<Event>) { ++scrolls; });
    // Scroll positions are cut to whole numbers and kept between 0 and the maximum: 12.9 becomes
    // 12, -3.7 becomes 0, and 40 to the left becomes 30.
    d.ScrollTop(12.9f);
    EXPECT_EQ(state.Rare().scrollTop, 12);
    d.ScrollTop(-3.7f);
    EXPECT_EQ(state.Rare().scrollTop, 0);
    d.ScrollLeft(40);
    EXPECT_EQ(state.Rare().scrollLeft, 30);
    // Three setter calls give three events in total, although the listener is bound to b as well.
    EXPECT_EQ(scrolls, 3);
}

TEST_F(QueryAttributeTest, ReadersOfAnEmptySetOrOfANonElementGiveNeutralValues)
{
    // Gives d a width that would show up below if a reader went past the text node to the first
    // element.
    Get(L"d")->GetRenderState().width = 100;
    for (const Query& set : {Query(), Tail().Add(Ids({L"d"}))}) {
        EXPECT_EQ(set.Width(), 0);
        EXPECT_EQ(set.Height(), 0);
        EXPECT_EQ(set.ContentWidth(), 0);
        EXPECT_EQ(set.ContentHeight(), 0);
        EXPECT_EQ(set.Offset().x + set.Offset().y + set.Position().x + set.Position().y, 0);
        EXPECT_EQ(set.OffsetRect(), Rect());
        EXPECT_EQ(set.ScrollTop() + set.ScrollLeft() + set.ScrollTopMax() + set.ScrollLeftMax(), 0);
        EXPECT_TRUE(set.Css(CssPropertyName::Display).IsNull());
        EXPECT_TRUE(set.Data(L"n").IsNull());
        EXPECT_FALSE(set.IsDisplayNone());
        EXPECT_FALSE(set.IsVisibilityHidden());
        EXPECT_FALSE(set.IsFocus());
    }
    EXPECT_EQ(Query().Attr(L"id"), L"");
    EXPECT_EQ(Query().Uuid(), L"");
    EXPECT_EQ(Query().Call(L"f", L""), L"");
    // Neither element is a host, so nobody is asked and the answer is the empty string.
    EXPECT_EQ(Ids({L"d", L"i"}).Call(L"f", L""), L"");
}

TEST_F(QueryAttributeTest, BindNamesAllItsListenersAlikeAndANamedBindingReplacesItsNamesake)
{
    std::vector<std::string> heard;
    // Hands the event straight to PropagateEvent, so the target must be set first; no pointer
    // position or layout is involved.
    const auto click = [](const ObjectLocalPtr<Element>& element) {
        ObjectLocalPtr<Event> event(new UiEvent(EventType::Click, true, true));
        event->SetTarget(element);
        PropagateEvent(event);
    };
    // The listeners hold a reference to heard, so they may run only during this test. The cast to
    // Element is unchecked, so they may run only where the current target is an element.
    const auto listener = [&heard](const char* what) {
        return [&heard, what](ObjectLocalPtr<Event> event) {
            heard.push_back(std::string(what) + " at " +
                            Utility::ConvertString(static_cast<Element&>(*event->GetCurrentTarget()).GetId()));
        };
    };

    // One fresh name for the three nodes: each has one listener.
    Ids({L"d", L"b"}).Add(Tail()).Click(listener("fresh"));
    click(Get(L"d"));
    click(Get(L"b"));
    EXPECT_THAT(heard, ElementsAre("fresh at d", "fresh at b"));
    heard.clear();

    // Two bindings without names add up; two with one name and phase replace each other.
    Ids({L"d"}).Click(listener("second fresh"));
    // The second binding drops "named", and "renamed" is heard after the two listeners bound
    // without a name.
    Ids({L"d"}).Click(listener("named"), false, L"n").Click(listener("renamed"), false, L"n");
    // The same name in the capture phase is another listener; at the target both run in binding order.
    Ids({L"d"}).Bind(EventType::Click, listener("captured"), true, L"n");
    click(Get(L"d"));
    EXPECT_THAT(heard, ElementsAre("fresh at d", "second fresh at d", "renamed at d", "captured at d"));
    heard.clear();

    // The phase is part of a listener's identity, so it takes two calls: the first removes the
    // bubbling listener, the second the capturing one.
    Ids({L"d"}).Unbind(EventType::Click, L"n").Unbind(EventType::Click, L"n", true);
    click(Get(L"d"));
    EXPECT_THAT(heard, ElementsAre("fresh at d", "second fresh at d"));
    heard.clear();

    // The document's listener goes only by name, and only with one.
    ObjectLocalPtr<Document> document = document_;
    // Nothing is clicked until this listener has been unbound again. An empty name removes
    // nothing, and a null document is accepted without effect.
    Query(document_).Click(listener("document"), false, L"doc");
    Query().UnbindDocumentEvent(document, EventType::Click, L"");
    Query().UnbindDocumentEvent(ObjectLocalPtr<Document>(), EventType::Click, L"doc");
    heard.clear();
    Query().UnbindDocumentEvent(document, EventType::Click, L"doc");
    click(Get(L"b"));
    EXPECT_THAT(heard, ElementsAre("fresh at b"));
}

TEST_F(QueryAttributeTest, CustomWithAUriHearsOnlyThatUriExactlyAndANameReplacesTheUriBoundBefore)
{
    auto& host = Custom(L"h2");
    host.SetConnected(true);
    std::vector<std::string> heard;
    const auto record = [&heard](const char* what) {
        return [&heard, what](ObjectLocalPtr<Event> event) {
            heard.push_back(std::string(what) + " " +
                            Utility::ConvertString(static_cast<const CustomEvent&>(*event).GetUri()));
        };
    };
    const Query body(document_, L"body");
    // The second binding has the same name and replaces the first although the URI differs, so "a"
    // is never heard.
    Query(body).Custom(L"a/b", record("a"), false, L"n").Custom(L"c/d", record("c"), false, L"n");
    Query(body).Custom(L"e/f", record("e"));
    Query(body).Custom(record("all"));
    for (const wchar_t* uri : {L"a/b", L"c/d", L"E/f", L"e/f"}) {
        host.SendEvent(uri, L"", true);
    }
    // "E/f" reaches only the listener without a URI, since the comparison minds case. For one
    // event the listeners answer in the order they were bound.
    EXPECT_THAT(heard, ElementsAre("all a/b", "c c/d", "all c/d", "all E/f", "e e/f", "all e/f"));
}

TEST_F(QueryAttributeTest, FocusTakesTheFirstElementWithATabIndexAndSelectReachesInputs)
{
    // d gets no tab index and is passed over; b gets one too, to show that the earlier i wins.
    Get(L"i")->SetTabIndex(0);
    const Query set = Ids({L"d", L"i", L"b"});
    Get(L"b")->SetTabIndex(0);
    Query(set).Focus();
    EXPECT_TRUE(document_->GetActiveElement() == Get(L"i"));
    // i is second in the set, so IsFocus looks beyond the first element.
    EXPECT_TRUE(set.IsFocus());
    EXPECT_FALSE(Ids({L"d", L"b"}).IsFocus());
    // A node of a detached tree is never the focus.
    const Query loose(L"<div tabindex=\"0\"></div>");
    Query(loose).Focus();
    EXPECT_FALSE(loose.IsFocus());

    auto& input = static_cast<HtmlInputElement&>(*Get(L"i"));
    input.SetValue(L"hello");
    // Typing replaces what is selected.
    Ids({L"i"}).Select(1, 3);
    input.InsertText(L"Y", L"");
    EXPECT_EQ(input.GetValue(), L"hYlo");
    Ids({L"d", L"i"}).Select();
    input.InsertText(L"X", L"");
    EXPECT_EQ(input.GetValue(), L"X");

    Query(set).Blur();
    EXPECT_FALSE(document_->GetActiveElement());
}

TEST_F(QueryAttributeTest, CallAsksTheFirstHostAndKeepsOnlyTheRepliesMadeBeforeItReturned)
{
    HtmlCustomElement::Reply kept;
    Custom(L"h1").onCall = [&kept](const std::wstring&, const std::wstring& param, const HtmlCustomElement::Reply& reply) {
        // A later reply overwrites an earlier one, so the call returns "last x".
        reply(L"first " + param);
        reply(L"last " + param);
        kept = reply;
    };
    EXPECT_EQ(Ids({L"d", L"h1", L"h2"}).Call(L"Get", L"x"), L"last x");
    // A single entry: d is no host, and h2 is not asked once h1 has been.
    EXPECT_THAT(closed_->journal, ElementsAre("x-closed call Get(x)"));
    // The reply outlives the call; what it is given afterwards goes nowhere.
    kept(L"too late");
    // Moves the reply out of kept, so it is also tried through another holder after the call.
    const HtmlCustomElement::Reply dropped = std::exchange(kept, nullptr);
    dropped(L"later still");

    // A handler that makes no reply answers the empty string; one that throws passes it on.
    EXPECT_EQ(Ids({L"h2"}).Call(L"Get", L""), L"");
    Custom(L"h2").onCall = [](const std::wstring&, const std::wstring&, const HtmlCustomElement::Reply& reply) {
        // The reply made before the throw is lost; the caller gets the exception and no value.
        reply(L"partial");
        throw Exception(L"StatusError: busy.");
    };
    EXPECT_THROW(Ids({L"h2"}).Call(L"Get", L""), Exception);
}

TEST_F(QueryAttributeTest, CallAsyncAsksEveryHostAndCustomCallChoosesThemAsCustomAttrDoes)
{
    std::vector<std::wstring> replies;
    const Query::Reply reply = [&replies](const std::wstring& text) { replies.push_back(text); };
    for (const wchar_t* id : {L"h1", L"h1in", L"h2"}) {
        Custom(id).onCall = [id](const std::wstring&, const std::wstring&, const HtmlCustomElement::Reply& answer) {
            answer(id);
        };
    }
    Ids({L"h2", L"d", L"h1"}).CallAsync(L"Ping", L"", reply);
    // Replies come in the order of the set, not of the document, and d is skipped.
    EXPECT_THAT(replies, ElementsAre(L"h2", L"h1"));
    replies.clear();

    const Query body(document_, L"body");
    Query(body).CustomCall(L"Ping", L"", reply);
    EXPECT_TRUE(replies.empty());
    Query(body).CustomCall(L"Ping", L"", reply, true);
    // Hosts below the body answer in document order, the nested h1in right after h1. The x-open
    // host is asked too but has no handler, so it adds no reply.
    EXPECT_THAT(replies, ElementsAre(L"h1", L"h1in", L"h2"));
    replies.clear();
    Query(body).CustomCall(L"Ping", L"", reply, true, L"#h1in");
    // Without the flag the selector filters the set itself, so of h1 and h2 only h2 is asked.
    Ids({L"h1", L"h2"}).CustomCall(L"Ping", L"", reply, false, L"#h2");
    EXPECT_THAT(replies, ElementsAre(L"h1in", L"h2"));
    // Only the deep call without a selector reached this host.
    EXPECT_THAT(open_->journal, ElementsAre("x-open call Ping()"));
}

}  // namespace
}  // namespace norvane::tessel::test
