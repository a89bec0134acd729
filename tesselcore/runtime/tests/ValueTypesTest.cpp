/*
 * Checks three small value types: an exception that carries a wide message, a float rectangle and
 * a colour with channels from 0 to 1. Rectangles are changed in place, so the tests reset or copy
 * them before each operation. Colours are built from texts, packed integers or separate channels
 * and compared with the expected channel values. The emphasis is on edge behaviour, such as shared
 * borders, empty rectangles and malformed colour texts.
 */
#include "tesselcore/runtime/Color.h"
#include "tesselcore/runtime/Exception.h"
#include "tesselcore/runtime/Rect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace norvane::tessel {
namespace {

// Compares all four edges at once and prints them on failure. Failures are reported at the line in
// here, so callers in loops add a trace to identify the case.
void ExpectRect(const Rect& rect, float left, float top, float right, float bottom)
{
    EXPECT_EQ(rect, Rect(left, top, right, bottom))
        << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom;
}

// A copy must carry the full message, and both accessors must return the same text.
TEST(Exception, CarriesItsMessage)
{
    const Exception fromText(L"NotSupportError: document clone is not supported.");
    const Exception copy = fromText;
    EXPECT_EQ(copy.GetMessageAsString(), L"NotSupportError: document clone is not supported.");
    EXPECT_STREQ(copy.GetMessageAsCString(), L"NotSupportError: document clone is not supported.");
    EXPECT_EQ(Exception(std::wstring(L"x")).GetMessageAsString(), L"x");
    EXPECT_STREQ(Exception().GetMessageAsCString(), L"");
}

// SetOffset moves the top left corner to a position, while Offset moves by a distance; both keep
// the size. From 1, 2, 4, 8 the first gives 5, 5, 8, 11 and the second, by 1, gives 2, 3, 5, 9.
// SetSize keeps the top left corner and moves the other two edges.
TEST(Rect, SizeAndOffset)
{
    Rect rect(1, 2, 4, 8);
    EXPECT_EQ(rect.GetSize().width, 3);
    EXPECT_EQ(rect.GetSize().height, 6);
    rect.SetOffset(Offset(5, 5));
    ExpectRect(rect, 5, 5, 8, 11);
    rect.Set(1, 2, 4, 8);
    rect.SetOffset(5, 5);
    ExpectRect(rect, 5, 5, 8, 11);
    rect.Set(1, 2, 4, 8);
    rect.Offset(1, 1);
    ExpectRect(rect, 2, 3, 5, 9);
    rect.SetSize(Size(10, 20));
    ExpectRect(rect, 2, 3, 12, 23);

    rect.Empty();
    EXPECT_TRUE(rect.IsEmpty());
    // Empty is stored as right and bottom lying before left and top. A rectangle of zero size at
    // the origin therefore does not count as empty.
    ExpectRect(rect, 0, 0, -1, -1);
    EXPECT_FALSE(Rect(0, 0, 0, 0).IsEmpty());
    // Edges compare as floats, so a NaN edge makes a rectangle unequal even to an identical one.
    EXPECT_NE(Rect(NAN, 0, 0, 0), Rect(NAN, 0, 0, 0));
}

// Borders belong to the rectangle, so touching corners intersect in a rectangle of zero size.
// Without an overlap, Intersect leaves the empty form 0, 0, -1, -1. Expand takes the outermost
// edges and does not skip an empty rectangle: its corner at 0, 0 still pulls the bounds out to the
// origin.
TEST(Rect, IntersectAndExpand)
{
    struct Case {
        const char* name;
        Rect first;
        Rect second;
        Rect intersection;
        bool intersects;
        Rect bounds;
    };
    const Case cases[] = {
        {"touching corners", {0, 0, 10, 10}, {10, 10, 20, 20}, {10, 10, 10, 10}, true, {0, 0, 20, 20}},
        {"apart", {0, 0, 10, 10}, {11, 0, 20, 10}, {0, 0, -1, -1}, false, {0, 0, 20, 10}},
        {"overlapping", {0, 0, 10, 10}, {5, -5, 15, 5}, {5, 0, 10, 5}, true, {0, -5, 15, 10}},
        {"contained", {0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, true, {0, 0, 10, 10}},
        {"empty by its edges", {0, 0, -1, -1}, {10, 10, 20, 20}, {0, 0, -1, -1}, false, {0, 0, 20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.first.IsIntersect(c.second), c.intersects);
        // Intersect and Expand overwrite the object they are called on, so each works on its own
        // copy of the row's rectangle.
        Rect intersection = c.first;
        intersection.Intersect(c.second);
        ExpectRect(intersection, c.intersection.left, c.intersection.top, c.intersection.right, c.intersection.bottom);
        Rect bounds = c.first;
        bounds.Expand(c.second);
        ExpectRect(bounds, c.bounds.left, c.bounds.top, c.bounds.right, c.bounds.bottom);
    }
}

TEST(Rect, ContainmentIncludesEdges)
{
    const Rect rect(0, 0, 10, 20);
    // Naming std::pair for the first element fixes the type of the list, which lets the other
    // points be plain braces.
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {10.0f, 20.0f}, {0.0f, 20.0f}, {5.0f, 5.0f}}) {
        EXPECT_TRUE(rect.PointIn(x, y)) << x << "," << y;
    }
    EXPECT_FALSE(rect.PointIn(10.5f, 5));
    EXPECT_TRUE(rect.RectIn(rect));
    EXPECT_TRUE(rect.RectIn(Rect(1, 1, 10, 2)));
    EXPECT_FALSE(rect.RectIn(Rect(1, 1, 11, 2)));
}

// Six hexadecimal digits are red, green, blue; eight add alpha at the end, so 80 gives 128/255.
// Short forms are not expanded: #fff is the number 0x000FFF, hence no red, 15 of green and full
// blue. Parsing stops at the first character that is not a hexadecimal digit, so #12zz is 0x12 in
// blue. Decimal channels are divided by 255 without a limit, so 300 exceeds 1. Texts that match no
// form, including upper-case RGB or a leading space, give opaque black.
TEST(Color, ParsesColourTexts)
{
    struct Case {
        std::wstring text;
        Color color;
    };
    const Color black(0.0f, 0.0f, 0.0f, 1.0f);
    const Case cases[] = {
        {L"#00FFFF", {0.0f, 1.0f, 1.0f, 1.0f}},
        {L"#FF5C5C", {1.0f, 92 / 255.0f, 92 / 255.0f, 1.0f}},
        {L"#ff000080", {1.0f, 0.0f, 0.0f, 128 / 255.0f}},
        {L"#ff000080 ", {1.0f, 0.0f, 0.0f, 128 / 255.0f}},
        {L"#fff", {0.0f, 15 / 255.0f, 1.0f, 1.0f}},
        // Beyond 32 bits the hexadecimal number saturates at 0x7FFFFFFF.
        {L"#123456789A", {1.0f, 1.0f, 1.0f, 1.0f}},
        {L"#12zz", {0.0f, 0.0f, 0x12 / 255.0f, 1.0f}},
        {L"rgb(255, 128, 0)", {1.0f, 128 / 255.0f, 0.0f, 1.0f}},
        {L"rgb(255,128,0)", {1.0f, 128 / 255.0f, 0.0f, 1.0f}},
        {L"rgb(300, 0, 0)", {300 / 255.0f, 0.0f, 0.0f, 1.0f}},
        {L"rgba(0, 0, 0, 0.5)", {0.0f, 0.0f, 0.0f, 0.5f}},
        {L"rgba(255, 0, 0, 1)", {1.0f, 0.0f, 0.0f, 1.0f}},
        {L"rgb(255, 128)", black},
        {L"RGB(255, 128, 0)", black},
        {L" rgb(255, 128, 0)", black},
        {L"rgba(1, 2, 3)", black},
        {L"red", black},
        {L"#", black},
        {L"", black},
    };
    for (const Case& c : cases) {
        const Color parsed(c.text);
        EXPECT_EQ(parsed, c.color) << "'" << testing::PrintToString(c.text) << "' gives " << parsed.r << ", "
                                   << parsed.g << ", " << parsed.b << ", " << parsed.a;
    }
}

TEST(Color, IntegerChannelsAndBrightness)
{
    EXPECT_EQ(Color(255, 0.5f), Color(0.0f, 0.0f, 1.0f, 0.5f));
    // A single integer holds red, green and blue from the high byte to the low one, with alpha
    // passed separately.
    EXPECT_EQ(Color(0x336699, 1.0f), Color(0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f));
    // Separate integer channels keep their low 8 bits: 256 becomes 0 and -1 becomes 255, which is
    // full intensity.
    EXPECT_EQ(Color(256, 0, -1, 1.0f), Color(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(Color(), Color(0.0f, 0.0f, 0.0f, 1.0f));

    Color brighter(0.6f, 0.2f, 0.0f, 0.5f);
    // The factor multiplies red, green and blue, limits each to the range 0 to 1 and leaves alpha
    // alone: 0.6 doubled is 1.2 and becomes 1, while 0.2 becomes 0.4.
    brighter.AdjustBrightness(2);
    EXPECT_EQ(brighter, Color(1.0f, 0.4f, 0.0f, 0.5f));
    Color darker(0.6f, 0.2f, 0.1f, 0.5f);
    darker.AdjustBrightness(-1);
    EXPECT_EQ(darker, Color(0.0f, 0.0f, 0.0f, 0.5f));
}

}  // namespace
}  // namespace norvane::tessel
