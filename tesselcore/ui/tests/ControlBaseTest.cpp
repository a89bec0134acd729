/*
 * Checks what the controls share: how they take their target selection, and how a button decides
 * at click time whether to call its handlers. Page code runs through Act, which draws a frame
 * afterwards, so the clicks sent next meet the finished layout. Listeners write to the journal,
 * and each Heard call empties it, so every expectation covers only the clicks since the one
 * before.
 */
#include "ControlPage.h"

#include "tesselcore/ui/Button.h"
#include "tesselcore/ui/Popup.h"
#include "tesselcore/ui/PopupMenu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// The clicks below rely on these boxes: (50, 24) lies in #a, which spans 10 to 90 across and 10 to
// 38 down, and (150, 24) lies in #b, which spans 110 to 190.
constexpr const char* kButtons = R"(
#wrap { position: absolute; left: 0px; top: 0px; width: 400px; height: 100px; }
#a { position: absolute; left: 10px; top: 10px; width: 80px; height: 28px; }
#b { position: absolute; left: 110px; top: 10px; width: 80px; height: 28px; }
)";

// Two elements to make buttons of, side by side in a wrapper that hears the clicks that bubble.
class ControlBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page.LoadBody("<div id=\"wrap\"><div id=\"a\">a</div><div id=\"b\">b</div></div>", kButtons));
    }

    ControlPage page;
};

// How a control gets its target: the selection of #a and #b, in shadow-root mode, given by copy or
// taken over.
TEST_F(ControlBaseTest, TheCopyFormsLeaveTheSelectionAsItWasAndTheTakeOverFormsEmptyIt)
{
    struct Case {
        const char* form;
        // Gives the control the selection and answers whether the control's target equals expected.
        std::function<bool(Query& selection, const Query& expected)> give;
        bool emptied;
    };
    // Each control is a temporary that is gone when its function returns, so the target is
    // compared inside the function and only the answer leaves it.
    const Case cases[] = {
        {"UIBase(Query&)", [](Query& s, const Query& e) { return ui::Button(s).GetTarget() == e; }, false},
        {"UIBase(Query&&)", [](Query& s, const Query& e) { return ui::Button(std::move(s)).GetTarget() == e; }, true},
        {"Button::Attach(Query&)", [](Query& s, const Query& e) { return ui::Button().Attach(s).GetTarget() == e; }, false},
        {"Button::Attach(Query&&)",
         [](Query& s, const Query& e) { return ui::Button().Attach(std::move(s)).GetTarget() == e; }, true},
        {"Popup::Attach(Query&)", [](Query& s, const Query& e) { return ui::Popup().Attach(s).GetTarget() == e; }, false},
        {"Popup::Attach(Query&&)",
         [](Query& s, const Query& e) { return ui::Popup().Attach(std::move(s)).GetTarget() == e; }, true},
        {"PopupMenu(Query&)", [](Query& s, const Query& e) { return ui::PopupMenu(s).GetTarget() == e; }, false},
        {"PopupMenu(Query&&)", [](Query& s, const Query& e) { return ui::PopupMenu(std::move(s)).GetTarget() == e; }, true},
    };
    for (const Case& c : cases) {
        page.Act([&](const DocumentHandle& document) {
            Query selection = Query(document, L"#a").Add(Query(document, L"#b"));
            selection.SetShadowRootMode(true);
            // Copied before the control gets the selection, because the take-over forms leave
            // nothing in it to compare with.
            const Query expected = selection;
            EXPECT_TRUE(c.give(selection, expected)) << c.form;
            EXPECT_EQ(selection.GetLength(), c.emptied ? 0 : 2) << c.form;
            // A selection that was taken over loses its elements but keeps its shadow-root mode,
            // so it must equal an empty one in that mode and not a plain empty one.
            Query emptyInMode;
            emptyInMode.SetShadowRootMode(true);
            EXPECT_TRUE(c.emptied ? selection == emptyInMode : selection == expected) << c.form;
        });
    }
}

TEST_F(ControlBaseTest, GetTargetIsTheTargetItself)
{
    page.Act([&](const DocumentHandle& document) {
        ui::Button button;
        EXPECT_FALSE(button.GetTarget());
        // Assigning through the returned reference sets the button's own target, which Build and
        // SetLabel then work on.
        button.GetTarget() = Query(document, L"#a");
        button.Build().SetLabel(L"Open");
        // Attach replaces the target, also after Build.
        button.Attach(Query(document, L"#b")).Build();
    });
    // Only #a was given a label. #b keeps its own text, and #a keeps its class and label after the
    // button has moved on to #b.
    EXPECT_EQ(page.Dump(L"#wrap"), "#1\n<div id=\"wrap\">\n"
                                   "\t<div id=\"a\" class=\"tessel-ui-button\">\n\t\tOpen\n\t</div>\n"
                                   "\t<div id=\"b\" class=\"tessel-ui-button\">\n\t\tb\n\t</div>\n"
                                   "</div>\n\n");
}

// The disabled class is read when the click comes, whoever set it, and a click on a disabled button
// still bubbles.
TEST_F(ControlBaseTest, AButtonIsDisabledByItsClassAtClickTime)
{
    page.Act([&](const DocumentHandle& document) {
        Query(document, L"#wrap").Click(page.Note("wrap"));
        // Disabled after the handler is bound: the handler stays on the element and is held back
        // only while the class is there.
        ui::Button(Query(document, L"#a")).Build().OnClick(page.Note("a")).SetEnabled(false);
    });
    page.Click(50, 24);
    EXPECT_THAT(page.Heard(), ElementsAre("wrap"));

    // A new button over the same element, without Build, is enough to enable it, since the state
    // lives in the element's class.
    page.Act([](const DocumentHandle& document) { ui::Button(Query(document, L"#a")).SetEnabled(true); });
    page.Click(50, 24);
    EXPECT_THAT(page.Heard(), ElementsAre("a", "wrap"));

    page.Act([](const DocumentHandle& document) { Query(document, L"#a").AddClass(L"tessel-ui-button-disabled"); });
    page.Click(50, 24);
    EXPECT_THAT(page.Heard(), ElementsAre("wrap"));
}

TEST_F(ControlBaseTest, AButtonOverTwoElementsCallsOnlyForTheEnabledOne)
{
    page.Act([&](const DocumentHandle& document) {
        Query(document, L"#b").AddClass(L"tessel-ui-button-disabled");
        // The one handler serves both elements and tells them apart by the event's current target.
        // It holds the journal by value because it runs long after this function has returned.
        ui::Button(Query(document, L"#a").Add(Query(document, L"#b"))).OnClick([journal = page.harness().journal](
                                                                                  ObjectLocalPtr<dom::Event> event) {
            journal->Write("clicked " + Utility::ConvertString(Query(event->GetCurrentTarget()).Attr(L"id")));
        });
    });
    page.Click(150, 24);
    EXPECT_THAT(page.Heard(), IsEmpty());
    page.Click(50, 24);
    EXPECT_THAT(page.Heard(), ElementsAre("clicked a"));
}

// Every OnClick adds a handler; an empty one does nothing; the handlers outlive the Button object.
TEST_F(ControlBaseTest, ClickHandlersAddUpAndOutliveTheButton)
{
    page.Act([&](const DocumentHandle& document) {
        ui::Button button(Query(document, L"#a"));
        // The empty handler stands between two real ones to show that it neither stops the chain
        // nor the handlers around it. The button itself is destroyed when this function ends,
        // before the click.
        button.OnClick(page.Note("first")).OnClick(nullptr).OnClick(page.Note("second"));
    });
    page.Click(50, 24);
    EXPECT_THAT(page.Heard(), ElementsAre("first", "second"));
}

}  // namespace
}  // namespace norvane::tessel::test
