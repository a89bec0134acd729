/*
 * Loads whole HTML pages from resource files into a test window and checks what reaches their
 * scripts, custom elements and style sheets. A test writes its files, tells the factory which
 * scripts it can make, loads the page through the harness and compares the journal, where
 * factories, scripts and elements write lines in the order things happen. Taking the journal also
 * empties it, so a take with an unused result clears away the lines of the preparation. Direct
 * work on the shown document runs on the window thread.
 */
#include "tesselcore/testsupport/WindowTestSupport.h"

#include "tesselcore/dom/CssRuleList.h"
#include "tesselcore/dom/CssStyleSheet.h"
#include "tesselcore/dom/HtmlLinkElement.h"
#include "tesselcore/dom/Query.h"
#include "tesselcore/render/NodeStyleContext.h"
#include "tesselcore/runtime/ResourceLoader.h"
#include "tesselcore/runtime/Utility.h"
#include "tesselcore/testsupport/LogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Lines = std::vector<std::string>;

// A page of the given head and body.
std::string PageText(const std::string& head, const std::string& body)
{
    return "<html><head>" + head + "</head><body>" + body + "</body></html>";
}

std::string ScriptTag(const std::string& type, const std::string& src)
{
    return "<script type=\"" + type + "\" src=\"" + src + "\"></script>";
}

// Pages read from their files, with scripts and "x-probe" custom elements from the factory.
class PageFileLoadTest : public PageFileTest {
protected:
    void SetUp() override
    {
        // The base class supplies the factory, so its SetUp runs before the tag is added.
        PageFileTest::SetUp();
        factory->tags[L"x-probe"] = CustomTag();
    }

    // Lets the factory make scripts for these sources. The null entry means no extra setup: such a
    // script still writes its load, unload and calls to the journal.
    void Knows(std::initializer_list<const wchar_t*> srcs)
    {
        for (const wchar_t* src : srcs) {
            factory->scripts[src] = nullptr;
        }
    }
};

TEST_F(PageFileLoadTest, OnlyHeadScriptsOfTypeExactlyApplicationExeLoadInHeadOrderAfterTheFirstFrame)
{
    // The factory could make all five, so a script that is absent from the journal was left out
    // because of its type: b differs in case, c has another type and d has none.
    Knows({L"a", L"b", L"c", L"d", L"e"});
    WriteResource("/pages/main.html",
                  PageText(ScriptTag("application/exe", "a") + ScriptTag("Application/exe", "b") +
                               ScriptTag("text/javascript", "c") + "<script src=\"d\"></script>" +
                               ScriptTag("application/exe", "e"),
                           "<x-probe></x-probe>"));
    harness.LoadAndWait(L"/pages/main.html");
    // The first frame connects the custom element before the scripts hear of the load.
    EXPECT_THAT(harness.journal->Take(),
                ElementsAre("factory asked a", "factory asked e", "x-probe connected", "a load", "e load"));
}

TEST_F(PageFileLoadTest, TheFirstFactoryInOrderThatMakesTheScriptWins)
{
    // Both factories can make "s". Only the first in the set is asked, so the journal must hold no
    // line from the other one.
    auto other = std::make_shared<TestScriptFactory>("other", harness.journal);
    ResourceLoader::GetInstance()->RegisterObjectFactory(other);
    factory->scripts[L"s"] = [journal = harness.journal](TestScript&) { journal->Write("made by factory"); };
    other->scripts[L"s"] = [journal = harness.journal](TestScript&) { journal->Write("made by other"); };
    WriteResource("/pages/main.html", PageText(ScriptTag("application/exe", "s"), ""));
    harness.LoadAndWait(L"/pages/main.html");
    // The factory set is ordered by pointer: which of the two comes first is known only here.
    if (other.get() < factory.get()) {
        EXPECT_THAT(harness.journal->Take(), ElementsAre("other asked s", "made by other", "s load"));
    } else {
        EXPECT_THAT(harness.journal->Take(), ElementsAre("factory asked s", "made by factory", "s load"));
    }
}

TEST_F(PageFileLoadTest, APageThatCannotBeReadOrParsedKeepsTheOldPageAndLogsOneLine)
{
    Knows({L"main"});
    WriteResource("/pages/main.html", PageText(ScriptTag("application/exe", "main"), "<x-probe></x-probe>"));
    // The error is reported at the '>' of the wrong end tag: 6 + 6 + 7 + 6 characters up to the
    // end of the body tag, 5 for the div and 7 for the end tag make column 37.
    WriteResource("/pages/broken.html", PageText("", "<div></span>"));
    harness.LoadAndWait(L"/pages/main.html");
    // Drops the lines of the first load, so that an unload or disconnect caused by the failed
    // loads would stand out below.
    harness.journal->Take();

    LogCapture log;
    harness.LoadAndWait(L"/pages/missing.html");
    harness.LoadAndWait(L"/pages/broken.html");
    const Lines& lines = log.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], HasSubstr("<error> <norvane::tessel::WindowImpl::HandleLoad:"));
    EXPECT_THAT(lines[0], HasSubstr("> - NotFoundError: Failed to load file '/pages/missing.html': file not found."));
    EXPECT_THAT(lines[1], HasSubstr("<error> <norvane::tessel::WindowImpl::HandleLoad:"));
    EXPECT_THAT(lines[1], HasSubstr("> - ParseError: Unexpected '>' in /pages/broken.html on line 1 column 37, "
                                    "end tag 'span' does not match start tag 'div'."));

    // The script of the old page still answers, and the journal holds nothing else, so neither
    // failed load has unloaded the script or disconnected the element.
    harness.window().CallScript(L"Ping", L"", nullptr);
    harness.Flush();
    EXPECT_THAT(harness.journal->Take(), ElementsAre("main call Ping()"));
    harness.OnWindow([&] { EXPECT_EQ(harness.ShownDocument()->GetUrl(), L"/pages/main.html"); });
}

TEST_F(PageFileLoadTest, ASecondPageUnloadsTheFirstItsScriptsThenItsCustomElementsThenLoadsItsOwn)
{
    // The script starts an interval when it loads, and the custom element does the same when it
    // connects; both are there to show whether timers outlive their page.
    factory->scripts[L"one"] = [journal = harness.journal](TestScript& script) {
        script.onLoad = [journal](TestScript& self) {
            self.SetInterval([journal] { journal->Write("one interval"); }, 100);
        };
    };
    factory->made = [journal = harness.journal](JournalCustomElement& element) {
        element.onConnected = [journal](JournalCustomElement& self) {
            self.SetInterval([journal] { journal->Write("probe interval"); }, 100);
        };
    };
    Knows({L"two"});
    WriteResource("/pages/one.html", PageText(ScriptTag("application/exe", "one"), "<div><x-probe></x-probe></div>"));
    WriteResource("/pages/two.html", PageText(ScriptTag("application/exe", "two"), ""));
    harness.LoadAndWait(L"/pages/one.html");
    harness.journal->Take();

    harness.LoadAndWait(L"/pages/two.html");
    // Time enough for a 100 ms interval to fire several times. No interval line may appear, since
    // the timers end with their owners.
    harness.AdvanceTimers(500);
    // The new script is not even asked for until the old script and element have heard of the end
    // of their page.
    EXPECT_THAT(harness.journal->Take(),
                ElementsAre("one unload", "x-probe disconnected", "factory asked two", "two load"));
}

TEST_F(PageFileLoadTest, ClosingTheWindowDisconnectsTheCustomElementsOfItsPage)
{
    Knows({L"main"});
    // The elements are nested, and closing must reach both, the inner one as well, after the
    // script has heard of the unload.
    WriteResource("/pages/main.html", PageText(ScriptTag("application/exe", "main"), "<x-probe><x-probe></x-probe></x-probe>"));
    harness.LoadAndWait(L"/pages/main.html");
    harness.journal->Take();
    harness.Close();
    EXPECT_THAT(harness.journal->Take(), ElementsAre("main unload", "x-probe disconnected", "x-probe disconnected"));
}

TEST_F(PageFileLoadTest, AFrameLoadsTheLinkedSheetsAndConnectsOnlyDisplayedCustomElements)
{
    // Three rules, which is the length expected of this sheet below.
    WriteResource("/pages/theme.css", ":root{--accent:#FF0000;}.a{color:#00FF00;}.b{width:1px;}");
    // The extra closing brace makes the sheet unreadable. The page must load all the same, with
    // one error in the log.
    WriteResource("/pages/bad.css", ".a{color:#00FF00}}");
    // The last link names a good sheet but is no stylesheet link, so it must neither load it nor
    // log anything.
    WriteResource("/pages/main.html",
                  PageText("<link rel=\"stylesheet\" href=\"theme.css\"/><link rel=\"stylesheet\" href=\"bad.css\"/>"
                           "<link rel=\"icon\" href=\"theme.css\"/>",
                           "<div id=\"box\"><x-probe id=\"p\"></x-probe></div>"));
    LogCapture log;
    harness.LoadAndWait(L"/pages/main.html");
    EXPECT_THAT(harness.journal->Take(), ElementsAre("x-probe connected"));
    ASSERT_EQ(log.Find("<error>").size(), 1u);
    EXPECT_THAT(log.Find("<error>")[0], HasSubstr("ParseError: Unexpected '}' in /pages/bad.css"));

    harness.OnWindow([&] {
        std::vector<int> rules;
        for (ObjectLocalPtr<dom::Node> child = harness.ShownDocument()->GetHead()->GetFirstChild(); child;
             child = child->GetNextSibling()) {
            // The cast holds because the head has nothing but link elements, written without
            // spaces that could become text nodes between them.
            const auto& link = static_cast<const dom::HtmlLinkElement&>(*child);
            // -1 stands for a link without a sheet, which keeps it apart from a sheet with no
            // rules.
            rules.push_back(link.GetStyleSheet() ? link.GetStyleSheet()->GetCssRules()->GetLength() : -1);
        }
        EXPECT_THAT(rules, ElementsAre(3, -1, -1));
        EXPECT_EQ(harness.ShownDocument()->GetRootStyleContext()->GetCssCustomVariable(L"--accent"), L"#FF0000");
        // Hides the parent and not the element itself, so the test also covers display passed down
        // the tree.
        Query(harness.ShownDocument(), L"#box").Hide();
    });
    // The change reaches the custom element with the next frame, which is why a frame is drawn
    // before the journal is read.
    harness.DrawFrame();
    EXPECT_THAT(harness.journal->Take(), ElementsAre("x-probe disconnected"));
    // The same element comes back: the journal words a repeated connection differently from a
    // first one.
    OnShown(L"#box", [](Query box) { box.Show(); });
    harness.DrawFrame();
    EXPECT_THAT(harness.journal->Take(), ElementsAre("x-probe connected again"));
}

TEST_F(PageFileLoadTest, FramesLayThePageOutSoThatClicksHitItsBoxesAndCustomElementsHearTheirSize)
{
    // The padding counts within the given size: 50 - 2 * 5 = 40 wide and 40 - 2 * 5 = 30 high, the
    // "40x30" that the element hears.
    WriteResource("/pages/theme.css", "#box { width: 200px; height: 100px; }"
                                      " x-probe { width: 50px; height: 40px; padding: 5px; }");
    WriteResource("/pages/main.html", PageText("<link rel=\"stylesheet\" href=\"theme.css\"/>",
                                               "<div id=\"box\"><x-probe id=\"p\"></x-probe></div>"));
    // Set before the load, so that the first layout already has room for the three click
    // positions.
    harness.window().SetSize(800, 600);
    harness.LoadAndWait(L"/pages/main.html");
    harness.Flush();
    EXPECT_THAT(harness.journal->Take(), ElementsAre("x-probe connected", "x-probe size 40x30"));

    OnShown(L"body", [&](Query body) {
        // The handler sits on the body and hears clicks on the boxes inside it too; the target
        // tells which box was hit.
        body.Click([&](ObjectLocalPtr<dom::Event> event) {
            const auto* target = dynamic_cast<const dom::Element*>(event->GetTarget().Get());
            harness.journal->Write("click " + Utility::ConvertString(target ? target->GetTagName() : L"?"));
        }, false, L"probe");
    });
    // At height 20, x = 20 lies in the 50px custom element, 150 is past it but within the 200px
    // box, and 300 is past both and hits the body.
    for (const float x : {20.0f, 150.0f, 300.0f}) {
        harness.window().MouseMove(x, 20);
        harness.window().MouseDown(x, 20);
        harness.window().MouseUp(x, 20);
    }
    harness.Flush();
    EXPECT_THAT(WithoutFrames(harness.journal->Take()), ElementsAre("click x-probe", "click div", "click body"));
}

}  // namespace
}  // namespace norvane::tessel::test
