#include "viewer/font.h"

#include "platform/fontlist.h"

namespace orvane {

FontList::~FontList() = default;

PlatformFontList::PlatformFontList() : fl_(fontlist_open()) {}

PlatformFontList::~PlatformFontList() { fontlist_close(fl_); }

const char* PlatformFontList::next() { return fontlist_next_file(fl_); }

std::string getFontname(FontList& fonts, const Console& console) {
  std::string fallback;
  bool any = false;
  while (const char* p = fonts.next()) {
    std::string f = p;  // the listing overwrites its text on the next call
    if (f.find("msmincho") != std::string::npos) return f;
    if (f.find("msgothic") != std::string::npos || !any) fallback = f;
    any = true;
  }
  if (any) console("could not find msmincho");
  return fallback;
}

std::string getFontname(const Console& console) {
  PlatformFontList fonts;
  return getFontname(fonts, console);
}

}  // namespace orvane
