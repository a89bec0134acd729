#include "ControlPage.h"

#include "tesselcore/dom/CssPropertyEnum.h"
#include "tesselcore/ui/Dialog.h"
#include "tesselcore/ui/Toast.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace norvane::tessel::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using DocumentHandle = ObjectLocalPtr<dom::Document>;

constexpr const char* kStyle = "#under { position: absolute; left: 0px; top: 0px; width: 1000px; height: 700px; }\n";

// A dialog or toast centred in the body of 1000 x 700: its box spans (200, 150) to (800, 550) and its
// own area is the band of 4 px around the bordered element at (204, 154)-(796, 546). The page under it
// hears the moves and releases that reach it; after a drag the window moves the hover to where the
// button went up, which the page hears as a move.
class EdgeResizeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(page.LoadBody("<div id=\"under\"></div>", kStyle));
        page.Act([&](const DocumentHandle& document) {
            Query(document, L"#under").MouseMove(page.Note("under move")).MouseUp(page.Note("under up"));
        });
    }

    void TearDown() override
    {
        page.harness().OnWindow([&] { dialog.reset(); });
    }

    // Opens a fresh dialog (or toast), resizable or not, in place of the one before.
    void Open(bool resizable, bool toast = false)
    {
        page.Act([&](const DocumentHandle& document) {
            Query(document, L".tessel-ui-dialog-frame").Detach();
            Query(document, L".tessel-ui-toast-frame").Detach();
            Query content(L"<div></div>");
            if (toast) {
                ui::Toast(content).Build(document).SetResizable(resizable).Open();
            } else {
                dialog = std::make_shared<ui::Dialog>(content);
                dialog->Build(document).SetResizable(resizable).Open();
            }
        });
        page.MouseMove(100, 650);
        page.Heard();
    }

    // The hover classes on the box of the prefix, by their last word, and its "resizable-type".
    std::pair<std::string, std::string> Hovered(const std::wstring& prefix = L"tessel-ui-dialog")
    {
        std::pair<std::string, std::string> hovered;
        page.OnShown(L"." + prefix, [&](Query box) {
            for (const wchar_t* hover : {L"vertical", L"horizontal", L"se", L"ne"}) {
                if (box.HasClass(prefix + L"-resizer-" + hover)) {
                    hovered.first += (hovered.first.empty() ? "" : " ") + Utility::ConvertString(hover);
                }
            }
            hovered.second = Utility::ConvertString(box.Data(L"resizable-type").GetString());
        });
        return hovered;
    }

    using Hover = std::pair<std::string, std::string>;

    Rect Box()
    {
        return page.BoxOf(L".tessel-ui-dialog").value_or(Rect());
    }

    // Hovers (x, y), presses there, moves to (toX, toY) and releases; the page hears nothing of it
    // before the release, and the release neither.
    void Resize(float x, float y, float toX, float toY)
    {
        page.MouseMove(x, y);
        page.MouseDown(x, y);
        page.Heard();
        page.MouseMove(toX, toY);
        EXPECT_THAT(page.Heard(), IsEmpty());
        page.MouseUp(toX, toY);
        EXPECT_THAT(page.Heard(), Not(Contains("under up")));
    }

    ControlPage page;
    // Window thread only.
    std::shared_ptr<ui::Dialog> dialog;
};

TEST_F(EdgeResizeTest, ThePointerOnAnEdgeZoneOfAResizableBoxGivesItThatZonesHoverClassAndType)
{
    struct Case {
        const char* what;
        float x, y;
        const char* hover;
        const char* type;
    };
    const Case cases[] = {
        {"the top edge", 500, 151, "vertical", "top"},
        {"the bottom edge", 500, 549, "vertical", "bottom"},
        {"the left edge", 202, 350, "horizontal", "left"},
        {"the right edge", 798, 350, "horizontal", "right"},
        {"the top-left corner", 202, 152, "se", "left-top"},
        {"the top-right corner", 798, 152, "ne", "right-top"},
        {"the bottom-left corner", 202, 548, "ne", "left-bottom"},
        {"the bottom-right corner", 798, 548, "se", "right-bottom"},
        {"the top edge 4 px in, still the corner", 204, 151, "se", "left-top"},
        {"the top edge 5 px in", 205, 151, "vertical", "top"},
        {"the left edge 4 px down, still the corner", 202, 154, "se", "left-top"},
        {"the left edge 5 px down", 202, 155, "horizontal", "left"},
        {"the box's last pixel", 800, 550, "se", "right-bottom"},
    };
    for (const Case& c : cases) {
        for (const bool resizable : {true, false}) {
            Open(resizable);
            page.MouseMove(c.x, c.y);
            EXPECT_EQ(Hovered(), resizable ? Hover(c.hover, c.type) : Hover())
                << c.what << (resizable ? "" : ", not resizable");
        }
    }
}

TEST_F(EdgeResizeTest, TheHoverClassGoesOnTheBorderedElementAndNoneComesFromItsTypeStays)
{
    Open(true);
    page.MouseMove(202, 350);
    EXPECT_EQ(Hovered(), Hover("horizontal", "left"));
    page.MouseMove(210, 350);
    EXPECT_EQ(Hovered(), Hover("", "left"));
    page.MouseMove(500, 350);
    EXPECT_EQ(Hovered(), Hover("", "left"));
}

// The shared sheet turns the hover classes into the resize cursors.
TEST_F(EdgeResizeTest, TheHoverClassesShowTheResizeCursors)
{
    using cssom::Cursor;
    struct Case {
        const char* what;
        float x, y;
        Cursor cursor;
    };
    const Case cases[] = {
        {"the top edge", 500, 151, Cursor::NsResize},
        {"the right edge", 798, 350, Cursor::EwResize},
        {"the top-left corner", 202, 152, Cursor::NwseResize},
        {"the bottom-left corner", 202, 548, Cursor::NeswResize},
    };
    Open(true);
    for (const Case& c : cases) {
        page.MouseMove(c.x, c.y);
        int cursor = -1;
        page.OnShown(L".tessel-ui-dialog", [&](Query box) { cursor = box.Css(cssom::CssPropertyName::Cursor).GetInt(); });
        EXPECT_EQ(cursor, static_cast<int>(c.cursor)) << c.what;
    }
}

TEST_F(EdgeResizeTest, TheToastHoversWithItsOwnClasses)
{
    Open(true, true);
    page.MouseMove(202, 350);
    EXPECT_EQ(Hovered(L"tessel-ui-toast"), Hover("horizontal", "left"));
    EXPECT_EQ(page.Count(L".tessel-ui-toast-resizable"), 1);
    EXPECT_EQ(page.Count(L".tessel-ui-dialog-resizer-horizontal"), 0);
}

// The top and left edges go by the pointer's travel and stop at 96 x 50 with the opposite edge where
// it was; the bottom and right ones follow the pointer, no further than the body; the pointer counts
// as no closer than 4 px to the window's top and left.
TEST_F(EdgeResizeTest, EachEdgeResizesTheBoxByItsRule)
{
    struct Case {
        const char* what;
        float x, y, toX, toY;
        Rect box;
    };
    const Case cases[] = {
        {"the left edge out", 202, 350, 102, 400, Rect(100, 150, 800, 550)},
        {"the left edge past the minimum", 202, 350, 900, 350, Rect(704, 150, 800, 550)},
        {"the right edge out", 798, 350, 900, 300, Rect(200, 150, 900, 550)},
        {"the right edge beyond the body", 798, 350, 1200, 350, Rect(200, 150, 1000, 550)},
        {"the right edge past the minimum", 798, 350, 100, 350, Rect(200, 150, 296, 550)},
        {"the top edge up", 500, 151, 500, 51, Rect(200, 50, 800, 550)},
        {"the top edge to the window's top", 500, 151, 500, 0, Rect(200, 3, 800, 550)},
        {"the top edge past the minimum", 500, 151, 500, 650, Rect(200, 500, 800, 550)},
        {"the bottom edge below the body", 500, 549, 500, 800, Rect(200, 150, 800, 700)},
        {"the bottom edge past the minimum", 500, 549, 500, 10, Rect(200, 150, 800, 200)},
        {"the top-left corner", 202, 152, 102, 52, Rect(100, 50, 800, 550)},
        {"the top-right corner", 798, 152, 898, 52, Rect(200, 50, 898, 550)},
        {"the bottom-left corner", 202, 548, 102, 648, Rect(100, 150, 800, 648)},
        {"the bottom-right corner", 798, 548, 898, 648, Rect(200, 150, 898, 648)},
    };
    for (const Case& c : cases) {
        Open(true);
        Resize(c.x, c.y, c.toX, c.toY);
        EXPECT_EQ(Box(), c.box) << c.what;
    }
}

TEST_F(EdgeResizeTest, APressWithoutTheResizableClassOrOffTheOwnAreaResizesNothing)
{
    Open(false);
    Resize(202, 350, 102, 350);
    EXPECT_EQ(Box(), Rect(200, 150, 800, 550));
    // Hovered while resizable, pressed on the content.
    Open(true);
    page.MouseMove(202, 350);
    Resize(500, 350, 400, 350);
    EXPECT_EQ(Box(), Rect(200, 150, 800, 550));
}

TEST_F(EdgeResizeTest, TakingResizingAwayDuringAResizeFreezesTheBoxUntilTheRelease)
{
    Open(true);
    page.MouseMove(798, 350);
    page.MouseDown(798, 350);
    page.MouseMove(850, 350);
    EXPECT_EQ(Box(), Rect(200, 150, 850, 550));
    page.Act([&](const DocumentHandle&) { dialog->SetResizable(false); });
    page.MouseMove(900, 350);
    EXPECT_EQ(Box(), Rect(200, 150, 850, 550));
    EXPECT_THAT(page.Heard(), IsEmpty());
    page.MouseUp(900, 350);
    EXPECT_THAT(page.Heard(), ElementsAre("under move"));
    page.MouseMove(950, 650);
    EXPECT_THAT(page.Heard(), ElementsAre("under move"));
    EXPECT_EQ(Box(), Rect(200, 150, 850, 550));
}

}  // namespace
}  // namespace norvane::tessel::test
