// Choosing the font file at start-up.
#ifndef ORVANE_VIEWER_FONT_H_
#define ORVANE_VIEWER_FONT_H_

#include <string>

#include "base/console.h"

namespace orvane {

// The installed font files, one full path per call (the seam over fontlist.h).
class FontList {
 public:
  virtual ~FontList();
  // The next path, valid until the next call, or null when none is left.
  virtual const char* next() = 0;
};

// The platform's listing (fontlist.h), closed on destruction.
class PlatformFontList : public FontList {
 public:
  PlatformFontList();
  ~PlatformFontList() override;
  PlatformFontList(const PlatformFontList&) = delete;
  PlatformFontList& operator=(const PlatformFontList&) = delete;
  const char* next() override;

 private:
  struct fontlist* fl_;
};

// The font file to open: the first listed path containing "msmincho", else the
// last containing "msgothic", else the first listed, else empty (the tests are
// case-sensitive substring tests over the whole path). Writes "could not find
// msmincho" on `console` when it falls back to another file.
std::string getFontname(FontList& fonts, const Console& console = consoleLine);

// getFontname over the platform's listing.
std::string getFontname(const Console& console = consoleLine);

}  // namespace orvane

#endif  // ORVANE_VIEWER_FONT_H_
