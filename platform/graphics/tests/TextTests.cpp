/*
 * Checks font lookup, text measuring and text drawing against each other. The fixture's factory
 * makes formats and layouts; Measure returns a layout's metrics and DrawnAt renders the same text
 * to find its ink, so that measured and drawn extents can be compared. Boxes are zero-sized unless
 * wrapping is tested, which makes the anchor point and the alignment alone decide where text
 * lands. The expected family names require the WenQuanYi and DejaVu fonts on the machine.
 */
#include <cmath>
#include <filesystem>
#include <fstream>

#include "Probe.h"
#include "norvane/graphics/TextFactory.h"

namespace norvane::graphics::test {
namespace {

class Text : public ::testing::Test {
 protected:
  std::shared_ptr<TextFormat> Format(const wchar_t* family = L"微软雅黑", float size = 20, int weight = 400) {
    auto format = factory_.CreateTextFormat(family, nullptr, weight, FontStyle::normal, size, "chs");
    EXPECT_NE(format, nullptr);
    // Measure and DrawnAt lay text out in a box of no width, where wrapping would break the line,
    // so it is switched off here.
    format->SetWordWrapping(WordWrapping::noWrap);
    return format;
  }
  TextMetrics Measure(const std::wstring& text, const std::shared_ptr<TextFormat>& format) {
    return factory_.CreateTextLayout(text, format, 0, 0)->GetMetrics();
  }
  // Ink of the text drawn with the format into a zero-sized box at the anchor.
  InkBox DrawnAt(const std::wstring& text, const std::shared_ptr<TextFormat>& format, Point anchor,
                 Matrix transform = {}) {
    auto target = MakeTarget(200, 100);
    EXPECT_TRUE(target->BeginDraw());
    target->SetTransform(transform);
    target->DrawText(text, *format, {anchor.x, anchor.y, anchor.x, anchor.y}, *SolidBrush(0, 0, 0));
    target->EndDraw();
    // A lower threshold than the default 100, so that fainter smoothed edges of the letters count
    // as ink too.
    return FindInk(*target, 60);
  }

  TextFactory factory_;
};

TEST_F(Text, PlatformFamiliesMapToTheInstalledFonts) {
  EXPECT_EQ(std::filesystem::path(TextFactory::FontConfigurationPath()).filename(), "tessel-fonts.conf");
  auto fonts = factory_.GetSystemFontCollection();
  EXPECT_EQ(fonts->ResolveFamily(L"微软雅黑"), "WenQuanYi Micro Hei");
  EXPECT_EQ(fonts->ResolveFamily(L"Microsoft YaHei"), "WenQuanYi Micro Hei");
  EXPECT_EQ(fonts->ResolveFamily(L"Arial"), "DejaVu Sans");
  EXPECT_EQ(fonts->ResolveFamily(L"Consolas"), "DejaVu Sans Mono");
  // An unknown family still resolves to some font; which one is left open.
  EXPECT_FALSE(fonts->ResolveFamily(L"No Such Family Anywhere").empty());
}

TEST_F(Text, EmptyTextMeasuresOneLineHighAndNoWidth) {
  auto format = Format();
  const TextMetrics empty = Measure(L"", format);
  const TextMetrics letter = Measure(L"A", format);
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.widthIncludingTrailingWhitespace, 0);
  EXPECT_EQ(empty.lineCount, 1);
  EXPECT_GT(empty.height, 20);
  // Empty text keeps the full line height of the font, equal to that of a line with a letter in
  // it.
  EXPECT_EQ(empty.height, letter.height);
}

TEST_F(Text, MeasuresWhatItDrawsAtAnyScale) {
  auto format = Format();
  const std::wstring text = L"Hello 世界";
  const TextMetrics metrics = Measure(text, format);
  const InkBox plain = DrawnAt(text, format, {10, 10});
  ASSERT_FALSE(plain.Empty());
  EXPECT_GE(plain.left, 10);
  // The ink starts at the anchor's x of 10 and must end near 10 plus the measured width: at most 1
  // beyond it, for smoothing, and less than 4 short of it.
  EXPECT_LE(plain.right, 10 + metrics.width + 1);
  EXPECT_GT(plain.right, 10 + metrics.width - 4);
  EXPECT_LE(plain.bottom, 10 + metrics.height);

  // The anchor (5, 5) doubled is (10, 10), so the larger text starts where the plain one did and
  // still fits the target.
  const InkBox doubled = DrawnAt(text, format, {5, 5}, {2, 0, 0, 2, 0, 0});
  EXPECT_NEAR(doubled.right - doubled.left + 1, 2 * (plain.right - plain.left + 1), 3);
}

TEST_F(Text, AnchorsByAlignmentInAZeroSizedBox) {
  struct Case {
    TextAlignment text;
    ParagraphAlignment paragraph;
  };
  auto format = Format();
  // Measured once, before the loop changes the format; the height is then used for all three
  // alignments.
  const TextMetrics metrics = Measure(L"Align", format);
  for (const Case c :
       {Case{TextAlignment::leading, ParagraphAlignment::near}, Case{TextAlignment::trailing, ParagraphAlignment::far},
        Case{TextAlignment::center, ParagraphAlignment::center}}) {
    // The format is shared and altered in place, so both alignments are set anew on each round
    // before drawing.
    format->SetTextAlignment(c.text);
    format->SetParagraphAlignment(c.paragraph);
    const InkBox ink = DrawnAt(L"Align", format, {100, 50});
    // The box's right edge is inclusive, hence the 1 added.
    const float inkWidth = float(ink.right - ink.left + 1);
    switch (c.text) {
      case TextAlignment::leading: EXPECT_NEAR(ink.left, 100, 2); break;
      case TextAlignment::trailing: EXPECT_NEAR(ink.right + 1, 100, 2); break;
      case TextAlignment::center: EXPECT_NEAR(ink.left + inkWidth / 2, 100, 2); break;
    }
    // The line box runs from the anchor down, up to it, or around it; the ink lies inside it.
    const float top = c.paragraph == ParagraphAlignment::near  ? 50
                      : c.paragraph == ParagraphAlignment::far ? 50 - metrics.height
                                                               : 50 - metrics.height / 2;
    EXPECT_GE(ink.top, top - 1) << int(c.paragraph);
    EXPECT_LE(ink.bottom + 1, top + metrics.height + 1) << int(c.paragraph);
    // Rules out a sliver or no ink at all: for an empty box the difference is −1 and the check
    // fails.
    EXPECT_GT(ink.bottom - ink.top, metrics.height / 3) << int(c.paragraph);
  }
}

TEST_F(Text, TrailingWhiteSpaceIsMeasuredButHangsPastTheAlignmentEdge) {
  auto format = Format();
  const TextMetrics spaced = Measure(L"ab  ", format);
  const TextMetrics bare = Measure(L"ab", format);
  EXPECT_FLOAT_EQ(spaced.width, bare.width);
  // The two spaces are counted only in the second width, which must exceed the bare one by more
  // than 5 units.
  EXPECT_GT(spaced.widthIncludingTrailingWhitespace, bare.width + 5);
  format->SetTextAlignment(TextAlignment::trailing);
  // With trailing alignment the letters themselves end at the anchor. If the spaces took part, the
  // ink of the first text would end further left.
  EXPECT_EQ(DrawnAt(L"ab  ", format, {100, 20}).right, DrawnAt(L"ab", format, {100, 20}).right);
}

TEST_F(Text, WrapsOnlyWhenAsked) {
  auto format = Format(L"Arial", 16);
  format->SetWordWrapping(WordWrapping::wrap);
  const std::wstring text = L"one two three four five";
  // The box is 60 wide and 0 high; the lack of height does not limit the number of lines.
  const TextMetrics wrapped = factory_.CreateTextLayout(text, format, 60, 0)->GetMetrics();
  EXPECT_GT(wrapped.lineCount, 2);
  EXPECT_LE(wrapped.width, 60);
  // The same text and box without wrapping give a single line that runs past the 60 units.
  format->SetWordWrapping(WordWrapping::noWrap);
  const TextMetrics single = factory_.CreateTextLayout(text, format, 60, 0)->GetMetrics();
  EXPECT_EQ(single.lineCount, 1);
  EXPECT_GT(single.width, 60);
  // A line feed in the text breaks the line even when wrapping is off.
  EXPECT_EQ(Measure(L"one\ntwo", format).lineCount, 2);
}

TEST_F(Text, WeightAndSizeChangeTheMeasure) {
  const float normal = Measure(L"Hello", Format(L"Arial", 20, 400)).width;
  EXPECT_GT(Measure(L"Hello", Format(L"Arial", 20, 700)).width, normal);
  // Doubling the size doubles the width, with 1 unit allowed for rounding of the glyph advances.
  EXPECT_NEAR(Measure(L"Hello", Format(L"Arial", 40, 400)).width, 2 * normal, 1);
}

TEST_F(Text, ChineseTextDraws) {
  const InkBox ink = DrawnAt(L"中文行情", Format(), {10, 10});
  ASSERT_FALSE(ink.Empty());
  // Full-width characters of size 20 take about 20 units each, so ink wider than 60 must reach
  // into the fourth.
  EXPECT_GT(ink.right - ink.left, 60);
}

TEST_F(Text, UnusableFormatsAndTextAreHandled) {
  // Zero, negative, NaN and excessively large sizes yield null and not a format with an adjusted
  // size.
  for (float size : {0.0f, -3.0f, std::nanf(""), 1e6f}) {
    EXPECT_EQ(factory_.CreateTextFormat(L"Arial", nullptr, 400, FontStyle::normal, size, "en-us"), nullptr);
  }
  EXPECT_EQ(factory_.CreateTextLayout(L"x", nullptr, 0, 0), nullptr);
  // A lone surrogate and the first value above the Unicode range 0x10FFFF, with a valid letter
  // between them. The latter value needs a wchar_t of 32 bits. The text must still be measured
  // with some width.
  const std::wstring broken{wchar_t(0xD800), L'a', wchar_t(0x110000)};
  EXPECT_GT(Measure(broken, Format()).width, 0);
}

TEST_F(Text, PrivateFontFileIsUsedByItsRegisteredFamily) {
  const std::string mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  ASSERT_TRUE(std::filesystem::exists(mono));
  const auto notAFont = std::filesystem::temp_directory_path() / "tessel-graphics-not-a-font.ttf";
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the collection reads the file.
  std::ofstream(notAFont) << "plain text";
  // One real font and one file that is none: the bad entry must not keep the collection from being
  // made or the good one from working.
  auto fonts = factory_.CreateFontCollection({{mono, L"Ticker Mono"}, {notAFont.string(), L"Broken"}});
  std::filesystem::remove(notAFont);
  ASSERT_NE(fonts, nullptr);
  EXPECT_EQ(fonts->ResolveFamily(L"Ticker Mono"), "DejaVu Sans Mono");
  EXPECT_EQ(fonts->ResolveFamily(L"微软雅黑"), "WenQuanYi Micro Hei");
  // The registered name belongs to the private collection and must not leak into the system one.
  EXPECT_NE(factory_.GetSystemFontCollection()->ResolveFamily(L"Ticker Mono"), "DejaVu Sans Mono");

  auto registered = factory_.CreateTextFormat(L"Ticker Mono", fonts, 400, FontStyle::normal, 20, "en-us");
  registered->SetWordWrapping(WordWrapping::noWrap);
  // The same font reached through its system family, as a yardstick for the registered one.
  auto reference = Format(L"DejaVu Sans Mono");
  EXPECT_FLOAT_EQ(Measure(L"iiii", registered).width, Measure(L"iiii", reference).width);
  // Equal widths for narrow and wide letters prove a monospaced font, so no proportional fallback
  // was used.
  EXPECT_FLOAT_EQ(Measure(L"iiii", registered).width, Measure(L"MMMM", registered).width);
}

}  // namespace
}  // namespace norvane::graphics::test
