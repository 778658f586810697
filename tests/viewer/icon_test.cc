// The window icon: which file, and the _NET_WM_ICON values made from it.
#include "viewer/icon.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/config.h"

namespace orvane {

namespace {

// The installed icon under the program's prefix, else the source tree's.
TEST(IconTest, InstalledFirstThenTheSourceTree) {
  char dir[] = "/tmp/orvane-icon-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string prefix = dir;
  EXPECT_EQ(iconFile(prefix), sourceTreeIcon);
  EXPECT_EQ(iconFile(""), sourceTreeIcon);
  const std::string installed = prefix + "/share/icons/hicolor/64x64/apps/orvane.png";
  std::filesystem::create_directories(prefix + "/share/icons/hicolor/64x64/apps");
  std::ofstream(installed) << "png";
  EXPECT_EQ(iconFile(prefix), installed);
  std::filesystem::remove_all(prefix);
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

TEST(IconTest, TheSourceTreesIconLoads) {
  SurfacePtr icon = loadIcon(sourceTreeIcon);
  ASSERT_NE(icon, nullptr) << SDL_GetError();
  EXPECT_EQ(icon->w, 64);
  EXPECT_EQ(icon->h, 64);
  EXPECT_EQ(netWmIcon(icon.get()).size(), 2u + 64 * 64);
  EXPECT_EQ(loadIcon(""), nullptr);
  EXPECT_EQ(loadIcon(std::string(sourceTreeIcon) + ".missing"), nullptr);
}

}  // namespace

}  // namespace orvane
