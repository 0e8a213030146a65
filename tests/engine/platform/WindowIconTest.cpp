// The window icon drawn in code: its size, the transparent corners outside the
// rounded square, an opaque body, and the quill standing out from the ground.
#include "engine/platform/WindowIcon.h"

#include <gtest/gtest.h>

#include <set>

namespace {

uint32_t alpha(uint32_t argb) { return argb >> 24; }

TEST(WindowIcon, IsARoundedSquareWithAQuillOnIt) {
  const std::vector<uint32_t> icon = Engine::windowIconPixels();
  const int size = Engine::WINDOW_ICON_SIZE;
  ASSERT_EQ(icon.size(), static_cast<size_t>(size * size));
  auto at = [&](int x, int y) { return icon[static_cast<size_t>(y * size + x)]; };
  for (int corner : {0, size - 1}) {
    EXPECT_EQ(alpha(at(corner, 0)), 0u);
    EXPECT_EQ(alpha(at(corner, size - 1)), 0u);
  }
  EXPECT_EQ(alpha(at(size / 2, 3)), 255u);
  EXPECT_EQ(alpha(at(3, size / 2)), 255u);
  // The ground, the quill and the smoothed edges give many colours.
  std::set<uint32_t> colours(icon.begin(), icon.end());
  EXPECT_GT(colours.size(), 50u);
  // A point on the quill's shaft is light against the green ground.
  const uint32_t shaft = at(16, 15);
  const uint32_t ground = at(4, 4);
  EXPECT_GT((shaft >> 16) & 0xFF, (ground >> 16) & 0xFF);
  EXPECT_EQ(icon, Engine::windowIconPixels());
}

} // namespace
