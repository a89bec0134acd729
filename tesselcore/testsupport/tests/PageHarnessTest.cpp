/*
 * Drives a PageHarness end to end: pages load from copied fixtures, written files or inline
 * fragments, input goes in by page coordinates or by selector, and results are read from the
 * journal, the native call recorder or the page's own text. Listeners on the page append lines to
 * the journal and the test takes them out, which empties it, so lines left by loading or earlier
 * input must be drained before a step whose output is compared. Listeners and scripted answers
 * also depend on order: listeners go on after the page has loaded, answers are set before it
 * loads.
 */
#include "tesselcore/testsupport/PageHarness.h"

#include "tesselcore/dom/Event.h"
#include "tesselcore/dom/KeyboardEvent.h"
#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/runtime/Utility.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

// The fixture pages in the harness's own folder, with the test factory registered.
class PageHarnessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture's contents land directly in the harness's folder, which is why a test can
        // load "/pages/input.html". Without the recursive option, files in subfolders such as
        // pages would be left out.
        std::filesystem::copy(PAGE_HARNESS_FIXTURE, page.ResourceFolder(), std::filesystem::copy_options::recursive);
        page.RegisterObjectFactory(factory);
    }

    // Listeners on the element that write "<event> <id>" to the journal, the wheel with its delta and
    // the keys with their code.
    void Listen(const std::wstring& selector)
    {
        // Held by value in every listener, because the listeners stay on the page after this
        // function has returned.
        const std::shared_ptr<Journal> journal = page.harness().journal;
        page.OnShown(selector, [&](Query element) {
            const std::string id = Utility::ConvertString(element.Attr(L"id"));
            const auto write = [journal, id](const std::string& type) {
                return [journal, id, type](ObjectLocalPtr<dom::Event> event) {
                    std::string line = type + " " + id;
                    if (const auto* wheel = dynamic_cast<const dom::WheelEvent*>(event.Get())) {
                        // The cast makes the delta print as a whole number, so a turn of -50 gives
                        // "wheel target -50".
                        line += " " + std::to_string(static_cast<int>(wheel->GetDeltaY()));
                    } else if (const auto* key = dynamic_cast<const dom::KeyboardEvent*>(event.Get())) {
                        line += " " + Utility::ConvertString(key->GetCode());
                    }
                    journal->Write(line);
                };
            };
            element.MouseMove(write("mousemove"))
                .MouseDown(write("mousedown"))
                .MouseUp(write("mouseup"))
                .Click(write("click"))
                .ContextMenu(write("contextmenu"))
                .Wheel(write("wheel"))
                .KeyDown(write("keydown"))
                .KeyUp(write("keyup"));
        });
        // Drops what the load wrote, so that the next Take starts with the input that follows.
        journal->Take();
    }

    PageHarness page;
    // Declared after page because its initializer takes the journal from page's harness, and
    // members are initialized in declaration order.
    std::shared_ptr<TestScriptFactory> factory = std::make_shared<TestScriptFactory>("factory", page.harness().journal);
};

TEST_F(PageHarnessTest, PointerInputAtPageCoordinatesReachesTheElementUnderIt)
{
    ASSERT_TRUE(page.Load(L"/pages/input.html"));
    const std::optional<Rect> box = page.BoxOf(L"#target");
    ASSERT_TRUE(box);
    // The steps below are built on this box: (250, 120) is its centre, (210, 110), (290, 135) and
    // (205, 105) lie inside it, and (150, 120) is 50 pixels left of its edge.
    EXPECT_EQ(box->left, 200);
    EXPECT_EQ(box->top, 100);
    EXPECT_EQ(box->right, 300);
    EXPECT_EQ(box->bottom, 140);
    Listen(L"#target");

    struct Step {
        const char* what;
        std::function<void(PageHarness&)> act;
        Lines heard;
    };
    // One call to Click, Wheel or ContextMenu also moves the pointer to the point first, hence the
    // leading "mousemove target" in their expected lines.
    const Step steps[] = {
        {"a click at its centre", [](PageHarness& p) { p.Click(250, 120); },
         {"mousemove target", "mousedown target", "mouseup target", "click target"}},
        {"a press and release beside it", [](PageHarness& p) {
             p.MouseMove(150, 120);
             p.MouseDown(150, 120);
             p.MouseUp(150, 120);
         }, {}},
        {"a press inside and a release outside", [](PageHarness& p) {
             // The target hears the first move and the press, but neither the second move nor the
             // release, which happen outside it, and no click follows.
             p.MouseMove(210, 110);
             p.MouseDown(210, 110);
             p.MouseMove(150, 120);
             p.MouseUp(150, 120);
         }, {"mousemove target", "mousedown target"}},
        {"a wheel turn over it", [](PageHarness& p) { p.Wheel(290, 135, -50); },
         {"mousemove target", "wheel target -50"}},
        {"the right button released over it", [](PageHarness& p) { p.ContextMenu(205, 105); },
         {"mousemove target", "contextmenu target"}},
        {"a click on its selector", [](PageHarness& p) { EXPECT_TRUE(p.Click(L"#target")); },
         {"mousemove target", "mousedown target", "mouseup target", "click target"}},
    };
    for (const Step& step : steps) {
        // Parks the pointer outside the box, so that no step starts with it where the previous one
        // left it; the lines of this move are then thrown away.
        page.MouseMove(5, 5);
        page.harness().journal->Take();
        step.act(page);
        EXPECT_EQ(page.harness().journal->Take(), step.heard) << step.what;
    }
}

TEST_F(PageHarnessTest, KeysAndTypedTextReachTheFocusedInput)
{
    ASSERT_TRUE(page.Load(L"/pages/input.html"));
    Listen(L"#field");
    // The click gives the field the focus that the keys and the text below need; its own mouse
    // lines are drained next.
    ASSERT_TRUE(page.Click(L"#field"));
    page.harness().journal->Take();

    page.KeyDown(L"13");
    page.KeyUp(L"13");
    // Typed text changes the value without writing keydown or keyup lines, so the journal holds
    // just the two lines of the explicit key calls.
    page.Type(L"abc");
    EXPECT_THAT(page.harness().journal->Take(), ElementsAre("keydown field 13", "keyup field 13"));
    std::wstring value;
    // The function has run by the time OnShown returns, so value can be captured by reference and
    // read right after.
    page.OnShown(L"#field", [&](Query field) { value = field.Val(); });
    EXPECT_EQ(value, L"abc");
}

TEST_F(PageHarnessTest, NativeCallsAreRecordedInOrderAndScriptedAnswersReachThePage)
{
    // Set before the load, because the script makes its calls from its load hook.
    page.nativeCalls().Answer(L"", L"close", L"closed");
    // The key must equal the src of the script element in the fragment below, as the factory looks
    // scripts up by it.
    factory->scripts[L"caller"] = [](TestScript& script) {
        script.onLoad = [](TestScript& self) {
            // Both calls share this reply function, so an answer to the second would replace the
            // text "closed" that the first one put there.
            const auto show = [&self](const std::wstring& answer) {
                Query(self.GetDocument(), L"#answer").Text(answer);
            };
            self.NativeCall(L"", L"close", show);
            self.NativeCall(L"window", L"minimize", show);
        };
    };
    ASSERT_TRUE(page.LoadFragment("<div id=\"answer\">none</div>",
                                  "<script type=\"application/exe\" src=\"caller\"></script>"));

    EXPECT_THAT(page.nativeCalls().Calls(),
                ElementsAre(NativeCallRecorder::Call{L"", L"close"}, NativeCallRecorder::Call{L"window", L"minimize"}));
    // The unscripted call stays unanswered.
    EXPECT_EQ(page.TextOf(L"#answer"), "closed");
}

TEST_F(PageHarnessTest, PagesLoadFromTheBuiltResourcesTheHarnessFolderOrAFragment)
{
    const ProgramResourceFolder built;
    // The three pages share the id "where" and differ in its text, so the text read back tells
    // which source was served.
    WriteFile(built.Path() / "where.html", "<html><body><div id=\"where\">built</div></body></html>");
    page.WriteResource("/own/where.html", "<html><body><div id=\"where\">own</div></body></html>");

    ASSERT_TRUE(page.Load(built.ResourcePath() + L"/where.html"));
    EXPECT_EQ(page.TextOf(L"#where"), "built");
    ASSERT_TRUE(page.Load(L"/own/where.html"));
    EXPECT_EQ(page.TextOf(L"#where"), "own");
    ASSERT_TRUE(page.LoadFragment("<div id=\"where\">fragment</div>"));
    EXPECT_EQ(page.TextOf(L"#where"), "fragment");
}

}  // namespace
}  // namespace norvane::tessel::test
