/*
 * Feeds short HTML texts to a ResourceLoader and compares the tree, or the error message, that
 * comes out. Tables of cases go through ExpectTrees and Tree, which write the result as one
 * string; cases about a single element go through ById. Custom tags come from factories registered
 * with the fixture's loader, and this has to happen before the text that needs them is parsed. A
 * factory may call the same loader again while it makes an element, and the nesting cases build
 * their depth that way.
 */
#include "PageTestSupport.h"

#include "tesselcore/dom/HtmlDocument.h"
#include "tesselcore/dom/HtmlInputElement.h"
#include "tesselcore/dom/HtmlLinkElement.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace norvane::tessel::test {
namespace {

using namespace dom;

// GoogleTest builds a new fixture for each test, so the factories and the base URL set on loader_
// in one test do not reach the next.
class HtmlParserTest : public ::testing::Test {
protected:
    // The path is what GetUrl returns and what the expected error messages quote, so changing it
    // breaks both.
    ObjectLocalPtr<HtmlDocument> Parse(const std::wstring& text) { return loader_.ParseHtml(text, L"/t.html"); }

    // The tree below the document, or the error message of a text that fails.
    std::wstring Tree(const std::wstring& text)
    {
        try {
            const ObjectLocalPtr<HtmlDocument> document = Parse(text);
            EXPECT_EQ(document->GetUrl(), L"/t.html");
            // First and last child being the same node shows that nothing stands beside the root
            // element.
            EXPECT_EQ(document->GetFirstChild(), document->GetLastChild());
            EXPECT_EQ(document->GetFirstChild(), document->GetDocumentElement());
            return Describe(document->GetDocumentElement());
        } catch (const Exception& failure) {
            // Exception is the one type turned into text; another type, such as
            // std::runtime_error, leaves Tree uncaught.
            return failure.GetMessageAsString();
        }
    }

    // The element of the id in a parsed text; the text starts with a tag that gives the implied
    // elements no attributes.
    template <typename T = Element>
    ObjectLocalPtr<T> ById(const std::wstring& text, const std::wstring& id)
    {
        // The fixture holds the document, so the returned element stays inside a living tree until
        // the next ById call replaces it.
        document_ = Parse(text);
        const ObjectLocalPtr<Element> element = document_->GetElementById(id);
        EXPECT_TRUE(element) << Utility::ConvertString(id);
        return element.Cast<T>();
    }

    struct TreeCase {
        std::wstring text;
        std::wstring tree;
    };

    // Each text gives its tree, or its error message; describe picks what of the result is compared.
    void ExpectTrees(const std::vector<TreeCase>& cases,
                     const std::function<std::wstring(const std::wstring&)>& describe = nullptr)
    {
        for (const TreeCase& each : cases) {
            const std::wstring tree = Tree(each.text);
            // Without a describe function the whole result is compared. A mismatch names the text
            // that caused it, and the loop goes on to the next case.
            EXPECT_EQ(describe ? describe(tree) : tree, each.tree) << Utility::ConvertString(each.text);
        }
    }

    ResourceLoader loader_;
    ObjectLocalPtr<HtmlDocument> document_;
};

TEST_F(HtmlParserTest, ImpliesHtmlAndBodyAroundWhatComesFirst)
{
    // Implied elements take over the attributes of the tag that caused them: a div of class c at
    // the start gives html.c and body.c as well. A leading head implies html but no body, whereas
    // the empty text gives both.
    ExpectTrees(
        {
            {L"", L"html(body)"},
            {L"hello", L"html(body('hello'))"},
            {L"<div class=\"c\">x</div>", L"html.c(body.c(div.c('x')))"},
            {L"<head></head><body><div></div></body>", L"html(head,body(div))"},
            {L"<html><head></head></html>", L"html(head)"},
            {L"<div><div></div></div>", L"html(body(div(div)))"},
            // Left open: neither an error nor lost.
            {L"<div>a<div>b", L"html(body(div('a',div('b'))))"},
            // An unfinished tag at the end is dropped, the text before it kept once.
            {L"<div>a<div", L"html(body(div('a')))"},
        });
}

TEST_F(HtmlParserTest, CollapsesWhiteSpaceAndDropsLineBreaks)
{
    // A run of blanks shrinks to one, a line break vanishes without leaving a blank, and a tab
    // counts as a blank: a, CR, LF, b, tab, c gives 'ab c'. Blanks that start a text are dropped,
    // but one at its end stays. A comment splits the text around it in two, so the part after it
    // loses its leading blank, and neither a lone '>' nor '--' ends the comment.
    ExpectTrees(
        {
            {L"  a  \n  b  ", L"html(body('a b '))"},
            {L"<div> \t </div>", L"html(body(div))"},
            {L"<div>a\r\nb\tc</div>", L"html(body(div('ab c')))"},
            {L"<div>a <!-- x > y -- --> b</div>", L"html(body(div('a ','b')))"},
        });
}

TEST_F(HtmlParserTest, DecodesReferences)
{
    ExpectTrees(
        {
            {L"&lt;&gt;&amp;&quot;", L"html(body('<>&\"'))"},
            // Reference spaces are not collapsed.
            {L"&nbsp;&nbsp;x", L"html(body('  x'))"},
            {L"&#x4E2D;&#65;&#X41;&copy;", L"html(body('\u4E2DAA '))"},
            {L"&#x1F600;", L"html(body('\U0001F600'))"},
        });

    struct Case {
        std::wstring name;
        wchar_t character;
    };
    // DecodeEntity takes the name without '&' and ';'. Digits are read up to the first character
    // that is none, so #12abc gives 12, which is \x0C. A negative number, a surrogate such as D800
    // and a value above 10FFFF give U+FFFD. Names are case-sensitive, so AMP is unknown.
    for (const Case& each : std::vector<Case>{{L"#x", L'\0'}, {L"#", L' '}, {L"#-5", L'\uFFFD'}, {L"#xD800", L'\uFFFD'},
                                               {L"#x110000", L'\uFFFD'}, {L"#12abc", L'\x0C'}, {L"", L' '},
                                               {L"nbsp", L' '}, {L"AMP", L' '}}) {
        EXPECT_EQ(ResourceLoader::DecodeEntity(each.name), each.character) << Utility::ConvertString(each.name);
    }

    // In an attribute value, blanks inside a reference are dropped.
    EXPECT_EQ(ById(L"<body><div id=\"a\" title=\"x & amp ;y&lt;\"></div>", L"a")->GetAttribute(L"title"), L"x &y<");
}

TEST_F(HtmlParserTest, BrAddsASpaceForEachFurtherBrInARow)
{
    // The first br only ends the text before it; each one that follows without text between adds a
    // text of one blank, so three in a row between a and b give two. In the third case the run
    // goes on although the div has closed, and the blank lands in body.
    ExpectTrees(
        {
            {L"a<br>b", L"html(body('a','b'))"},
            {L"a<br/><br><br />b", L"html(body('a',' ',' ','b'))"},
            // End tags and comments are no text between them.
            {L"<div>a<br/></div><!-- c --><br/>", L"html(body(div('a'),' '))"},
            {L"a<br/>b<br/>", L"html(body('a','b'))"},
        });
}

TEST_F(HtmlParserTest, ReportsTheFirstFaultWithItsPosition)
{
    const std::wstring at = L"ParseError: Unexpected '";
    ExpectTrees(
        {
            {L"<div></span>", at + L">' in /t.html on line 1 column 12, end tag 'span' does not match start tag 'div'."},
            {L"<DIV>", at + L">' in /t.html on line 1 column 5, unknown tag 'DIV'."},
            {L"<>", at + L">' in /t.html on line 1 column 2, empty tag name."},
            {L"</>", at + L">' in /t.html on line 1 column 3, empty tag name."},
            {L"</div>", at + L">' in /t.html on line 1 column 6, end tag 'div' has no open start tag."},
            {L"<!DOCTYPE html>", at + L">' in /t.html on line 1 column 15."},
            {L"<div\nclass=\"a\">", at + L"\n' in /t.html on line 1 column 5."},
            {L"a\nb\n>", at + L">' in /t.html on line 3 column 1."},
            {L"<div a=\"x>\"/>", at + L">' in /t.html on line 1 column 10."},
            {L"a&b c;", at + L" ' in /t.html on line 1 column 4."},
            // An attribute without a value garbles the next one.
            {L"<div a b=\"c\">", at + L"\"' in /t.html on line 1 column 12."},
            {L"<x-none/>", at + L">' in /t.html on line 1 column 9, unknown tag 'x-none'."},
        });
}

TEST_F(HtmlParserTest, EnforcesWhereEachTagMayStand)
{
    loader_.RegisterObjectFactory(std::make_shared<TagFactory>(std::set<std::wstring>{L"x-box"}));
    // Cuts away the position, which ends at the first comma followed by a blank; the 2 skips those
    // two characters. A tree passes through whole, because Describe separates siblings by a comma
    // without a blank.
    const auto detailOnly = [](const std::wstring& message) {
        const std::size_t detail = message.find(L", ");
        return detail == std::wstring::npos ? message : message.substr(detail + 2);
    };
    // The messages are compared letter by letter, and their wording differs from tag to tag, so a
    // change to one of them in the parser has to be repeated here.
    ExpectTrees(
        {
            {L"<html><html/>", L"<html> tag is not root tag."},
            {L"<body><head/></body>", L"<head> tag is not child of HTML tag."},
            {L"<div><link/></div>", L"<link> tag is not child of HEAD tag."},
            {L"<div><script/></div>", L"<script> tag is not child of <head> tag."},
            {L"<div><body/></div>", L"<body> tag is not child of <html> tag."},
            {L"<html><div/>", L"<div> tag is not descendant of <body> tag."},
            {L"<html><canvas/>", L"<canvas> tag is not descendant of <body> tag."},
            {L"<input><div/></input>", L"<div> tag cannot appear as a descendant of <input> tag."},
            {L"<input><canvas/></input>", L"<canvas> tag cannot appear as a descendant of <input> tag."},
            {L"<head><input/></head>", L"<input> tag is not descendent child of <body> tag."},
            // A link or input that is not closed stays open and decides where the next tag goes.
            {L"<head><link rel=\"stylesheet\"><script/></head>", L"<script> tag is not child of <head> tag."},
            {L"<head><link rel=\"stylesheet\"></head>", L"end tag 'head' does not match start tag 'link'."},
            // Only the innermost element is tested against input.
            {L"<input><x-box><div/></x-box></input>", L"html(body(input(x-box(div))))"},
            {L"<head><link/><script/></head><body><canvas/><input/></body>", L"html(head(link,script),body(canvas,input))"},
        },
        detailOnly);
}

TEST_F(HtmlParserTest, MapsTheAttributesTheFrameworkInterprets)
{
    // The tabindex 7z is read up to its first letter and gives 7. An attribute with a name after
    // data- moves to the data values under that name and is gone from the attributes, while a bare
    // data- stays an ordinary attribute. Blanks around '=' are allowed.
    const ObjectLocalPtr<Element> div =
        ById(L"<body><div id=\"a\" class=\" x  y x\" tabindex=\"7z\" data-key=\"v 1\" data-=\"d\" title = \"t\"/>", L"a");
    EXPECT_EQ(div->GetClass(), (std::set<std::wstring>{L"x", L"y"}));
    EXPECT_EQ(div->GetTabIndex(), 7);
    EXPECT_EQ(div->GetData(L"key").GetType(), Variant::String);
    EXPECT_EQ(div->GetData(L"key").GetString(), L"v 1");
    EXPECT_FALSE(div->HasAttribute(L"data-key"));
    EXPECT_EQ(div->GetAttribute(L"data-"), L"d");
    EXPECT_EQ(div->GetAttribute(L"title"), L"t");
    EXPECT_FALSE(div->HasAttribute(L"id"));
    EXPECT_FALSE(div->HasAttribute(L"class"));
    // The class value splits as Utility::Split splits it: a trailing blank leaves an empty last class.
    const std::pair<const wchar_t*, std::set<std::wstring>> classCases[] = {
        {L"solo", {L"solo"}}, {L"a b ", {L"", L"a", L"b"}}, {L"", {L""}}, {L" b a", {L"a", L"b"}}};
    // Only the trailing blank matters here: 'a b ' gives an extra empty class, ' b a' does not,
    // and an empty value gives a set holding one empty name, not an empty set.
    for (const auto& [value, classes] : classCases) {
        const std::wstring page = std::wstring(L"<body><div id=\"c\" class=\"") + value + L"\"/>";
        EXPECT_EQ(ById(page, L"c")->GetClass(), classes) << value;
    }

    // Type, placeholder, value, maxlength and disabled are read into the input's own fields;
    // pattern is not among them and stays a plain attribute.
    const ObjectLocalPtr<HtmlInputElement> password = ById<HtmlInputElement>(
        L"<body><input id=\"p\" type=\"password\" placeholder=\"pin\" value=\"v\" maxlength=\"99999999999\" "
        L"disabled=\"true\" pattern=\"[0-9]*\"/>",
        L"p");
    EXPECT_EQ(password->GetInputType(), HtmlInputElementType::Password);
    EXPECT_EQ(password->GetPlaceholder(), L"pin");
    EXPECT_EQ(password->GetValue(), L"v");
    // A maxlength too large for a 32-bit int is held at the largest one, 2147483647, instead of
    // wrapping round.
    EXPECT_EQ(password->GetMaxLength(), 2147483647);
    EXPECT_TRUE(password->GetDisabled());
    EXPECT_EQ(password->GetAttribute(L"pattern"), L"[0-9]*");
    EXPECT_FALSE(password->HasAttribute(L"value"));

    // Values are matched exactly: Password with a capital letter falls back to Text, and disabled
    // takes effect for the value true, not for the word disabled.
    const ObjectLocalPtr<HtmlInputElement> text =
        ById<HtmlInputElement>(L"<body><input id=\"t\" type=\"Password\" disabled=\"disabled\" maxlength=\"0\"/>", L"t");
    EXPECT_EQ(text->GetInputType(), HtmlInputElementType::Text);
    EXPECT_FALSE(text->GetDisabled());
    EXPECT_EQ(text->GetMaxLength(), 0);
    // A maxlength of 0 is a real limit, not a sign for none, so even one character is refused.
    EXPECT_FALSE(text->InsertText(L"a", L""));

    // The link reads disabled into its own state, as the input does, but href remains an
    // attribute.
    const ObjectLocalPtr<HtmlLinkElement> link =
        ById<HtmlLinkElement>(L"<head><link id=\"l\" rel=\"stylesheet\" href=\"a.css\" disabled=\"true\"/></head>", L"l");
    EXPECT_TRUE(link->GetDisabled());
    EXPECT_EQ(link->GetAttribute(L"href"), L"a.css");
    EXPECT_FALSE(link->HasAttribute(L"disabled"));

    // The input attributes belong to the input tag only.
    EXPECT_EQ(ById(L"<body><div id=\"d\" value=\"v\" disabled=\"true\"/>", L"d")->GetAttribute(L"value"), L"v");
}

TEST_F(HtmlParserTest, MakesCustomTagsWithTheFirstFactoryThatMakesThem)
{
    const auto none = std::make_shared<TagFactory>(std::set<std::wstring>{});
    const auto boxes = std::make_shared<TagFactory>(std::set<std::wstring>{L"x-box"});
    loader_.RegisterObjectFactory(none);
    // A null factory is accepted and passed over; the search still reaches boxes behind it.
    loader_.RegisterObjectFactory(nullptr);
    loader_.RegisterObjectFactory(boxes);
    const ObjectLocalPtr<Element> box = ById(L"<body><x-box id=\"b\" type=\"t\" value=\"v\"><div>in</div></x-box>", L"b");
    EXPECT_EQ(boxes->made, std::vector<std::wstring>{L"x-box"});
    EXPECT_TRUE(box->IsCloseShadowRoot());
    // On a custom tag, type and value have no special meaning and stay attributes, unlike on an
    // input.
    EXPECT_EQ(box->GetAttribute(L"type"), L"t");
    EXPECT_EQ(box->GetAttribute(L"value"), L"v");
    EXPECT_EQ(Describe(box), L"x-box#b(div('in'))");
    // Made, not connected: the style pass connects it later.
    EXPECT_TRUE(boxes->journal.empty());

    // When two factories make the tag, exactly one is asked to completion.
    const auto more = std::make_shared<TagFactory>(std::set<std::wstring>{L"x-box"});
    loader_.RegisterObjectFactory(more);
    Parse(L"<x-box/>");
    // The first parse left one entry in boxes, so a sum of 2 means that the second parse added
    // exactly one. The sum leaves open which of the two factories made it.
    EXPECT_EQ(boxes->made.size() + more->made.size(), 2u);

    // A tag without '-' never reaches the factories.
    const auto plain = std::make_shared<TagFactory>(std::set<std::wstring>{L"box"});
    loader_.RegisterObjectFactory(plain);
    EXPECT_EQ(Tree(L"<box/>"), L"ParseError: Unexpected '>' in /t.html on line 1 column 6, unknown tag 'box'.");
    EXPECT_TRUE(plain->made.empty());
}

TEST_F(HtmlParserTest, WrapsWhatAFactoryThrowsAndPassesOtherExceptions)
{
    const auto factory = std::make_shared<TagFactory>(std::set<std::wstring>{L"x-a", L"x-b"});
    // Runs while the factory is making an element, that is, in the middle of the outer parse. For
    // x-a it starts a second parse that fails with an Exception; for x-b it throws a type the
    // parser does not wrap.
    factory->whileMaking = [this](const std::wstring& tag) {
        if (tag == L"x-a") {
            loader_.ParseHtml(L"<div>\n</span>", L"/x-a.html");
        } else {
            throw std::runtime_error("not an Exception");
        }
    };
    loader_.RegisterObjectFactory(factory);
    // The inner message, with its own path and position, becomes the detail of the outer one. Both
    // end in a full stop, hence the two at the end.
    EXPECT_EQ(Tree(L"<div><x-a/></div>"),
              L"ParseError: Unexpected '>' in /t.html on line 1 column 11, ParseError: Unexpected '>' in /x-a.html on "
              L"line 2 column 7, end tag 'span' does not match start tag 'div'..");
    EXPECT_THROW(Parse(L"<x-b/>"), std::runtime_error);
}

// Where two threads wait for each other, for at most five seconds.
class Rendezvous {
public:
    // The first thread to arrive sleeps and the second, seeing the count at 2, wakes it and goes
    // straight on. The count never goes down, so an object serves one meeting and later arrivals
    // do not wait.
    void ArriveAndWait()
    {
        std::unique_lock lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        // The condition is tested under the lock before sleeping, so a notification sent earlier
        // is not missed. After a timeout the thread carries on, so a missing partner cannot hang
        // the test.
        changed_.wait_for(lock, std::chrono::seconds(5), [this] { return arrived_ >= 2; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0;
};

// A custom tag whose template holds the next tag of a chain: "x-d-<n>" holds "x-d-<n-1>", "x-d-0" holds
// nothing; "x-loop" holds itself.
class NestingFactory : public TagFactory {
public:
    // The empty tag set does not limit this factory, because CreateCustomElement is overridden.
    // The loader is held by reference and has to outlive the calls made through it.
    explicit NestingFactory(const ResourceLoader& loader) : TagFactory({}), loader_(loader) {}

    // The nested documents are thrown away; parsing them is what matters, since each one starts
    // inside the creation of the element above it. The element itself is made only after the whole
    // chain below has returned.
    ObjectLocalPtr<dom::HtmlCustomElement> CreateCustomElement(const std::wstring& tag) override
    {
        if (tag == L"x-loop") {
            // Nothing here ends this recursion; the loader's depth limit does, by throwing through
            // all the levels.
            loader_.ParseHtml(L"<x-loop/>", L"/");
        } else if (tag == L"x-d-0") {
            if (bottom != nullptr) {
                bottom->ArriveAndWait();
            }
        } else {
            // Position 4 is where the number starts after x-d-, so x-d-31 parses a text holding
            // x-d-30.
            loader_.ParseHtml(L"<x-d-" + std::to_wstring(std::stoi(tag.substr(4)) - 1) + L"/>", L"/");
        }
        return Make<TestCustomElement>(tag, journal);
    }

    // Met by each thread at the bottom of its chain.
    Rendezvous* bottom = nullptr;

private:
    const ResourceLoader& loader_;
};

TEST_F(HtmlParserTest, RefusesCustomTagsNestedBeyondThirtyTwo)
{
    const auto factory = std::make_shared<NestingFactory>(loader_);
    loader_.RegisterObjectFactory(factory);

    // Thirty-two custom elements inside one another are made; a thirty-third is refused.
    EXPECT_EQ(Tree(L"<x-d-31/>").substr(0, 15), L"html(body(x-d-3");
    // Counting from 32 down to 0 gives 33 tags, so the last of them, x-d-0, is the one refused.
    // Each of the 33 parses adds one full stop to the message as it passes outwards.
    const std::wstring refused = Tree(L"<x-d-32/>");
    EXPECT_TRUE(refused.ends_with(L", custom tag 'x-d-0' nested too deeply" + std::wstring(33, L'.')))
        << Utility::ConvertString(refused);

    // A template that holds its own tag ends the same way, each level wrapping the message once.
    const std::wstring loop = Tree(L"<x-loop/>");
    std::size_t levels = 0;
    for (std::size_t at = loop.find(L"ParseError: "); at != std::wstring::npos; at = loop.find(L"ParseError: ", at + 1)) {
        ++levels;
    }
    EXPECT_EQ(levels, 33u);
    // The outermost parse names /t.html, the nested ones the path / that the factory passes.
    // Column 9 is the closing '>' of the nine-character tag.
    EXPECT_TRUE(loop.starts_with(L"ParseError: Unexpected '>' in /t.html on line 1 column 9, ParseError: Unexpected "
                                 L"'>' in / on line 1 column 9, "));
    EXPECT_TRUE(loop.ends_with(L"custom tag 'x-loop' nested too deeply" + std::wstring(33, L'.')));

    // The count went back to 0, and each thread counts its own.
    Rendezvous bottom;
    // Set before the second thread starts, so both chains stop at their bottom and are 32 deep at
    // the same moment. A count shared by the threads would go past the limit.
    factory->bottom = &bottom;
    std::wstring results[2];
    // An exception that left a thread's function would end the program, so a refusal is kept as
    // text. Each thread writes its own slot, and slot 1 is read after the join.
    std::thread other([&] {
        try {
            loader_.ParseHtml(L"<x-d-31/>", L"/t.html");
            results[1] = L"made";
        } catch (const Exception& failure) {
            results[1] = failure.GetMessageAsString();
        }
    });
    results[0] = Tree(L"<x-d-31/>").substr(0, 10);
    other.join();
    EXPECT_EQ(results[0], L"html(body(");
    EXPECT_EQ(results[1], L"made");
}

TEST_F(HtmlParserTest, LoadsADocumentFromAResourcePath)
{
    TempFolder base;
    // E4 B8 AD is the UTF-8 form of U+4E2D, which shows that the file's bytes are decoded as
    // UTF-8. The '<' that follows ends the last hexadecimal escape; a hexadecimal digit there
    // would become part of it.
    WriteFile(base.Path() / "Resources" / "client" / "p.html", "<body><div id=\"a\">\xE4\xB8\xAD</div></body>");
    WriteFile(base.Path() / "Resources" / "client" / "bad.html", "<div>\n<span>");
    loader_.SetBaseUrl(base.BaseUrl());

    const ObjectLocalPtr<HtmlDocument> document = loader_.LoadDocument(L"/client/p.html");
    EXPECT_EQ(document->GetUrl(), L"/client/p.html");
    EXPECT_EQ(Describe(document->GetDocumentElement()), L"html(body(div#a('\u4E2D')))");

    try {
        loader_.LoadDocument(L"/client/bad.html");
        ADD_FAILURE() << "parsed";
    } catch (const Exception& failure) {
        EXPECT_EQ(failure.GetMessageAsString(),
                  L"ParseError: Unexpected '>' in /client/bad.html on line 2 column 6, unknown tag 'span'.");
    }
    try {
        loader_.LoadDocument(L"/client/none.html");
        ADD_FAILURE() << "loaded";
    } catch (const Exception& failure) {
        // Only the start of the message is compared, which leaves the rest of its wording free.
        EXPECT_TRUE(failure.GetMessageAsString().starts_with(L"NotFoundError: ")) << Utility::ConvertString(failure.GetMessageAsString());
    }
}

}  // namespace
}  // namespace norvane::tessel::test
