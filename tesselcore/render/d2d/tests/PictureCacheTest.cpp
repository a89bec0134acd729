/*
 * Checks how pictures are kept and dropped, first on a PictureCache alone and then through the
 * LoadImage of a rendering context. The cache tests use images that have a size but no pixels,
 * since the cost is worked out from width, height and path, and compare byte counts exactly. The
 * context tests write picture data to resource files, load it by path and look at the log, at weak
 * pointers and at painted pixels.
 */
#include "D2DTestSupport.h"

#include "PictureSamples.h"
#include "tesselcore/render/d2d/PictureCache.h"
#include "tesselcore/testsupport/LogCapture.h"

#include <gmock/gmock.h>

#include <fstream>

namespace norvane::tessel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::SizeIs;

// A picture of a size, with no pixels of its own.
class SizedImage : public Image {
public:
    SizedImage(int width, int height) : width_(width), height_(height) {}
    int GetWidth() const override { return width_; }
    int GetHeight() const override { return height_; }

private:
    int width_;
    int height_;
};

ObjectLocalPtr<Image> Sized(int width, int height)
{
    return ObjectLocalPtr<Image>(new SizedImage(width, height));
}

// What a 100 x 100 picture under a path of one character costs.
constexpr std::size_t kSquareBytes = 100 * 100 * 4 + sizeof(wchar_t) + PictureCache::kEntryBytes;

TEST(PictureCacheTest, TheLeastRecentlyUsedPictureLeavesWhenTheBytesPassTheCapacity)
{
    // Room for exactly three: a square costs 100 x 100 x 4 = 40,000 bytes plus its path and entry,
    // and reaching the capacity is still allowed.
    PictureCache cache(3 * kSquareBytes);
    const ObjectLocalPtr<Image> a = Sized(100, 100);
    cache.Keep(L"a", a);
    cache.Keep(L"b", Sized(100, 100));
    cache.Keep(L"c", Sized(100, 100));
    EXPECT_EQ(cache.GetBytes(), 3 * kSquareBytes);
    // The lookup counts as a use, so b and not a is the oldest when d needs room.
    EXPECT_TRUE(cache.Find(L"a") == a);
    cache.Keep(L"d", Sized(100, 100));
    EXPECT_EQ(cache.GetSize(), 3u);
    EXPECT_EQ(cache.GetBytes(), 3 * kSquareBytes);
    EXPECT_FALSE(cache.Find(L"b"));
    EXPECT_TRUE(cache.Find(L"a") && cache.Find(L"c") && cache.Find(L"d"));

    // A picture larger than the whole cache stays alone, until the next one.
    cache.Keep(L"e", Sized(200, 200));
    EXPECT_EQ(cache.GetSize(), 1u);
    EXPECT_TRUE(cache.Find(L"e"));
    cache.Keep(L"f", Sized(100, 100));
    EXPECT_EQ(cache.GetSize(), 1u);
    EXPECT_EQ(cache.GetBytes(), kSquareBytes);
}

TEST(PictureCacheTest, MissingPicturesCountTooAndKeepingAPathAgainReplacesIt)
{
    PictureCache cache(1000 * PictureCache::kEntryBytes);
    for (int index = 0; index < 100'000; ++index) {
        // No pixels, so the path and the entry are the whole cost; as the path adds to
        // kEntryBytes, fewer than 1000 fit.
        cache.Keep(L"/missing/" + std::to_wstring(index) + L".png", Sized(0, 0));
    }
    EXPECT_LE(cache.GetBytes(), 1000 * PictureCache::kEntryBytes);
    EXPECT_LT(cache.GetSize(), 1000u);
    EXPECT_TRUE(cache.Find(L"/missing/99999.png"));
    EXPECT_FALSE(cache.Find(L"/missing/0.png"));

    PictureCache one;
    one.Keep(L"a", Sized(100, 100));
    const ObjectLocalPtr<Image> replaced = Sized(100, 100);
    one.Keep(L"a", replaced);
    EXPECT_EQ(one.GetSize(), 1u);
    // The bytes of the replaced picture are given back, or this would read twice kSquareBytes.
    EXPECT_EQ(one.GetBytes(), kSquareBytes);
    EXPECT_TRUE(one.Find(L"a") == replaced);
}

class ContextPictureTest : public ContextTest {
protected:
    void WritePicture(const std::string& path, const graphics::samples::Bytes& bytes) const
    {
        Write(path, std::string(bytes.begin(), bytes.end()));
    }
};

// The decoder's budget, through the context: the picture is 0 by 0, draws nothing and says why.
TEST_F(ContextPictureTest, APictureOverTheBudgetIsMissingWithALoggedReason)
{
    LogCapture log;
    // 400,000,000 pixels declared, against a limit of 4096 x 4096 = 16,777,216.
    WritePicture("huge.png", graphics::samples::PngDeclaring(20000, 20000));
    WritePicture("small.png", graphics::samples::BlankPng(30, 20));
    ObjectLocalPtr<Image> huge = context->LoadImage(L"/huge.png");
    EXPECT_EQ(huge->GetWidth(), 0);
    EXPECT_EQ(huge->GetHeight(), 0);
    const std::vector<std::string> lines = log.Find("D2DRenderingContext::LoadImage");
    ASSERT_THAT(lines, SizeIs(1));
    EXPECT_THAT(lines[0], HasSubstr("The picture '/huge.png' is not drawn: it declares 20000 x 20000 pixels, more "
                                    "than the 16777216 a picture may have"));
    context->DrawImage(huge, 0, 0, 100, 100);
    EXPECT_TRUE(IsClear(50, 50));
    ObjectLocalPtr<Image> small = context->LoadImage(L"/small.png");
    EXPECT_EQ(small->GetWidth(), 30);
    context->DrawImage(small, 0, 0);
    EXPECT_TRUE(IsPainted(29, 19));
    // Still the one line from loading: neither drawing the missing picture nor loading the small
    // one logged more.
    EXPECT_THAT(log.Lines(), SizeIs(1));
}

// Three of the largest pictures pass the cache's bytes: the first, which nothing holds any more, is
// released; a picture still held draws after it left, and is loaded anew when asked for.
TEST_F(ContextPictureTest, PicturesNothingHoldsLeaveOnceTheirBytesPassTheCapacity)
{
    WritePicture("largest.png", graphics::samples::BlankPng(4096, 4096));
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        std::filesystem::copy_file(ResourceFile("largest.png"), ResourceFile(name));
    }
    // The weak pointer leaves the cache as the sole owner, so Expired tells whether the cache let
    // go.
    ObjectLocalWeakPtr<Image> first = context->LoadImage(L"/a.png");
    ASSERT_FALSE(first.Expired());
    EXPECT_EQ(first.Lock()->GetWidth(), 4096);
    ObjectLocalPtr<Image> held = context->LoadImage(L"/b.png");
    context->LoadImage(L"/c.png");
    EXPECT_TRUE(first.Expired());
    EXPECT_LE(context->GetPictureCache().GetBytes(), PictureCache::kCapacity);
    context->LoadImage(L"/a.png");
    // Two of these fit: c pushed out a, and a loaded again pushed out b, so b comes back as a new
    // object while held keeps the old one.
    EXPECT_FALSE(context->LoadImage(L"/b.png") == held);
    context->DrawImage(held, 10, 10, 20, 20);
    EXPECT_TRUE(IsPainted(15, 15));
}

}  // namespace
}  // namespace norvane::tessel::test
