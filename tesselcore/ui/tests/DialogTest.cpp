/*
 * Opens dialogs and toasts on a real page and checks where they are placed, who gets the focus,
 * how they close and how their frames stack. Both control types come in a newer template made by
 * Build, with "tessel-ui-" class names, and an older one made by Build2, with "wispui-" names, and
 * many tests turn on which names an operation looks for. The controls are mostly temporaries: an
 * open frame lives on in the document, while a closed one lives only as long as something holds
 * it. Results are read from the class counts, the boxes and the journal, which each Heard call
 * empties.
 */
#include "ControlPage.h"

#include "tesselcore/testsupport/LogCapture.h"
#include "tesselcore/ui/Dialog.h"
#include "tesselcore/ui/Toast.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// The body is 1000 x 700; a dialog's box is 600 x 400 by the shared sheet. #field takes the focus; the
// page's own box, below where dialogs open, hears presses.
constexpr const char* kBody = "<div id=\"field\" tabindex=\"0\"></div><div id=\"page-box\"></div>";
// A dialog of the sheet's size is centred at 150 to 550 down, so it ends above #page-box, which
// starts at 600.
constexpr const char* kStyle =
    "#field { position: absolute; left: 10px; top: 10px; width: 100px; height: 20px; }\n"
    "#page-box { position: absolute; left: 0px; top: 600px; width: 1000px; height: 100px; }\n"
    ".content { width: 100px; height: 40px; }\n";

// A content element of the id, fresh and detached.
Query Content(const std::wstring& id)
{
    return Query(L"<div id=\"" + id + L"\" class=\"content\"></div>");
}

// Dialogs and toasts opened on the page; the page alone keeps them.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(page.LoadBody(kBody, kStyle)); }

    // Builds a control of the type around a content of the id, takes the extra steps and opens it.
    template <typename Control>
    void Open(const std::wstring& id, const std::function<void(Control&)>& more = nullptr)
    {
        // The control is destroyed when this function ends, so what the tests do afterwards works
        // through the document alone. The extra steps run between Build and Open because they need
        // the built frame, and Open then centres the box by the size they set.
        page.Act([&](const DocumentHandle& document) {
            Control control(Content(id));
            control.Build(document);
            if (more) {
                more(control);
            }
            control.Open();
        });
    }

    bool IsFocused(const std::wstring& selector)
    {
        bool focused = false;
        page.OnShown(selector, [&](Query found) { focused = found.IsFocus(); });
        return focused;
    }

    ControlPage page;
};

// The built size gives (1000 - 600) / 2 = 200 and (700 - 400) / 2 = 150. A height of 301 gives
// 199.5, which must go to 200, so the box ends at 501; cutting the fraction off would give 199 and
// 500.
TEST(DialogCentringTest, OpenCentresTheBoxByTheStoredSizeRoundingHalvesAwayFromZeroAndFocusesIt)
{
    struct Case {
        const char* what;
        std::function<void(const DocumentHandle&)> open;
        const wchar_t* box;
        Rect placed;
        bool focused;
    };
    const Case cases[] = {
        {"a dialog of the built size",
         [](const DocumentHandle& document) { ui::Dialog(Content(L"c")).Build(document).Open(); },
         L".tessel-ui-dialog", Rect(200, 150, 800, 550), true},
        {"a dialog of 500 x 301: 199.5 goes to 200",
         [](const DocumentHandle& document) { ui::Dialog(Content(L"c")).Build(document).SetSize(500, 301).Open(); },
         L".tessel-ui-dialog", Rect(250, 200, 750, 501), true},
        {"a toast of 500 x 301",
         [](const DocumentHandle& document) { ui::Toast(Content(L"c")).Build(document).SetSize(500, 301).Open(); },
         L".tessel-ui-toast", Rect(250, 200, 750, 501), true},
        {"an older dialog, which Open focuses not",
         [](const DocumentHandle& document) {
             ui::Dialog(Content(L"c")).Build2(document, Query(document->GetBody()), nullptr).SetSize(500, 301).Open();
         },
         L".wispui-dialog", Rect(250, 200, 750, 501), false},
    };
    for (const Case& c : cases) {
        // A fresh page for each case, so that the selector finds one box only and no focus is left
        // over from the case before.
        ControlPage page;
        ASSERT_TRUE(page.LoadBody(kBody, kStyle));
        page.Act(c.open);
        EXPECT_EQ(page.BoxOf(c.box), c.placed) << c.what;
        bool focused = false;
        page.OnShown(c.box, [&](Query box) { focused = box.IsFocus(); });
        EXPECT_EQ(focused, c.focused) << c.what;
    }
}

TEST_F(DialogTest, TheCloseGlyphDetachesTheFrameAndOpenShowsItAgainWithItsHandlers)
{
    page.Act([&](const DocumentHandle& document) {
        // Shared with the click listener below, which keeps the dialog, and with it the detached
        // frame, alive after this function returns.
        auto dialog = std::make_shared<ui::Dialog>(Content(L"c"));
        dialog->Build(document).AddButton(L"Hello", page.Note("hello")).Open();
        // Opens the kept dialog again.
        Query(document, L"#field").Click([dialog](ObjectLocalPtr<dom::Event>) { dialog->Open(); });
    });
    ASSERT_TRUE(page.Click(L".tessel-ui-dialog-title-button"));
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-frame"), 0);
    // The content sits inside the frame and leaves the page with it.
    EXPECT_EQ(page.Count(L"#c"), 0);

    // The point lies in #field, whose listener opens the dialog again.
    page.Click(20, 20);
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-frame"), 1);
    EXPECT_EQ(page.Count(L"#c"), 1);
    // Both the added button and the close glyph must still work after the frame has been detached
    // and shown again, so each is clicked once more.
    ASSERT_TRUE(page.Click(L".tessel-ui-dialog-subtitle-button"));
    EXPECT_THAT(page.Heard(), ElementsAre("hello"));
    ASSERT_TRUE(page.Click(L".tessel-ui-dialog-title-button"));
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-frame"), 0);
}

// The older close glyph calls onClose, logs the frame's markup, gives the focus back from a frame
// marked modal by the older class, and detaches it, in that order; each step checks what the ones
// after it have not done yet.
TEST_F(DialogTest, TheOlderCloseGlyphCallsOnCloseLogsGivesTheFocusBackAndDetachesInThatOrder)
{
    // The two prefixes differ in case, "wispui-dialog" but "wispui-Toast", and they are used as
    // they stand to build every selector of the test.
    struct Case {
        const char* what;
        const wchar_t* prefix;
        const char* log;
    };
    const Case cases[] = {
        {"a dialog", L"wispui-dialog",
         "ui::Dialog close by Dialog::Build::TitleButton #1\n<div class=\"wispui-dialog-frame"},
        {"a toast", L"wispui-Toast", "ui::Toast close by Toast::Build::TitleButton #1\n<div class=\"wispui-Toast-frame"},
    };
    for (const Case& c : cases) {
        const std::wstring prefix = c.prefix;
        LogCapture log;
        // Answers whether the close line is in the log yet. The listeners below call it to learn
        // which steps have run before them.
        const auto logged = [&log, &c] { return !log.Find(c.log).empty(); };
        const auto inPage = [this, &prefix] { return page.Count(L"." + prefix + L"-frame") == 1; };
        page.Act([&](const DocumentHandle& document) {
            Query(document, L"#field").Focus();
            // Records #field as the element that gets the focus back when the frame closes.
            document->SaveLastActiveElement();
            // Captures the document by value, because the parameter is gone when the glyph is
            // clicked. The other captures are references to names of this loop round, which are
            // still there at the click.
            const auto closing = [&, document] {
                const bool framed = static_cast<bool>(Query(document, L"." + prefix + L"-frame"));
                page.harness().journal->Write(std::string("onClose") + (logged() ? " after the log" : "") +
                                              (Query(document, L"#field").IsFocus() ? " after the focus" : "") +
                                              (framed ? "" : " after the detach"));
            };
            if (prefix == L"wispui-dialog") {
                ui::Dialog(Content(L"c")).Build2(document, Query(document->GetBody()), closing).Open();
            } else {
                ui::Toast(Content(L"c")).Build2(document, Query(document->GetBody()), closing).Open();
            }
            Query frame(document, L"." + prefix + L"-frame");
            // The older class is added by hand, since SetModal would set the newer one, which the
            // older glyph does not look for.
            frame.AddClass(prefix + L"-frame-modal");
            Query(frame).Find(L"." + prefix).Focus();
            // Bound only after the focus has moved into the box, so the first Focus call on #field
            // writes no line. The name "order" lets the listener be unbound at the end of the
            // round.
            Query(document, L"#field").FocusIn([&, document](ObjectLocalPtr<dom::Event>) {
                const bool framed = static_cast<bool>(Query(document, L"." + prefix + L"-frame"));
                page.harness().journal->Write(std::string("focus") + (logged() ? " after the log" : "") +
                                              (framed ? "" : " after the detach"));
            }, false, L"order");
        });
        // Makes sure that the focus has really left #field; otherwise the check after the click
        // would prove nothing.
        EXPECT_FALSE(IsFocused(L"#field")) << c.what;
        ASSERT_TRUE(page.Click(L"." + prefix + L"-title-button")) << c.what;
        // Each line names the steps already done when it was written. A bare "onClose" means that
        // nothing had been logged, focused or detached, and the second line lacks "after the
        // detach", so the frame was still in the page when the focus came back.
        EXPECT_THAT(page.Heard(), ElementsAre("onClose", "focus after the log")) << c.what;
        EXPECT_TRUE(IsFocused(L"#field")) << c.what;
        EXPECT_FALSE(inPage()) << c.what;
        const std::vector<std::string> lines = log.Find(c.log);
        // Logged once only, and with the markup of the frame's content as well as its opening tag.
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_NE(lines[0].find("<debug>"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(Utility::ConvertString(prefix) + "-content"), std::string::npos) << lines[0];
        // #field stays for the next round, while the listener refers to names of this one, so it
        // must go before the round ends.
        page.Act([](const DocumentHandle& document) {
            Query(document, L"#field").Unbind(dom::EventType::FocusIn, L"order");
        });
    }
}

TEST_F(DialogTest, WithoutOnCloseTheOlderGlyphOnlyDetachesAndANewerModalClassGivesNoFocusBack)
{
    page.Act([&](const DocumentHandle& document) {
        Query(document, L"#field").Focus();
        // An element to go back to is recorded, so only the class that SetModal sets can be the
        // reason why the focus does not return.
        document->SaveLastActiveElement();
        ui::Dialog(Content(L"c")).Build2(document, Query(document->GetBody()), nullptr).SetModal(true).Open();
        // Open does not focus an older box, so the test does it to take the focus away from
        // #field.
        Query(document, L".wispui-dialog").Focus();
    });
    ASSERT_TRUE(page.Click(L".wispui-dialog-title-button"));
    EXPECT_EQ(page.Count(L".wispui-dialog-frame"), 0);
    EXPECT_FALSE(IsFocused(L"#field"));
}

// The setters, the focus of Open and Close address the newer template's names: on an older frame they
// find nothing of theirs, SetModal marks the frame with the newer class, and only the glyph closes it.
TEST_F(DialogTest, OnAnOlderFrameTheOperationsAddressTheNewerNamesOnly)
{
    page.Act([&](const DocumentHandle& document) {
        ui::Dialog dialog(Content(L"c"));
        dialog.Build2(document, Query(document->GetBody()), nullptr)
            .SetTitle(L"Title")
            .SetResizable(true)
            .SetModal(true)
            .AddButton(L"Button", page.Note("button"))
            .AddCloseButton(L"Close")
            .Open()
            .Close();
    });
    EXPECT_EQ(page.Count(L".wispui-dialog-frame"), 1);
    int modal = 0;
    page.OnShown(L".wispui-dialog-frame", [&](Query frame) {
        modal = frame.HasClass(L"tessel-ui-dialog-frame-modal") ? 1 : 0;
    });
    EXPECT_EQ(modal, 1);
    EXPECT_EQ(page.TextOf(L".wispui-dialog-title-label"), "");
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-resizable"), 0);
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-subtitle-button"), 0);
    EXPECT_FALSE(IsFocused(L".wispui-dialog"));
    // A second control over the content has no frame of its own making. It can only search around
    // its target, and the older frame's class is not the one it looks for.
    page.Act([](const DocumentHandle& document) { ui::Dialog(Query(document, L"#c")).Close(); });
    EXPECT_EQ(page.Count(L".wispui-dialog-frame"), 1);
    ASSERT_TRUE(page.Click(L".wispui-dialog-title-button"));
    EXPECT_EQ(page.Count(L".wispui-dialog-frame"), 0);
}

TEST_F(DialogTest, ButtonsStandInCallOrderAndEachCallsItsOwnFunction)
{
    Open<ui::Dialog>(L"c", [&](ui::Dialog& dialog) {
        dialog.AddButton(L"One", page.Note("one")).AddButton(L"Two", page.Note("two")).AddButton(L"Idle", nullptr);
    });
    std::vector<std::string> labels;
    page.OnShown(L".tessel-ui-dialog-subtitle-button", [&](Query buttons) {
        for (int i = 0; i < buttons.GetLength(); ++i) {
            labels.push_back(Utility::ConvertString(buttons.Eq(i).Text()));
        }
    });
    EXPECT_THAT(labels, ElementsAre("One", "Two", "Idle"));
    // Clicked in another order than they stand in, so the journal shows that each function belongs
    // to its label and not to its place. "Idle" has no function and must add no line.
    for (const char* label : {"Two", "One", "Idle"}) {
        const std::optional<Rect> row = page.BoxOf(L".tessel-ui-dialog-subtitle");
        ASSERT_TRUE(row);
        std::optional<Rect> button;
        // The buttons share one class, so the wanted one is found by its text and clicked at the
        // centre of its box.
        page.OnShown(L".tessel-ui-dialog-subtitle-button", [&](Query buttons) {
            for (int i = 0; i < buttons.GetLength(); ++i) {
                if (Utility::ConvertString(buttons.Eq(i).Text()) == label) {
                    button = buttons.Eq(i).OffsetRect();
                }
            }
        });
        ASSERT_TRUE(button);
        page.Click((button->left + button->right) / 2, (button->top + button->bottom) / 2);
    }
    EXPECT_THAT(page.Heard(), ElementsAre("two", "one"));
    // A button added by AddButton does not close the dialog by itself.
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-frame"), 1);
}

TEST_F(DialogTest, ACloseButtonDetachesTheFrameWithTheContentInsideIt)
{
    std::shared_ptr<Query> content = std::make_shared<Query>();
    // Kept, as a program keeps a dialog it opens again: a detached frame lives while something holds it.
    std::shared_ptr<ui::Dialog> dialog;
    page.Act([&](const DocumentHandle& document) {
        *content = Content(L"c");
        // The content is passed as an lvalue, so the test's own selection keeps the element and
        // can look for its surroundings later.
        dialog = std::make_shared<ui::Dialog>(*content);
        dialog->Build(document).AddCloseButton(L"Close").Open();
    });
    ASSERT_TRUE(page.Click(L".tessel-ui-dialog-subtitle-button"));
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-frame"), 0);
    bool inFrame = false;
    page.harness().OnWindow([&] {
        // Asked before the dialog is released, since the detached frame is held only through it.
        // The release happens here too, on the window thread, where the dialog was made.
        inFrame = static_cast<bool>(content->Closest(L".tessel-ui-dialog-content"));
        dialog.reset();
    });
    EXPECT_TRUE(inFrame);
}

// The edge resize's handlers hold their box weakly: a closed frame that nothing keeps goes with its
// box and handlers.
TEST_F(DialogTest, AClosedFrameThatNothingKeepsIsFreed)
{
    // SetResizable matters here: it adds the edge handlers, which would keep the box alive for
    // ever if they held it strongly.
    struct Case {
        const char* what;
        std::function<void(const DocumentHandle&)> open;
        const wchar_t* box;
        const wchar_t* closeButton;
    };
    const Case cases[] = {
        {"a dialog",
         [](const DocumentHandle& document) {
             ui::Dialog(Content(L"c")).Build(document).SetResizable(true).AddCloseButton(L"Close").Open();
         },
         L".tessel-ui-dialog", L".tessel-ui-dialog-subtitle-button"},
        {"a toast",
         [](const DocumentHandle& document) {
             ui::Toast(Content(L"c")).Build(document).SetResizable(true).AddCloseButton(L"Close").Open();
         },
         L".tessel-ui-toast", L".tessel-ui-toast-subtitle-button"},
    };
    for (const Case& c : cases) {
        ObjectLocalWeakPtr<dom::Node> box;
        page.Act([&](const DocumentHandle& document) {
            c.open(document);
            // Only a weak pointer is kept, so the test itself does not hold the box it expects to
            // be freed.
            box = Query(document, c.box).Get(0);
        });
        ASSERT_TRUE(page.Click(c.closeButton)) << c.what;
        bool freed = false;
        page.harness().OnWindow([&] {
            // Read and reset on the window thread, where the pointer was set.
            freed = box.Expired();
            box.Reset();
        });
        EXPECT_TRUE(freed) << c.what;
    }
}

// Close needs no Build: a control over a node of an open frame's content closes the frame of its own
// family only; without such a frame it falls back to the frame it built.
TEST_F(DialogTest, CloseDetachesTheFrameOfItsOwnFamilyAroundTheTargetOrElseItsOwnFrame)
{
    Open<ui::Toast>(L"toasted");
    Open<ui::Dialog>(L"shown");
    // A dialog control over toast content must leave the toast open and must not close the
    // unrelated dialog either, which the count of dialogs further down confirms.
    page.Act([](const DocumentHandle& document) { ui::Dialog(Query(document, L"#toasted")).Close(); });
    EXPECT_EQ(page.Count(L".tessel-ui-toast-frame"), 1);
    page.Act([](const DocumentHandle& document) { ui::Toast(Query(document, L"#toasted")).Close(); });
    EXPECT_EQ(page.Count(L".tessel-ui-toast-frame"), 0);
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-frame"), 1);
    page.Act([](const DocumentHandle& document) { ui::Dialog(Query(document, L"#shown")).Close(); });
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-frame"), 0);

    // A target outside every frame: the built frame goes.
    page.Act([](const DocumentHandle& document) {
        ui::Dialog dialog(Content(L"again"));
        dialog.Build(document).Open();
        // #field lies in no frame, so Close finds nothing around the new target and falls back to
        // the frame that Build made. The new target itself must stay in the page.
        dialog.Attach(Query(document, L"#field")).Close();
    });
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-frame"), 0);
    EXPECT_EQ(page.Count(L"#field"), 1);
}

TEST_F(DialogTest, APressInsideAFrameRaisesItAboveTheOtherFrames)
{
    Open<ui::Dialog>(L"first", [](ui::Dialog& dialog) { dialog.SetSize(300, 200); });
    // The first box now spans 50 to 350 across and 50 to 250 down. It is moved before the second
    // dialog opens, while the selector still finds one box.
    page.Act([](const DocumentHandle& document) { Query(document, L".tessel-ui-dialog").Offset(Offset(50, 50)); });
    Open<ui::Dialog>(L"second", [](ui::Dialog& dialog) { dialog.SetSize(300, 200); });
    // The second box is the later one in the document, hence Eq(1). It spans 200 to 500 across and
    // 150 to 350 down and overlaps the first from (200, 150) to (350, 250).
    page.Act([](const DocumentHandle& document) { Query(document, L".tessel-ui-dialog").Eq(1).Offset(Offset(200, 150)); });
    // Names the content of the body's last frame, which is the one drawn on top.
    const auto last = [this] {
        std::string id;
        page.OnShown(L"body", [&](Query body) {
            id = Utility::ConvertString(body.Children(L".tessel-ui-dialog-frame").Eq(-1).Find(L".content").Attr(L"id"));
        });
        return id;
    };
    EXPECT_EQ(last(), "second");
    // In the first box only, then where the second covers the first.
    page.MouseDown(100, 100);
    page.MouseUp(100, 100);
    EXPECT_EQ(last(), "first");
    // Both boxes cover this point. The first is on top by now and must take the press; if it had
    // not been raised, the second would take it and become the last.
    page.MouseDown(300, 200);
    page.MouseUp(300, 200);
    EXPECT_EQ(last(), "first");
    // This point lies in the second box only, below and to the right of the first, so the order
    // turns round again.
    page.MouseDown(450, 300);
    page.MouseUp(450, 300);
    EXPECT_EQ(last(), "second");
}

// The frames sit at the window origin: one that is not modal leaves every press beside its box to the
// page, a modal one covers the window.
TEST_F(DialogTest, OnlyAModalFrameTakesThePressesBesideItsBox)
{
    page.Act([&](const DocumentHandle& document) {
        // Stretches #page-box over the whole 1000 x 700 body, so that a press which no frame takes
        // is heard wherever it lands.
        Query(document, L"#page-box").Css(cssom::CssPropertyName::Top, Variant(cssom::Length(0, cssom::Unit::Pixels)));
        Query(document, L"#page-box").Height(700).MouseDown(page.Note("page down"));
    });
    for (const bool modal : {false, true}) {
        page.Act([&](const DocumentHandle& document) {
            // Takes away the dialog of the round before, which would otherwise still lie over the
            // page and its centre.
            Query(document, L".tessel-ui-dialog-frame").Detach();
            ui::Dialog(Content(L"c")).Build(document).SetModal(modal).Open();
        });
        // All four points lie outside the box, which spans 200 to 800 across and 150 to 550 down;
        // the first two are at the window origin, where the frame itself sits.
        for (const auto& [x, y] : {std::pair(0, 0), std::pair(1, 1), std::pair(150, 100), std::pair(900, 650)}) {
            page.MouseDown(x, y);
            page.MouseUp(x, y);
            EXPECT_EQ(page.Heard().size(), modal ? 0u : 1u) << (modal ? "modal" : "not modal") << " at " << x << ", " << y;
        }
        // A press in the box never reaches the page, whether the frame is modal or not, because
        // the frame is not inside #page-box.
        page.MouseDown(500, 300);
        page.MouseUp(500, 300);
        EXPECT_THAT(page.Heard(), IsEmpty()) << "in the box";
    }
}

// The setters and buttons use the names of the control's own table.
TEST_F(DialogTest, TheToastSetsTheClassesOfItsOwnTable)
{
    struct Case {
        const char* what;
        const wchar_t* prefix;
        std::function<void(const DocumentHandle&)> open;
    };
    // Generic, so that the same chain runs on both control types and any difference in the result
    // comes from the control's own class names.
    const auto steps = [](auto& control) {
        control.SetModal(true).SetResizable(true).SetTitle(L"Title").AddButton(L"Button", nullptr).Open();
    };
    const Case cases[] = {
        {"a dialog", L"tessel-ui-dialog", [&](const DocumentHandle& document) {
             ui::Dialog dialog(Content(L"d"));
             steps(dialog.Build(document));
         }},
        {"a toast", L"tessel-ui-toast", [&](const DocumentHandle& document) {
             ui::Toast toast(Content(L"t"));
             steps(toast.Build(document));
         }},
    };
    for (const Case& c : cases) {
        // The frames are left open from one case to the next; the two families share no class
        // names, so each count still finds one element.
        page.Act(c.open);
        const std::wstring p = c.prefix;
        EXPECT_EQ(page.Count(L"." + p + L"-frame-modal"), 1) << c.what;
        EXPECT_EQ(page.Count(L"." + p + L"-resizable"), 1) << c.what;
        EXPECT_EQ(page.TextOf(L"." + p + L"-title-label"), "Title") << c.what;
        EXPECT_EQ(page.TextOf(L"." + p + L"-subtitle-button"), "Button") << c.what;
    }
    // Each family still has just its own frame, so the toast's steps added nothing under the
    // dialog's names.
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-frame"), 1);
    EXPECT_EQ(page.Count(L".tessel-ui-toast-frame"), 1);
}

}  // namespace
}  // namespace norvane::tessel::test
