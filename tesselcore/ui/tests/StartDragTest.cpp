#include "ControlPage.h"

#include "tesselcore/dom/MouseEvent.h"
#include "tesselcore/ui/UI.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace norvane::tessel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

// A box whose own listeners write what reaches it, and the pointer over the body beside it, as it is
// where a drag starts.
class StartDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page.LoadBody("<div id=\"box\"></div>",
                                  "#box { position: absolute; left: 100px; top: 100px; width: 200px; height: 100px; }"));
        page.Act([&](const DocumentHandle& document) {
            Query(document, L"#box").MouseMove(page.Note("box move")).MouseUp(page.Note("box up"));
        });
        page.MouseMove(50, 50);
    }

    // An onDrag that writes "<name> <move|up> <x> <y>".
    ui::UI::DragListener Drag(const std::string& name)
    {
        return [journal = page.harness().journal, name](ObjectLocalPtr<dom::MouseEvent> event) {
            const bool up = event->GetType() == dom::EventType::MouseUp;
            journal->Write(name + (up ? " up " : " move ") + std::to_string(static_cast<int>(event->GetPageX())) + " " +
                           std::to_string(static_cast<int>(event->GetPageY())));
        };
    }

    ControlPage page;
};

// The mouse up goes on to its target: the element hovered when the drag began, which the swallowed
// moves left hovered.
TEST_F(StartDragTest, EveryMoveGoesToOnDragAloneUntilTheMouseUpWhichGoesOnToItsTarget)
{
    page.MouseMove(150, 150);
    EXPECT_THAT(page.Heard(), ElementsAre("box move"));
    page.MouseDown(150, 150);
    page.Act([&](const DocumentHandle& document) { ui::UI::StartDrag(document, Drag("drag")); });
    page.MouseMove(160, 155);
    page.MouseMove(400, 300);
    page.MouseUp(400, 300);
    EXPECT_THAT(page.Heard(), ElementsAre("drag move 160 155", "drag move 400 300", "drag up 400 300", "box up"));

    // The drag is over.
    page.MouseMove(150, 150);
    page.MouseUp(150, 150);
    EXPECT_THAT(page.Heard(), ElementsAre("box move", "box up"));
}

TEST_F(StartDragTest, TwoDragsBothHearEveryMoveAndBothEndAtTheMouseUp)
{
    page.Act([&](const DocumentHandle& document) {
        ui::UI::StartDrag(document, Drag("first"));
        ui::UI::StartDrag(document, Drag("second"));
    });
    page.MouseMove(60, 50);
    page.MouseUp(60, 50);
    page.MouseMove(150, 150);
    EXPECT_THAT(page.Heard(), ElementsAre("first move 60 50", "second move 60 50", "first up 60 50", "second up 60 50",
                                          "box move"));
}

TEST_F(StartDragTest, AnEmptyOnDragStillSwallowsTheMovesAndAnEmptyDocumentStartsNothing)
{
    page.Act([](const DocumentHandle& document) {
        ui::UI::StartDrag(document, nullptr);
        ui::UI::StartDrag(DocumentHandle(), [](ObjectLocalPtr<dom::MouseEvent>) { FAIL() << "no drag without a document"; });
    });
    page.MouseMove(150, 150);
    page.MouseMove(160, 150);
    EXPECT_THAT(page.Heard(), IsEmpty());
    // The release goes to the body, still hovered, and then the hover catches up with the pointer.
    page.MouseUp(160, 150);
    EXPECT_THAT(page.Heard(), ElementsAre("box move"));
    page.MouseMove(150, 150);
    EXPECT_THAT(page.Heard(), ElementsAre("box move"));
}

}  // namespace
}  // namespace norvane::tessel::test
