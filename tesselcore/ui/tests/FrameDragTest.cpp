#include "ControlPage.h"

#include "tesselcore/ui/Dialog.h"
#include "tesselcore/ui/MessageBox.h"
#include "tesselcore/ui/Toast.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using DocumentHandle = ObjectLocalPtr<dom::Document>;
// A window position.
using Point = std::pair<float, float>;

// A page of 1000 x 700 under a box that hears every move, press and release that reaches it; the
// floating boxes open above it.
constexpr const char* kBody = "<div id=\"under\"></div>";
constexpr const char* kStyle =
    "#under { position: absolute; left: 0px; top: 0px; width: 1000px; height: 700px; }\n"
    ".content { width: 100px; height: 40px; }\n";

// Which box a case drags, how it opens it and whether its release is clamped. The handle is pressed
// 20 px right of the box's left edge and 10 px below its top.
struct Dragged {
    const char* what;
    const wchar_t* box;
    bool clamps;
    std::function<void(const DocumentHandle&, Query content)> open;
};

const Dragged kDialog{"a dialog", L".tessel-ui-dialog", true, [](const DocumentHandle& document, Query content) {
                          ui::Dialog(content).Build(document).SetSize(400, 300).Open();
                      }};
const Dragged kToast{"a toast", L".tessel-ui-toast", true, [](const DocumentHandle& document, Query content) {
                         ui::Toast(content).Build(document).SetSize(400, 300).Open();
                     }};
const Dragged kOlderDialog{"an older dialog", L".wispui-dialog", false,
                           [](const DocumentHandle& document, Query content) {
                               ui::Dialog(content)
                                   .Build2(document, Query(document->GetBody()), nullptr)
                                   .SetSize(400, 300)
                                   .Open();
                           }};
const Dragged kOlderToast{"an older toast", L".wispui-Toast", false,
                          [](const DocumentHandle& document, Query content) {
                              ui::Toast(content)
                                  .Build2(document, Query(document->GetBody()), nullptr)
                                  .SetSize(400, 300)
                                  .Open();
                          }};
// The whole box is the message box's handle: the press lands in its content.
const Dragged kMessageBox{"a message box", L".tessel-ui-message-box", false,
                          [](const DocumentHandle& document, Query content) {
                              ui::MessageBox(content).Build(document).SetSize(400, 300).AddButton(L"OK", nullptr).Open();
                          }};

class FrameDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page.LoadBody(kBody, kStyle));
        page.Act([&](const DocumentHandle& document) {
            Query(document, L"#under")
                .MouseMove(page.Note("under move"))
                .MouseDown(page.Note("under down"))
                .MouseUp(page.Note("under up"));
        });
    }

    // Opens the box, moves it to (x, y) and lets the page forget the pointer's moves so far.
    void OpenAt(const Dragged& dragged, float x, float y)
    {
        page.Act([&](const DocumentHandle& document) {
            dragged.open(document, Query(L"<div class=\"content\"></div>"));
            Query(document, dragged.box).Offset(Offset(x, y));
        });
        page.Heard();
    }

    // Presses the handle at (x, y), moves the pointer to (toX, toY) and releases it there.
    void Drag(float x, float y, float toX, float toY)
    {
        page.MouseDown(x, y);
        page.MouseMove(toX, toY);
        page.MouseUp(toX, toY);
    }

    // Where the box is laid out; nowhere when there is none.
    Point Place(const Dragged& dragged)
    {
        const std::optional<Rect> box = page.BoxOf(dragged.box);
        return box ? Point(box->left, box->top) : Point(NAN, NAN);
    }

    ControlPage page;
};

TEST_F(FrameDragTest, TheBoxFollowsThePointerFromItsHandleAndThePageSeesNoneOfTheDrag)
{
    for (const Dragged& dragged : {kDialog, kToast, kOlderDialog, kOlderToast, kMessageBox}) {
        OpenAt(dragged, 80, 90);
        page.MouseDown(100, 100);
        EXPECT_THAT(page.Heard(), IsEmpty()) << dragged.what;
        page.MouseMove(200, 150);
        EXPECT_EQ(Place(dragged), Point(180, 140)) << dragged.what;
        page.MouseMove(300, 250);
        EXPECT_EQ(Place(dragged), Point(280, 240)) << dragged.what;
        page.MouseUp(300, 250);
        EXPECT_EQ(Place(dragged), Point(280, 240)) << dragged.what;
        EXPECT_THAT(page.Heard(), IsEmpty()) << dragged.what;
        std::vector<float> data;
        page.OnShown(dragged.box, [&](Query box) {
            for (const wchar_t* name : {L"mouse-x", L"mouse-y", L"popup-x", L"popup-y"}) {
                data.push_back(box.Data(name).GetFloat());
            }
        });
        EXPECT_THAT(data, ElementsAre(100, 100, 80, 90)) << dragged.what;

        // The drag is over: the page hears the pointer again and the box stays.
        page.MouseMove(600, 600);
        EXPECT_THAT(page.Heard(), ElementsAre("under move")) << dragged.what;
        EXPECT_EQ(Place(dragged), Point(280, 240)) << dragged.what;
        page.Act([](const DocumentHandle& document) { Query(document, L"body").Children(L"").Eq(-1).Detach(); });
    }
}

// The release keeps 50 px of a box of 400 x 300 inside the body of 1000 x 700 across and its top
// between 0 and 650; the older templates and the message box have no clamp.
TEST_F(FrameDragTest, TheReleaseClampsTheNewerTemplatesOnly)
{
    struct Case {
        const char* what;
        Point released;
        Point clamped;
    };
    const Case cases[] = {
        {"left of the body", Point(-380, 100), Point(-350, 100)},
        {"right of the body", Point(980, 100), Point(950, 100)},
        {"above the body", Point(100, -20), Point(100, 0)},
        {"below the body", Point(100, 680), Point(100, 650)},
        {"beyond a corner", Point(-390, 690), Point(-350, 650)},
        {"inside", Point(300, 200), Point(300, 200)},
    };
    for (const Dragged& dragged : {kDialog, kToast, kOlderDialog, kOlderToast, kMessageBox}) {
        for (const Case& c : cases) {
            OpenAt(dragged, 200, 200);
            Drag(220, 210, c.released.first + 20, c.released.second + 10);
            EXPECT_EQ(Place(dragged), dragged.clamps ? c.clamped : c.released) << dragged.what << " released " << c.what;
            page.Act([](const DocumentHandle& document) { Query(document, L"body").Children(L"").Eq(-1).Detach(); });
        }
    }
}

// The message box's button row: a press on a button starts no drag and the click goes to the button.
TEST_F(FrameDragTest, APressOnAMessageBoxButtonStartsNoDrag)
{
    page.Act([&](const DocumentHandle& document) {
        ui::MessageBox(Query(L"<div class=\"content\"></div>"))
            .Build(document)
            .SetSize(400, 300)
            .AddButton(L"OK", page.Note("ok"))
            .Open();
    });
    page.Heard();
    const Point start = Place(kMessageBox);
    const std::optional<Rect> button = page.BoxOf(L".tessel-ui-message-box-subtitle-button");
    ASSERT_TRUE(button);
    const float x = (button->left + button->right) / 2;
    const float y = (button->top + button->bottom) / 2;
    page.MouseDown(x, y);
    page.MouseMove(x + 100, y - 100);
    EXPECT_EQ(Place(kMessageBox), start);
    EXPECT_THAT(page.Heard(), IsEmpty());
    page.MouseMove(x, y);
    page.MouseUp(x, y);
    EXPECT_THAT(page.Heard(), ElementsAre("ok"));
    EXPECT_EQ(Place(kMessageBox), start);
}

}  // namespace
}  // namespace norvane::tessel::test
