// The window icon: the compiled-in file, and the _NET_WM_ICON values made from it.
#include "viewer/icon.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orvane {

namespace {

// The program carries data/icons/64/orvane.png byte for byte.
TEST(IconTest, TheCompiledInIconIsTheSourceTreesFile) {
  std::ifstream in(ORVANE_ICON_FILE, std::ios::binary);
  ASSERT_TRUE(in) << ORVANE_ICON_FILE;
  std::ostringstream file;
  file << in.rdbuf();
  EXPECT_EQ(windowIconPng(), file.str());
}

TEST(IconTest, PropertyValuesAreSizeThenArgbRows) {
  // 2 x 2, RGBA bytes in memory order.
  Uint8 rgba[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4};
  SDL_Surface* s =
      SDL_CreateRGBSurfaceFrom(rgba, 2, 2, 32, 8, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(netWmIcon(s),
            (std::vector<unsigned long>{2, 2, 0xffff0000, 0x8000ff00, 0x000000ff, 0x04010203}));
  SDL_FreeSurface(s);
}

TEST(IconTest, TheCompiledInIconLoads) {
  SurfacePtr icon = loadIcon(windowIconPng());
  ASSERT_NE(icon, nullptr) << SDL_GetError();
  EXPECT_EQ(icon->w, 64);
  EXPECT_EQ(icon->h, 64);
  EXPECT_EQ(netWmIcon(icon.get()).size(), 2u + 64 * 64);
  EXPECT_EQ(loadIcon(""), nullptr);
  EXPECT_EQ(loadIcon(windowIconPng().substr(0, 100)), nullptr);
}

}  // namespace

}  // namespace orvane
