/*
 * Checks where a message box opens, which child and button elements it makes, and how it closes,
 * on a body of 1280 x 720. A test builds and opens the box inside page.Act and reads the outcome
 * back afterwards, as element counts, laid-out boxes or inline lengths. Inline looks in the host's
 * shadow content first and then in the page. What click functions hear goes through the harness's
 * journal, which has to be empty before a click for the exact comparison to hold.
 */
#include "ControlPage.h"

#include "tesselcore/dom/HtmlCustomElement.h"
#include "tesselcore/ui/MessageBox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// A body of 1280 x 720 with a custom element, whose shadow content a page's confirmation lives in, and
// a box outside every message box.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered before the body is loaded, since the markup already uses the tag: the tests
        // cast the host to HtmlCustomElement and ask it for its shadow root.
        auto factory = std::make_shared<TestScriptFactory>("factory", page.harness().journal);
        factory->tags[L"quote-confirm"] = CustomTag{};
        page.RegisterObjectFactory(factory);
        ASSERT_TRUE(page.LoadBody("<quote-confirm id=\"host\"></quote-confirm><div id=\"outside\"></div>",
                                  ".content { width: 100px; height: 30px; }"));
        // Drops whatever loading wrote to the journal, so that a test finds only its own entries.
        page.Heard();
    }

    // A content element of the id, fresh and detached.
    static Query Content(const std::wstring& id)
    {
        return Query(L"<div id=\"" + id + L"\" class=\"content\"></div>");
    }

    // The inline left, top, width and height of the first element the selector finds in the host's
    // shadow content, or in the page.
    Rect Inline(const std::wstring& selector)
    {
        Rect rect;
        page.Act([&](const DocumentHandle& document) {
            // Neither the cast nor the shadow root is checked here, so the host from SetUp must
            // still be in the page.
            const auto host = Query(document, L"#host").Get(0).Cast<dom::HtmlCustomElement>();
            Query found = host->GetShadowRoot().Find(selector);
            if (!found) {
                found = Query(document, selector);
            }
            // Takes the bare number of each length, whatever its unit. It holds found by reference
            // and so reads the page's element when the shadow content had none.
            const auto length = [&](cssom::CssPropertyName name) { return found.Css(name).GetCssLength().value; };
            rect.left = length(cssom::CssPropertyName::Left);
            rect.top = length(cssom::CssPropertyName::Top);
            rect.right = rect.left + length(cssom::CssPropertyName::Width);
            rect.bottom = rect.top + length(cssom::CssPropertyName::Height);
        });
        return rect;
    }

    // The expected rectangles are worked out from this size; another one moves every centred box.
    ControlPage page{PageHarness::Settings{1280, 720, false}};
};

TEST_F(MessageBoxTest, ABoxBuiltIntoAShadowRootOpensCentredAsItsLastChild)
{
    bool modal = false;
    page.Act([&](const DocumentHandle& document) {
        const auto host = Query(document, L"#host").Get(0).Cast<dom::HtmlCustomElement>();
        Query root = host->GetShadowRoot();
        // Gives the root a child beforehand, so that Eq(-1), the last child, is the box's frame
        // only if the frame was added after it.
        root.Append(Query(L"<div id=\"before\"></div>"));
        ui::MessageBox(Content(L"c")).Build(document, root).SetSize(360, 142).SetModal(true).Open();
        modal = root.Children(L"*").Eq(-1).HasClass(L"tessel-ui-message-box-frame tessel-ui-message-box-frame-modal");
    });
    EXPECT_TRUE(modal);
    EXPECT_EQ(page.Count(L".tessel-ui-message-box-frame"), 0) << "outside the shadow content";
    // Centred on the body: (1280 - 360) / 2 = 460 and (720 - 142) / 2 = 289, then 460 + 360 = 820
    // and 289 + 142 = 431.
    EXPECT_EQ(Inline(L".tessel-ui-message-box"), Rect(460, 289, 820, 431));
}

TEST_F(MessageBoxTest, WithoutSetSizeTheBoxIsCentredByItsBuiltSizeAndLaidOutSo)
{
    page.Act([](const DocumentHandle& document) { ui::MessageBox(Content(L"c")).Build(document).Open(); });
    // A size of 300 x 180 with no SetSize: (1280 - 300) / 2 = 490 and (720 - 180) / 2 = 270.
    EXPECT_EQ(page.BoxOf(L".tessel-ui-message-box"), Rect(490, 270, 790, 450));
    bool focused = false;
    page.OnShown(L".tessel-ui-message-box", [&](Query box) { focused = box.IsFocus(); });
    EXPECT_TRUE(focused);
}

TEST_F(MessageBoxTest, TheSplitShowsFromTheFirstButtonAndButtonsStandInCallOrder)
{
    // Shared and kept across several Act calls, because the buttons are added to a box that is
    // already open.
    auto box = std::make_shared<ui::MessageBox>();
    const auto split = [&] { return page.Count(L".tessel-ui-message-box-split-show"); };
    page.Act([&](const DocumentHandle& document) { box->Attach(Content(L"c")).Build(document).Open(); });
    EXPECT_EQ(split(), 0);
    page.Act([&](const DocumentHandle&) { box->AddButton(L"Yes", page.Note("yes")); });
    EXPECT_EQ(split(), 1);
    // An empty function still gives a button, and further buttons leave the one split element as
    // it is.
    page.Act([&](const DocumentHandle&) { box->AddButton(L"No", page.Note("no")).AddButton(L"Idle", nullptr); });
    EXPECT_EQ(split(), 1);
    std::vector<std::string> labels;
    page.OnShown(L".tessel-ui-message-box-subtitle-button", [&](Query buttons) {
        for (int i = 0; i < buttons.GetLength(); ++i) {
            labels.push_back(Utility::ConvertString(buttons.Eq(i).Text()));
        }
    });
    EXPECT_THAT(labels, ElementsAre("Yes", "No", "Idle"));
    // The last reference is dropped through OnWindow, not wherever the test's body happens to end.
    page.harness().OnWindow([&] { box.reset(); });
}

// The close button's function hears the click while the frame is still there; an empty one only
// closes.
TEST_F(MessageBoxTest, ACloseButtonCallsItsFunctionFirstAndThenDetachesTheFrame)
{
    // Both passes use one page, so the second depends on the first having detached its frame;
    // otherwise its click could land on the old button.
    for (const bool withFunction : {true, false}) {
        page.Act([&](const DocumentHandle& document) {
            // Journal and document are captured by value, because the function runs on the click,
            // after this Act callback has returned.
            const auto heard = [journal = page.harness().journal, document](ObjectLocalPtr<dom::Event> click) {
                // The word "framed" is added only while the frame is found in the document, which
                // proves that the function ran before the frame was detached.
                journal->Write("heard type " + std::to_string(static_cast<int>(click->GetType())) +
                               (Query(document, L".tessel-ui-message-box-frame") ? " framed" : ""));
            };
            ui::MessageBox(Content(L"c"))
                .Build(document)
                .AddCloseButton(L"Close", withFunction ? dom::EventListener(heard) : nullptr)
                .Open();
        });
        ASSERT_TRUE(page.Click(L".tessel-ui-message-box-subtitle-button"));
        const std::vector<std::string> heard =
            withFunction ? std::vector<std::string>{"heard type 13 framed"} : std::vector<std::string>{};
        EXPECT_EQ(page.Heard(), heard);
        EXPECT_EQ(page.Count(L".tessel-ui-message-box-frame"), 0);
    }
}

TEST_F(MessageBoxTest, CloseOverANodeOfTheContentNeedsNoBuildAndNothingHappensOutsideEveryBox)
{
    // The MessageBox objects here are temporaries: the open box outlives the one that built it,
    // and a different one closes it, starting from the content node.
    page.Act([](const DocumentHandle& document) { ui::MessageBox(Content(L"c")).Build(document).Open(); });
    page.Act([](const DocumentHandle& document) { ui::MessageBox(Query(document, L"#outside")).Close(); });
    EXPECT_EQ(page.Count(L".tessel-ui-message-box-frame"), 1);
    EXPECT_EQ(page.Count(L"#outside"), 1);
    page.Act([](const DocumentHandle& document) { ui::MessageBox(Query(document, L"#c")).Close(); });
    EXPECT_EQ(page.Count(L".tessel-ui-message-box-frame"), 0);
}

}  // namespace
}  // namespace norvane::tessel::test
