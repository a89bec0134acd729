/*
 * Renders the board into PNG files, reads them back and checks colours and text by counting pixels
 * inside the boxes of elements. A box comes from the layout at the moment it is asked for, while
 * an image keeps the moment it was written, so the two match as long as the layout has not moved
 * in between. The checks use thresholds of a few pixels instead of exact glyph shapes, with exact
 * counts where a colour must be absent or two frames must agree.
 */
#include "varselex/quoteboard/tests/QuoteBoardPage.h"

#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/runtime/Utility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

// These must equal the colours the board paints with when no rise or fall colour is stored, as in
// these tests.
constexpr Rgb kRise{0xFF, 0x5C, 0x5C};
constexpr Rgb kFall{0x39, 0xE3, 0x65};

// The boards drawn into pixels. Every frame looked at is kept as "<test>-<name>.png" in the temporary
// folder's "varselex-quoteboard".
class BoardPixelTest : public ::testing::Test {
protected:
    std::unique_ptr<PngImage> Frame(const std::string& name)
    {
        const fs::path folder = fs::temp_directory_path() / "varselex-quoteboard";
        fs::create_directories(folder);
        // The test name in the file name keeps frames called alike in different tests apart. A
        // repeated run overwrites its earlier files.
        const fs::path png =
            folder / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" + name + ".png");
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. After a
        // failure the image is still handed back and the test goes on.
        EXPECT_TRUE(page.harness.WritePng(png));
        auto image = std::make_unique<PngImage>(png);
        EXPECT_TRUE(image->IsRead());
        return image;
    }
    // The box of a cell of the board: the part, then the child indexes down from it.
    Rect CellRect(const std::wstring& part, std::initializer_list<int> children)
    {
        Rect rect;
        page.OnBoard(0, [&](Query board) {
            Query found = board.Find(part).Eq(0);
            // The path {9, 1} means the second child of the tenth child. An empty list leaves the
            // part itself, which is how whole panes are measured.
            for (const int child : children) {
                found = found.Children().Eq(child);
            }
            EXPECT_TRUE(found) << Utility::ConvertString(part);
            rect = found.OffsetRect();
        });
        return rect;
    }
    // Counts the pixels close to a colour by subtracting the differing ones from the area. In a
    // box of 40 by 10 with 390 differing pixels, 400 - 390 = 10 are near.
    static int Near(const PngImage& image, const Rect& box, Rgb colour, int tolerance = 40)
    {
        // The edges are cut to whole pixels once and used for both the area and the count. Taking
        // the area from the fractional box would make the subtraction wrong by some pixels.
        const int left = static_cast<int>(box.left);
        const int top = static_cast<int>(box.top);
        const int right = static_cast<int>(box.right);
        const int bottom = static_cast<int>(box.bottom);
        return (right - left) * (bottom - top) - image.DifferingIn(left, top, right, bottom, colour, tolerance);
    }

    // How many pixels of the box differ between the two frames.
    static int Differences(const PngImage& one, const PngImage& other, const Rect& box)
    {
        int count = 0;
        for (int y = static_cast<int>(box.top); y < static_cast<int>(box.bottom); ++y) {
            for (int x = static_cast<int>(box.left); x < static_cast<int>(box.right); ++x) {
                // Compares exactly, without tolerance, so a result of 0 means that the box is
                // identical in both frames. The right and bottom edges are not included.
                count += one.At(x, y) == other.At(x, y) ? 0 : 1;
            }
        }
        return count;
    }

    // The frame has to be large enough to contain the point (990, 690), which the background test
    // reads as page outside the board.
    QuoteBoardPage page{true, 1000, 700};
};

TEST_F(BoardPixelTest, AsksAboveThePreviousClosePaintInTheRiseColourAndBidsBelowInTheFallColour)
{
    QuoteBoardPage::Store(L"DisplayTransactionByTransaction", L"1");
    QuoteBoardPage::Store(L"DisplaySet_Is_Show_Avgbid", L"true");
    ASSERT_TRUE(page.Load());
    page.Show(0, L"SH", L"600000");
    ASSERT_TRUE(page.Fire(0, 3, MakeSnapshot()));
    // Twelve trades from 09:30:10 to 09:30:21 alternate between 10.01 with 1 and 9.99 with 2 as
    // the last argument, and their volumes rise from 100 to 650.
    for (int second = 0; second < 12; ++second) {
        ASSERT_TRUE(page.Fire(0, 4, MakeTrade(L"09:30:" + std::to_wstring(10 + second), second % 2 ? 9.99 : 10.01,
                                               100 + 50 * second, static_cast<std::int16_t>(1 + second % 2))));
    }
    const std::unique_ptr<PngImage> image = Frame("book");
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        // Asks are stacked with the highest level on top: level 1 is row 9 and level 10 is row 0.
        // Bids run the other way, so level 1 is row 0.
        const Rect ask = CellRect(kSellBlock, {10 - level, 1});
        const Rect bid = CellRect(kBuyBlock, {level - 1, 1});
        // A collapsed box would satisfy the checks for zero pixels of the wrong colour without
        // showing anything, so its size is settled first.
        ASSERT_GT(ask.right - ask.left, 20);
        ASSERT_GT(ask.bottom - ask.top, 8);
        EXPECT_GT(Near(*image, ask, kRise), 5);
        EXPECT_EQ(Near(*image, ask, kFall), 0);
        EXPECT_GT(Near(*image, bid, kFall), 5);
        EXPECT_EQ(Near(*image, bid, kRise), 0);
    }
    // Every ask row lies above every bid row, level 1 of each next to the other.
    EXPECT_LT(CellRect(kSellBlock, {9, 1}).bottom, CellRect(kBuyBlock, {0, 1}).top + 1);
    EXPECT_LT(CellRect(kSellBlock, {0, 1}).top, CellRect(kSellBlock, {9, 1}).top);
}

TEST_F(BoardPixelTest, ANewValueIsDrawnInPlaceOfTheOldAndAnOldOneAgainAsItWas)
{
    ASSERT_TRUE(page.Load());
    page.Show(0, L"SH", L"600000");
    // The second snapshot has another volume, and the volumes of the first two bid levels swapped.
    const auto first = MakeSnapshot();
    first->data.volume = 1234;
    const auto second = MakeSnapshot();
    second->data.volume = 5678;
    // The swap changes two neighbouring cells without bringing in new numbers. It relies on the
    // two levels having different volumes in the snapshot.
    std::swap(second->data.bidVolume[0], second->data.bidVolume[1]);
    ASSERT_TRUE(page.Fire(0, 3, first));
    const std::unique_ptr<PngImage> before = Frame("first");
    ASSERT_TRUE(page.Fire(0, 3, second));
    const std::unique_ptr<PngImage> changed = Frame("second");
    // Fires the very same snapshot object again, so whatever differs from the first frame comes
    // from drawing and not from the data.
    ASSERT_TRUE(page.Fire(0, 3, first));
    const std::unique_ptr<PngImage> back = Frame("first-again");

    const Rect volume = CellRect(L"#positive-stock-money-volume", {3});
    const Rect level1 = CellRect(kBuyBlock, {0, 2});
    const Rect level2 = CellRect(kBuyBlock, {1, 2});
    for (const Rect& cell : {volume, level1, level2}) {
        SCOPED_TRACE(testing::Message() << cell.left << "," << cell.top);
        ASSERT_GT(cell.right - cell.left, 10);
        const int left = static_cast<int>(cell.left);
        const int top = static_cast<int>(cell.top);
        // The top left pixel serves as the background of the cell. More than five pixels away from
        // it mean that text is there, which rules out a comparison of blank cells.
        EXPECT_GT(before->DifferingIn(left, top, static_cast<int>(cell.right), static_cast<int>(cell.bottom),
                                      before->At(left, top), 40),
                  5);
        EXPECT_GT(Differences(*before, *changed, cell), 5);
        // One pixel left behind by the second value would make this fail.
        EXPECT_EQ(Differences(*before, *back, cell), 0);
    }
}

TEST_F(BoardPixelTest, TheStoredBackgroundColourFillsTheFrame)
{
    QuoteBoardPage::Store(L"Backgrand_Color", L"#203040");
    ASSERT_TRUE(page.Load());
    page.Show(0, L"SH", L"600000");
    ASSERT_TRUE(page.Fire(0, 3, MakeSnapshot()));
    const std::unique_ptr<PngImage> image = Frame("background");
    const Rect frame = CellRect(L".market-quotation-panel-frame", {});
    ASSERT_GT(frame.right - frame.left, 400);
    ASSERT_GT(frame.bottom - frame.top, 500);
    const int area = static_cast<int>((frame.right - frame.left) * (frame.bottom - frame.top));
    // Text and inner parts cover some of the frame, so more than half of its area is asked for,
    // but within a tolerance of 2 instead of the usual 40.
    EXPECT_GT(Near(*image, frame, Rgb{0x20, 0x30, 0x40}, 2), area / 2);
    // An empty stretch of the time line shows it exactly.
    const Rect line = CellRect(L".market-quotation-panel-content-time-label", {});
    const Rgb inside = image->At(static_cast<int>(line.right) - 10, static_cast<int>(line.top) + 4);
    EXPECT_EQ(inside, (Rgb{0x20, 0x30, 0x40}));
    // The page outside the board keeps its own colour.
    EXPECT_EQ(image->At(990, 690), (Rgb{0x10, 0x10, 0x10}));
}


TEST_F(BoardPixelTest, TheQueueButtonShowsBothOrderQueuesBelowTheBook)
{
    ASSERT_TRUE(page.Load());
    page.Show(0, L"SH", L"600000");
    ASSERT_TRUE(page.Fire(0, 3, MakeSnapshot()));
    // The click comes before the queue data because it opens the pane and subscribes kind 5, the
    // kind fired below.
    ASSERT_TRUE(page.harness.Click(L"#queue"));
    auto queue = std::make_shared<dataservice::QXOrderQueue>();
    // Copying one byte less than the array holds leaves the last one for the terminator.
    std::strncpy(queue->key.exchange, "SH", sizeof(queue->key.exchange) - 1);
    std::strncpy(queue->key.code, "600000", sizeof(queue->key.code) - 1);
    for (const int side : {1, 2}) {
        dataservice::OrderQueueEntry entry;
        entry.side = side;
        entry.price = side == 1 ? 9.99 : 10.01;
        entry.orderCount = 321;
        for (int order = 0; order < 50; ++order) {
            // Gives the fifty cells different volumes, from 100 in the first to 100 + 49 * 731 =
            // 35919 in the last, so both short and long numbers have to fit.
            entry.orders[order] = 100 + order * 731;
        }
        queue->data.entries.push_back(entry);
    }
    ASSERT_TRUE(page.Fire(0, 5, queue));
    const std::unique_ptr<PngImage> image = Frame("queues");
    const Rect book = CellRect(L".market-quotation-panel-content", {});
    const Rect bottom = CellRect(L".market-quotation-panel-bottom", {});
    EXPECT_GE(bottom.top, book.bottom - 1);
    EXPECT_GT(bottom.bottom - bottom.top, 120);
    // The two heads differ in colour because their prices lie on opposite sides of the previous
    // close: 10.01 above it and 9.99 below.
    EXPECT_GT(Near(*image, CellRect(L".market-quotation-panel-bottom-right-top", {1}), kRise), 5);
    EXPECT_GT(Near(*image, CellRect(L".market-quotation-panel-bottom-left-top", {1}), kFall), 5);
    // The first and last cells of a row and the last of all show their volumes, on both sides.
    for (const wchar_t* cells : {L".market-quotation-panel-bottom-left-queue", L".market-quotation-panel-bottom-right-queue"}) {
        // A row has five cells: 0 and 4 are the ends of the first row, 5 begins the second and 49
        // ends the tenth.
        for (const int cell : {0, 4, 5, 49}) {
            const Rect box = CellRect(cells, {cell});
            ASSERT_GT(box.bottom - box.top, 6) << cell;
            EXPECT_GT(image->DifferingIn(static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.right),
                                         static_cast<int>(box.bottom), Rgb{0, 0, 0}, 30),
                      3)
                << cell;
        }
    }
}

TEST_F(BoardPixelTest, WithoutTheStepTradePaneTheBookFillsANarrowBoard)
{
    QuoteBoardPage::Store(L"DisplayTransactionByTransaction", L"0");
    ASSERT_TRUE(page.Load());
    page.Show(0, L"SH", L"600000");
    ASSERT_TRUE(page.Fire(0, 3, MakeSnapshot()));
    const std::unique_ptr<PngImage> image = Frame("narrow");
    const Rect frame = CellRect(L".market-quotation-panel-frame", {});
    EXPECT_EQ(frame.right - frame.left, 282);
    EXPECT_EQ(image->At(static_cast<int>(frame.right) + 5, 300), (Rgb{0x10, 0x10, 0x10}));
    // The fourth cell of the topmost ask row is checked against the frame's right edge, since a
    // row laid out for the wide board would run past it.
    const Rect change = CellRect(kSellBlock, {0, 3});
    EXPECT_LT(change.right, frame.right);
    EXPECT_GT(Near(*image, change, kRise), 5);
    // The button row that brings the pane back lies at the bottom of the book, with its text.
    const Rect button = CellRect(L".market-quotation-panel-content-left-head-button", {});
    EXPECT_GT(button.bottom - button.top, 10);
    // The given colour is the expected ground of the button. Pixels further than 30 from it count
    // as its text.
    EXPECT_GT(image->DifferingIn(static_cast<int>(button.left), static_cast<int>(button.top), static_cast<int>(button.right),
                                 static_cast<int>(button.bottom), Rgb{0x14, 0x1C, 0x24}, 30),
              10);
}

}  // namespace
}  // namespace norvane::tessel::test
