#include "tesselcore/testsupport/PngImage.h"
#include "tesselcore/testsupport/ProgramRun.h"
#include "tesselcore/testsupport/TestSupport.h"
#include "varselex/testing/TempProgramFolder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

// The glyphs the pages use, in the order of the fixture page's cells.
const std::vector<FT_ULong> kGlyphs = {0xE036, 0xE045, 0xE054, 0xE626, 0xE628, 0xE62F, 0xE676, 0xE691, 0xE694,
                                       0xE6A4, 0xE6A6, 0xE6A7, 0xE6A8, 0xE6A9, 0xE6AB, 0xE6AF, 0xE6BF, 0xE72D};
// The private-use code point of the page's last cell, which the font leaves out.
constexpr FT_ULong kUnassigned = 0xE000;

fs::path IconFont()
{
    return TempProgramFolder::BuiltResources() / "tessel" / "ui" / "fonts" / "tessel-icons.ttf";
}

// The built font opened with FreeType, which reads it independently of the tool that wrote it.
class IconFontFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(FT_Init_FreeType(&library_), 0);
        ASSERT_EQ(FT_New_Face(library_, IconFont().c_str(), 0, &face_), 0) << IconFont();
    }
    void TearDown() override
    {
        if (face_ != nullptr) {
            FT_Done_Face(face_);
        }
        FT_Done_FreeType(library_);
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

TEST_F(IconFontFile, MapsEveryGlyphOfThePagesToAnOutlineAndNothingElse)
{
    EXPECT_STREQ(face_->family_name, "tessel-icons");
    EXPECT_TRUE(FT_IS_SCALABLE(face_));
    for (const FT_ULong code : kGlyphs) {
        SCOPED_TRACE(code);
        const FT_UInt index = FT_Get_Char_Index(face_, code);
        ASSERT_NE(index, 0u);
        ASSERT_EQ(FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE), 0);
        EXPECT_EQ(face_->glyph->format, FT_GLYPH_FORMAT_OUTLINE);
        EXPECT_GT(face_->glyph->outline.n_contours, 0);
        EXPECT_GT(face_->glyph->outline.n_points, 2);
        EXPECT_EQ(face_->glyph->metrics.horiAdvance, face_->units_per_EM);
    }
    FT_UInt index = 0;
    int mapped = 0;
    for (FT_ULong code = FT_Get_First_Char(face_, &index); index != 0; code = FT_Get_Next_Char(face_, code, &index)) {
        ++mapped;
    }
    EXPECT_EQ(mapped, static_cast<int>(kGlyphs.size()));
    EXPECT_EQ(FT_Get_Char_Index(face_, kUnassigned), 0u);
}

// The fixture page shows each glyph through the glyph classes of common.css in a cell of its own,
// and the unassigned code point in the last cell, drawn as the program draws.
TEST(IconFontPage, EveryGlyphDrawsInkOfItsOwnWhereAnUnassignedPointDrawsOther)
{
    TempFolder folder;
    const fs::path root = folder.Path() / "root";
    fs::copy(RESOURCES_FIXTURE, root, fs::copy_options::recursive);
    const fs::path png = folder.Path() / "icons.png";
    const ProgramOutcome run = RunProgram(
        TESSEL_RENDER_PROGRAM, {"--root", root.string(), "--url", "/pages/icons.html", "--size", "510x110", "--png", png.string()},
        folder.Path());
    ASSERT_EQ(run.code, 0) << run.errors;
    const PngImage image(png);
    ASSERT_TRUE(image.IsRead());

    const auto cell = [](std::size_t index) {
        return std::pair{10 + static_cast<int>(index % 10) * 50, 10 + static_cast<int>(index / 10) * 50};
    };
    const auto [freeX, freeY] = cell(kGlyphs.size());
    for (std::size_t index = 0; index < kGlyphs.size(); ++index) {
        SCOPED_TRACE(kGlyphs[index]);
        const auto [x, y] = cell(index);
        const int ink = image.InkIn(x, y, x + 40, y + 40);
        EXPECT_GT(ink, 20);
        int differing = 0;
        for (int dy = 0; dy < 40; ++dy) {
            for (int dx = 0; dx < 40; ++dx) {
                differing += image.At(x + dx, y + dy) == image.At(freeX + dx, freeY + dy) ? 0 : 1;
            }
        }
        EXPECT_GT(differing, 20);
    }
    // Beside the cells the page stays white.
    EXPECT_TRUE(Near(image.At(505, 5), 255, 255, 255));
}

}  // namespace
}  // namespace norvane::tessel::test
