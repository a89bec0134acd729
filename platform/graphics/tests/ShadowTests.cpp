/*
 * Checks the alpha that DrawShadow leaves with and without blur and under a scaling transform. The
 * helper draws one shadow in a frame of its own and hands back the finished target for the tests
 * to sample.
 */
#include "Probe.h"

namespace norvane::graphics::test {
namespace {

std::unique_ptr<ImageTarget> Shadow(const Rect& rect, float blur, Matrix transform = {}) {
  auto target = MakeTarget(100, 100);
  EXPECT_TRUE(target->BeginDraw());
  target->SetTransform(transform);
  target->DrawShadow(rect, blur, {0, 0, 0, 0.8f});
  target->EndDraw();
  return target;
}

TEST(Shadow, WithoutBlurIsTheRectangle) {
  auto target = Shadow({20, 20, 60, 50}, 0);
  // The alpha 0.8 gives 0.8·255 = 204. Right and bottom edges are exclusive: column 59 is the last
  // one inside, column 60 is blank.
  EXPECT_EQ(target->GetPixel(20, 20).a, 204);
  EXPECT_EQ(target->GetPixel(59, 49).a, 204);
  EXPECT_EQ(target->GetPixel(60, 30).a, 0);
  EXPECT_EQ(target->GetPixel(19, 30).a, 0);
}

TEST(Shadow, BlursByTheStandardDeviation) {
  auto target = Shadow({30, 30, 70, 70}, 4);
  // Deep inside: the colour's alpha; on an edge: half of it; three deviations out: almost nothing.
  EXPECT_NEAR(target->GetPixel(50, 50).a, 204, 2);
  // Row 30 has its centre half a unit inside the edge and column 29 half a unit outside. That is
  // an eighth of a deviation, giving about 112 and 92, hence the wide tolerance around 102.
  EXPECT_NEAR(target->GetPixel(50, 30).a, 102, 14);
  EXPECT_NEAR(target->GetPixel(29, 50).a, 102, 14);
  EXPECT_LT(target->GetPixel(50, 18).a, 3);
  EXPECT_EQ(target->GetPixel(50, 30).a, target->GetPixel(50, 69).a);
  EXPECT_EQ(target->GetPixel(30, 50).a, target->GetPixel(69, 50).a);
  EXPECT_LT(target->GetPixel(31, 31).a, target->GetPixel(50, 31).a);
}

TEST(Shadow, FollowsTheTransform) {
  auto plain = Shadow({10, 10, 30, 30}, 3);
  // Scaling by 2 turns 5 to 15 into 10 to 30 and the blur 1.5 into 3, so both pictures must agree.
  // The sampled columns cross the left edge at 10.
  auto doubled = Shadow({5, 5, 15, 15}, 1.5f, {2, 0, 0, 2, 0, 0});
  for (int x : {4, 8, 10, 12, 20}) EXPECT_NEAR(doubled->GetPixel(x, 20).a, plain->GetPixel(x, 20).a, 3) << x;
}

}  // namespace
}  // namespace norvane::graphics::test
