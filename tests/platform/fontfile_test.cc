// What font files claim to cover, on Debian's own fonts (the IPA fonts cover
// Japanese, DejaVu does not), collections made of them, and damaged files.
#include "platform/fontfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/font_files.h"
#include "support/temp_dir.h"

namespace orvane {

namespace {

const std::string kIpa = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct Case {
  const char* name;
  std::string bytes;
  bool covers;
};

TEST(FontFileTest, JapaneseAsTheFontsOwnTablesClaimIt) {
  const std::string ipa = fileBytes(kIpa), dejavu = fileBytes(kDejaVu);
  ASSERT_GT(ipa.size(), 1000u) << kIpa << " (fonts-ipafont-gothic)";
  ASSERT_GT(dejavu.size(), 1000u) << kDejaVu << " (fonts-dejavu-core)";
  // ipag.ttf with its OS/2 table's code pages and ranges cleared but Hiragana.
  std::uint32_t os2 = 0;
  const unsigned tables =
      static_cast<unsigned char>(ipa[4]) << 8 | static_cast<unsigned char>(ipa[5]);
  for (unsigned i = 0; i < tables; ++i)
    if (ipa.compare(12 + 16 * i, 4, "OS/2") == 0) os2 = getU32(ipa, 12 + 16 * i + 8);
  ASSERT_NE(os2, 0u) << "no OS/2 table in " << kIpa;
  std::string hiragana = ipa;
  for (std::uint32_t at : {42u, 46u, 50u, 54u, 78u, 82u}) putU32(hiragana, os2 + at, 0);
  putU32(hiragana, os2 + 46, 1u << 17);
  const std::vector<Case> cases = {
      {"a Japanese TrueType font", ipa, true},
      {"a Latin one", dejavu, false},
      {"the Hiragana range alone", hiragana, true},
      {"a collection, Japanese first", collectionOf({ipa, dejavu}), true},
      {"a collection, Japanese second: SDL_ttf opens the first", collectionOf({dejavu, ipa}),
       false},
      {"cut in its table directory", ipa.substr(0, 40), false},
      {"cut inside its OS/2 table", ipa.substr(0, os2 + 40), false},
      {"a collection cut after its header", collectionOf({ipa}).substr(0, 16), false},
      {"no font", "font", false},
      {"empty", "", false},
  };
  InTempDir dir("fontfile");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("font.ttc", c.bytes);
    EXPECT_EQ(fontFileCoversJapanese("font.ttc"), c.covers);
  }
  EXPECT_FALSE(fontFileCoversJapanese("missing.ttf"));
}

}  // namespace

}  // namespace orvane
