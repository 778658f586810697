// What a font file says of itself, read from its own tables without a font
// library: enough to order the listing on systems that have no font database.
#ifndef ORVANE_PLATFORM_FONTFILE_H_
#define ORVANE_PLATFORM_FONTFILE_H_

#include <string>

namespace orvane {

// Whether the TrueType or OpenType font in the file `path` (a collection,
// .ttc: its first face, the one SDL_ttf opens) declares Japanese in its OS/2
// table: the JIS code page, or the Hiragana block among its Unicode ranges.
// False for a file that cannot be read or is no such font. Reads a few hundred
// bytes; any thread.
bool fontFileCoversJapanese(const std::string& path);

// What a user of this system does to get a Japanese font, as words for a
// console line or the window: Debian's packages on Linux, the optional
// feature on Windows.
std::string japaneseFontHint();

}  // namespace orvane

#endif  // ORVANE_PLATFORM_FONTFILE_H_
