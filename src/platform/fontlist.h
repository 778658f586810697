// The platform's listing of installed font files: four plain functions over an
// opaque enumeration. This is the only code that knows where the system keeps
// its fonts. Each platform has its own source: fontlist_win.cc (the Windows
// font folder) and fontlist_fc.cc (fontconfig).
//
// An enumeration delivers the full paths of the installed TrueType font files,
// those whose names match "*.tt*" (letters in either case), one per call of
// fontlist_next_file, then null: those that cover Japanese first, on every
// system. Enumerations may overlap, on one thread or
// several; each one is used from one thread at a time.
#ifndef ORVANE_PLATFORM_FONTLIST_H_
#define ORVANE_PLATFORM_FONTLIST_H_

namespace orvane {

struct fontlist;

// Writes the font directory, ending in a path separator, into `buf` (at least
// 260 bytes) and returns 1; returns 0 when there is none.
int get_fontpath(char* buf);

// A new enumeration; nothing is searched until the first fontlist_next_file.
// Returns null when the record cannot be allocated.
fontlist* fontlist_open();

// The NUL-terminated full path of the next font file, or null when none is
// left (or `fl` is null). The text lives inside the enumeration and is
// overwritten by the next call.
const char* fontlist_next_file(fontlist* fl);

// Ends the search and frees the enumeration; allowed at any point. Null is
// ignored.
void fontlist_close(fontlist* fl);

}  // namespace orvane

#endif  // ORVANE_PLATFORM_FONTLIST_H_
