/*
 * Tests the calls a program makes on ui::DialogExtend, from the errors raised too early in its
 * life to placing, stacking, closing, modality and buttons. A dialog gets its target first, is
 * then built and only then opened; the setters return the dialog, so they can be chained in
 * between. The page keeps dialogs by id, runs a lambda on one through Make or With, and the tests
 * then read the box, the child order of the main frame or the journal. Open frames are children of
 * .main-frame, and a later one lies in front of an earlier one.
 */
#include "DockPage.h"

#include "tesselcore/runtime/Exception.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using DocumentHandle = ObjectLocalPtr<dom::Document>;
using Token = std::shared_ptr<int>;

// The whole message is compared, so the kind of the error in front of the colon is part of the
// expected text.
constexpr const char* kNotAttached = "StatusError: have not attached target";
constexpr const char* kNotBuilt = "StatusError: have not built control";

// One operation on a dialog that has no target (attached false) or was not built, and the error it
// throws (none: nullptr). `content` is the page's #content.
struct PreconditionCase {
    const char* operation;
    bool attached;
    const char* error;
    // The token is passed by reference, so its use count rises only while a handler that captured
    // a copy of it is alive.
    std::function<void(ui::DialogExtend& dialog, const DocumentHandle& document, const Token& token)> call;
};

const std::vector<PreconditionCase>& PreconditionCases()
{
    // A local static is built at the first call, not before main, and is then shared by later
    // calls.
    static const std::vector<PreconditionCase> cases = {
        {"Build(document)", false, kNotAttached, [](auto& dialog, auto& document, auto&) { dialog.Build(document); }},
        {"Build(document, container)", false, kNotAttached,
         [](auto& dialog, auto& document, auto&) { dialog.Build(document, Query(document, L".main-frame")); }},
        {"Build2", false, kNotAttached,
         [](auto& dialog, auto& document, const Token& token) {
             // The callback does nothing; it captures the token only so that a dialog that keeps
             // the callback can be noticed.
             dialog.Build2(document, Query(document, L".main-frame"), [token] {});
         }},
        {"Close", false, kNotAttached, [](auto& dialog, auto&, auto&) { dialog.Close(); }},
        {"SetModal", true, kNotBuilt, [](auto& dialog, auto&, auto&) { dialog.SetModal(true); }},
        {"SetResizable", true, kNotBuilt, [](auto& dialog, auto&, auto&) { dialog.SetResizable(true); }},
        {"SetTitle", true, kNotBuilt, [](auto& dialog, auto&, auto&) { dialog.SetTitle(L"title"); }},
        {"SetSize", true, kNotBuilt, [](auto& dialog, auto&, auto&) { dialog.SetSize(300, 200); }},
        {"AddButton", true, kNotBuilt,
         [](auto& dialog, auto&, const Token& token) {
             dialog.AddButton(L"OK", [token](ObjectLocalPtr<dom::Event>) {});
         }},
        {"AddCloseButton", true, kNotBuilt, [](auto& dialog, auto&, auto&) { dialog.AddCloseButton(L"Close"); }},
        {"Open", true, kNotBuilt, [](auto& dialog, auto&, auto&) { dialog.Open(); }},
        {"SetOffset", true, nullptr, [](auto& dialog, auto&, auto&) { dialog.SetOffset(Offset(100, 100)); }},
    };
    return cases;
}

// Each operation checks first: it throws its error (or, SetOffset, none) and changes neither the page
// nor the dialog, which still has its content where it was, builds no frame and keeps no handler.
TEST(DialogPreconditionTest, OperationsBeforeAttachOrBuildThrowAndChangeNothing)
{
    DockPage page;
    ASSERT_TRUE(page.LoadMainFrame("", "", "<div id=\"content\">content</div>"));
    // Taken once, before the loop. Each case is compared with this same dump, so a change left
    // behind by one case would also show in those after it.
    const std::string before = page.Dump(L"body");
    for (const PreconditionCase& c : PreconditionCases()) {
        // A new token for each case starts with a use count of 1.
        const Token token = std::make_shared<int>(0);
        std::optional<std::string> thrown;
        std::optional<std::string> openAfter;
        page.Act([&](const DocumentHandle& document) {
            // The dialog lives only inside this callback. The checks after Act therefore see the
            // state after its destruction, and a count of 1 means that nothing outside it holds
            // the handler either.
            ui::DialogExtend dialog;
            if (c.attached) {
                dialog.Attach(Query(document, L"#content"));
            }
            try {
                c.call(dialog, document, token);
            } catch (const Exception& failure) {
                thrown = Utility::ConvertString(failure.GetMessageAsString());
            }
            // Open serves as a probe: it must still report that nothing is built, whether or not
            // the tried call threw. It gives this error even without a target, so it does not
            // complain about the missing target first.
            try {
                dialog.Open();
            } catch (const Exception& failure) {
                openAfter = Utility::ConvertString(failure.GetMessageAsString());
            }
        });
        if (c.error != nullptr) {
            // If nothing was thrown the optional is empty and compares unequal to the text, so a
            // missing error fails here too.
            EXPECT_EQ(thrown, c.error) << c.operation;
        } else {
            // The message is evaluated only when the expectation fails, and then the optional
            // holds a value to read.
            EXPECT_FALSE(thrown) << c.operation << ": " << *thrown;
        }
        EXPECT_EQ(openAfter, kNotBuilt) << c.operation;
        EXPECT_EQ(token.use_count(), 1) << c.operation;
        EXPECT_EQ(page.Dump(L"body"), before) << c.operation;
    }
}

// Dialogs of DockPage on its 1000 x 700 main frame.
class DialogApiTest : public ::testing::Test {
protected:
    // If this fails, GoogleTest does not run the test body, so the tests can rely on a loaded
    // page.
    void SetUp() override { ASSERT_TRUE(page.LoadMainFrame()); }

    // Builds and opens a dialog of that size, modal or not.
    void Open(const std::wstring& id, float width, float height, bool modal)
    {
        page.Make(id, [=](ui::DialogExtend& dialog, const DocumentHandle& document) {
            // Size and mode are set before Open because Open places the box: centred when modal,
            // otherwise at (0, 38).
            dialog.Build(document).SetSize(width, height).SetModal(modal).Open();
        });
    }

    // The ids of the dialogs in the main frame, in child order.
    std::vector<std::string> FrameOrder()
    {
        std::vector<std::string> order;
        page.OnShown(L".main-frame", [&](Query mainFrame) {
            // Children looks at direct children only, so a frame that was taken out or put
            // elsewhere is missing from the list.
            const Query frames = mainFrame.Children(L".tessel-ui-dialog-extend-frame");
            for (int i = 0; i < frames.GetLength(); ++i) {
                // The frame is identified by the id of the content inside it, which is the name
                // given to Make.
                order.push_back(Utility::ConvertString(frames.Eq(i).Find(L".dock-content").Attr(L"id")));
            }
        });
        return order;
    }

    DockPage page;
};

// The offset is half of the free space. With a body of 1000 x 700 and a box of 800 x 600 that is
// 200 / 2 = 100 and 100 / 2 = 50; with a width of 1001 it is 201 / 2 = 100.5, which becomes 101.
TEST_F(DialogApiTest, AModalDialogOpensCentredInTheBodyRoundingHalvesUp)
{
    struct Case {
        int bodyWidth;
        Spot expected;
    };
    for (const Case& c : {Case{1000, Spot(100, 50)}, Case{1001, Spot(101, 50)}}) {
        // The body width is fixed when the page is constructed, so each case needs a page of its
        // own instead of the fixture's.
        DockPage sized(PageHarness::Settings{.width = c.bodyWidth});
        ASSERT_TRUE(sized.LoadMainFrame());
        sized.Make(L"a", [](ui::DialogExtend& dialog, const DocumentHandle& document) {
            dialog.Build(document).SetSize(800, 600).SetModal(true).Open();
        });
        const Rect box = sized.BoxRect(L"a");
        EXPECT_EQ(TopLeft(box), c.expected) << c.bodyWidth;
        // The rounding moves the box but must not stretch it, so its size is checked separately.
        EXPECT_EQ(box.right - box.left, 800) << c.bodyWidth;
        EXPECT_EQ(box.bottom - box.top, 600) << c.bodyWidth;
    }
}

TEST_F(DialogApiTest, ADialogThatIsNotModalOpensAt0And38WhateverItsSize)
{
    Open(L"a", 800, 600, false);
    Open(L"b", 300, 200, false);
    // Made without a lambda, the dialog is nevertheless built, since Open on it would otherwise
    // throw.
    page.Make(L"c");
    page.With(L"c", [](ui::DialogExtend& dialog, auto&) { dialog.Open(); });
    EXPECT_EQ(TopLeft(page.BoxRect(L"a")), Spot(0, 38));
    EXPECT_EQ(TopLeft(page.BoxRect(L"b")), Spot(0, 38));
    // Without SetSize the theme's 600 x 400.
    EXPECT_EQ(page.BoxRect(L"c"), Rect(0, 38, 600, 438));
}

TEST_F(DialogApiTest, OpenFocusesTheBoxAndPutsTheFrameLastInTheMainFrame)
{
    Open(L"a", 300, 200, false);
    Open(L"b", 300, 200, false);
    EXPECT_THAT(FrameOrder(), ElementsAre("a", "b"));
    bool focused = false;
    // The focus goes to the box inside the frame, not to the frame itself.
    page.OnPart(L"b", L".tessel-ui-dialog-extend", [&](Query box) { focused = box.IsFocus(); });
    EXPECT_TRUE(focused);
}

TEST_F(DialogApiTest, OpenOnAnOpenDialogMovesItsFrameLastAndPlacesItAgain)
{
    Open(L"a", 300, 200, false);
    Open(L"b", 300, 200, false);
    // Moves the box away from its opening place first; otherwise the return to (0, 38) would not
    // show that Open places it anew.
    page.With(L"a", [](ui::DialogExtend& dialog, auto&) { dialog.SetOffset(Offset(300, 300)); });
    EXPECT_EQ(TopLeft(page.BoxRect(L"a")), Spot(300, 300));
    page.With(L"a", [](ui::DialogExtend& dialog, auto&) { dialog.Open(); });
    EXPECT_THAT(FrameOrder(), ElementsAre("b", "a"));
    EXPECT_EQ(TopLeft(page.BoxRect(L"a")), Spot(0, 38));
}

TEST_F(DialogApiTest, CloseTakesTheFrameOutOnceAndOpenShowsTheSameDialogAgain)
{
    page.Make(L"a", [](ui::DialogExtend& dialog, const DocumentHandle& document) {
        dialog.Build(document).SetSize(300, 200).SetTitle(L"A").Open();
    });
    page.With(L"a", [](ui::DialogExtend& dialog, auto&) { dialog.Close(); });
    EXPECT_THAT(FrameOrder(), IsEmpty());
    // The second Close finds the frame already gone. It must neither throw nor alter the document,
    // which the dump taken here proves.
    const std::string closed = page.Dump(L"body");
    page.With(L"a", [](ui::DialogExtend& dialog, auto&) { dialog.Close(); });
    EXPECT_EQ(page.Dump(L"body"), closed);

    page.With(L"a", [](ui::DialogExtend& dialog, auto&) { dialog.Open(); });
    EXPECT_THAT(FrameOrder(), ElementsAre("a"));
    // Title and size were set before the dialog was closed and are not set again, so they have
    // survived: 300 wide, and 38 + 200 = 238 at the bottom.
    EXPECT_EQ(page.TextOf(L".tessel-ui-dialog-extend-title-label"), "A");
    EXPECT_EQ(page.BoxRect(L"a"), Rect(0, 38, 300, 238));
}

// The body is 1000 x 700: the box stays 20 px inside its left and top, and past 20 px before its right
// or bottom goes back to 40 px before it.
TEST_F(DialogApiTest, SetOffsetKeepsTheBoxInsideTheBody)
{
    Open(L"a", 300, 200, false);
    struct Case {
        Offset asked;
        Spot placed;
    };
    const Case cases[] = {
        {Offset(5, 5), Spot(20, 20)},       {Offset(990, 690), Spot(960, 660)},
        {Offset(980, 680), Spot(980, 680)}, {Offset(-300, 300), Spot(20, 300)},
        {Offset(400, 681), Spot(400, 660)},
    };
    // Each axis is limited by itself. 990 is past 980 and becomes 1000 - 40 = 960, 980 is exactly
    // on the limit and stays, and (400, 681) changes only vertically, to 700 - 40 = 660. The size
    // of the box plays no part: at 980 a box 300 wide reaches beyond the right edge. The cases
    // share one dialog, so an offset replaces the one before and is not added to it.
    for (const Case& c : cases) {
        page.With(L"a", [&](ui::DialogExtend& dialog, auto&) { dialog.SetOffset(c.asked); });
        EXPECT_EQ(TopLeft(page.BoxRect(L"a")), c.placed) << c.asked.x << ", " << c.asked.y;
    }
}

TEST_F(DialogApiTest, TheSettersShapeTheBuiltFrame)
{
    page.Make(L"a", [](ui::DialogExtend& dialog, const DocumentHandle& document) {
        dialog.Build(document).SetTitle(L"Quotes").SetResizable(true).SetSize(420, 260).Open();
    });
    EXPECT_EQ(page.PartText(L"a", L".tessel-ui-dialog-extend-title-label"), "Quotes");
    // The box opens at (0, 38), so with 420 x 260 its bottom is 38 + 260 = 298.
    EXPECT_EQ(page.BoxRect(L"a"), Rect(0, 38, 420, 298));
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-resizable"), 1);
    // The setters also work on a dialog that is already open: the change shows without another
    // Open.
    page.With(L"a", [](ui::DialogExtend& dialog, auto&) { dialog.SetResizable(false).SetTitle(L"Trades"); });
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-resizable"), 0);
    EXPECT_EQ(page.PartText(L"a", L".tessel-ui-dialog-extend-title-label"), "Trades");
}

// A right click inside a modal dialog reaches its content but nothing outside the frame root.
TEST_F(DialogApiTest, AModalDialogOffersOnlyTheCloseButtonAndKeepsContextMenusInside)
{
    Open(L"a", 400, 300, true);
    // The handlers on the body and the main frame are there to catch an event that bubbles out of
    // the dialog; the one on the content shows that the event arrived at all.
    page.Act([&](const DocumentHandle& document) {
        Query(document, L"body").ContextMenu(page.Note("body contextmenu"));
        Query(document, L".main-frame").ContextMenu(page.Note("main-frame contextmenu"));
        Query(document, L"#a").ContextMenu(page.Note("content contextmenu"));
    });
    // Reads the buttons afresh at each call, because SetModal changes which of them are displayed.
    const auto wrappersHidden = [&] {
        std::vector<bool> hidden;
        page.OnPart(L"a", L".tessel-ui-dialog-extend-title-button", [&](Query wrappers) {
            for (int i = 0; i < wrappers.GetLength(); ++i) {
                hidden.push_back(wrappers.Eq(i).IsDisplayNone());
            }
        });
        return hidden;
    };
    // The wrappers come in document order; the last one, still displayed, is that of the close
    // button.
    EXPECT_THAT(wrappersHidden(), ElementsAre(true, true, false));
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-frame-modal"), 1);

    const Rect box = page.BoxRect(L"a");
    page.ContextMenu(box.left + 50, box.top + 100);
    // The content's own note is the only one, although the frame lies inside both the main frame
    // and the body.
    EXPECT_THAT(page.Heard(), ElementsAre("content contextmenu"));
    // Right on the box, outside the content.
    page.ContextMenu(box.left + 2, box.top + 2);
    EXPECT_THAT(page.Heard(), IsEmpty());

    // Leaving modal mode while the dialog is open brings back the two hidden buttons and removes
    // the modal class from the frame.
    page.With(L"a", [](ui::DialogExtend& dialog, auto&) { dialog.SetModal(false); });
    EXPECT_THAT(wrappersHidden(), ElementsAre(false, false, false));
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-frame-modal"), 0);
}

TEST_F(DialogApiTest, PressingATitleButtonMarksItPressed)
{
    Open(L"a", 400, 300, false);
    Rect close;
    page.OnPart(L"a", L".close-btn", [&](Query found) { close = found.OffsetRect(); });
    // The mouse button is not released, because a full click on the close button would take the
    // frame out before the checks.
    page.MouseDown(close.left + 2, close.top + 2);
    // This proves that a single button is marked, and the check below that it is the one pressed.
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-title-button-img-click"), 1);
    bool onClose = false;
    page.OnPart(L"a", L".close-btn", [&](Query found) {
        onClose = found.HasClass(L"tessel-ui-dialog-extend-title-button-img-click");
    });
    EXPECT_TRUE(onClose);
}

// "a" is behind "b" where they overlap; a press anywhere in "a" brings it to the front and goes on to
// its target.
TEST_F(DialogApiTest, APressInTheDialogBehindBringsItsFrameToTheEnd)
{
    Open(L"a", 400, 300, false);
    Open(L"b", 400, 300, false);
    // Now "a" covers (0, 38) to (400, 338) and "b" covers (200, 100) to (600, 400), so they
    // overlap from (200, 100) to (400, 338).
    page.With(L"b", [](ui::DialogExtend& dialog, auto&) { dialog.SetOffset(Offset(200, 100)); });
    page.Act([&](const DocumentHandle& document) { Query(document, L"#a").MouseDown(page.Note("a mousedown")); });
    // This point is left of "b", so only "a" can receive the press even though it lies behind.
    page.MouseDown(50, 100);
    page.MouseUp(50, 100);
    EXPECT_THAT(FrameOrder(), ElementsAre("b", "a"));
    EXPECT_THAT(page.Heard(), ElementsAre("a mousedown"));
    // Where they overlap the press now reaches "a".
    page.MouseDown(300, 200);
    // (300, 200) belongs to both boxes. A note from "a" therefore proves that it really lies in
    // front and has not merely changed its place in the list.
    EXPECT_THAT(page.Heard(), ElementsAre("a mousedown"));
    page.MouseUp(300, 200);
    // A press on the title of "b", right of "a", brings it back.
    page.MouseDown(450, 115);
    // At x = 450 the point is beyond the right edge of "a" at 400, so the press can only reach
    // "b".
    page.MouseUp(450, 115);
    EXPECT_THAT(FrameOrder(), ElementsAre("a", "b"));
}

TEST_F(DialogApiTest, AddedButtonsLineUpInOrderAndOneWithoutHandlerDoesNothing)
{
    // The buttons are given in the order in which the row must show them, and the one from
    // AddCloseButton takes its place among them. A null handler is allowed.
    page.Make(L"a", [&](ui::DialogExtend& dialog, const DocumentHandle& document) {
        dialog.Build(document)
            .SetSize(400, 300)
            .AddButton(L"Apply", page.Note("apply"))
            .AddButton(L"Nothing", nullptr)
            .AddCloseButton(L"Close")
            .Open();
    });
    std::vector<std::string> labels;
    page.OnPart(L"a", L".tessel-ui-dialog-extend-subtitle", [&](Query row) {
        const Query buttons = row.Children(L".tessel-ui-dialog-extend-subtitle-button");
        for (int i = 0; i < buttons.GetLength(); ++i) {
            labels.push_back(Utility::ConvertString(buttons.Eq(i).Text()));
        }
    });
    EXPECT_THAT(labels, ElementsAre("Apply", "Nothing", "Close"));

    // Compared after the first two clicks: neither the handler's button nor the one without a
    // handler may close or change the dialog.
    const std::string before = page.Dump(L"body");
    // The selector matches three buttons, and the note "apply" shows that the click lands on the
    // first of them.
    page.ClickPart(L"a", L".tessel-ui-dialog-extend-subtitle-button");
    EXPECT_THAT(page.Heard(), ElementsAre("apply"));
    Rect nothing;
    page.OnPart(L"a", L".tessel-ui-dialog-extend-subtitle-button", [&](Query buttons) {
        // The second button is reached by its position: its rectangle is read here and the mouse
        // clicks in the middle of it.
        nothing = buttons.Eq(1).OffsetRect();
    });
    page.Click((nothing.left + nothing.right) / 2, (nothing.top + nothing.bottom) / 2);
    EXPECT_THAT(page.Heard(), IsEmpty());
    EXPECT_EQ(page.Dump(L"body"), before);

    Rect close;
    page.OnPart(L"a", L".tessel-ui-dialog-extend-subtitle-button", [&](Query buttons) {
        close = buttons.Eq(2).OffsetRect();
    });
    // The third button needs no handler from the caller; its click alone takes the frame out of
    // the main frame.
    page.Click((close.left + close.right) / 2, (close.top + close.bottom) / 2);
    EXPECT_THAT(FrameOrder(), IsEmpty());
}

TEST_F(DialogApiTest, TheCloseButtonTakesTheFrameOutAndADestroyedObjectLeavesItWorking)
{
    page.Act([&](const DocumentHandle& document) {
        // The dialog object is a temporary that is destroyed at the end of this statement. The
        // frame stays in the document, so what its close button needs must not depend on the
        // object.
        ui::DialogExtend(Query(L"<div id=\"gone\">gone</div>")).Build(document).SetSize(400, 300).Open();
    });
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-frame"), 1);
    Rect close;
    // This dialog was not made through the page and has no id there, so the button is looked up in
    // the whole document.
    page.OnShown(L".close-btn", [&](Query found) { close = found.OffsetRect(); });
    page.Click((close.left + close.right) / 2, (close.top + close.bottom) / 2);
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-extend-frame"), 0);
    // The content leaves the document together with the frame and is not put back anywhere.
    EXPECT_EQ(page.Count(L"#gone"), 0);
}

}  // namespace
}  // namespace norvane::tessel::test
