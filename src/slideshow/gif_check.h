// Reading a GIF file's blocks before anything decodes it.
//
// SDL_image's GIF loader (1.2.12) trusts the file: it makes the surface for
// the first image it meets without looking at the size (a side of 16384
// pixels or more makes SDL refuse the surface, and a side of 0 leaves it
// without pixels; the loader writes through the missing pointer either way),
// and on a file that ends inside a run of sub-blocks it reads on forever. The
// walk here reads the blocks the way that loader does (stray bytes between
// blocks passed over one by one, the first sub-block of a graphic control
// extension taken even when it is the empty one), so the image the loader
// would decode is one the walk has checked, and the loader gets a file only
// when it will finish that image inside the bytes it has. Its LZW reader also
// trusts the codes: a stream that makes a table entry lead back to itself has
// it write past its stack. The walk runs that reader over the first image's
// codes and lets through only streams whose entries all lead to lower ones.
// One fault no walk can keep from it: its first refill in a process reads the
// two bytes before its buffer, whatever the file; they are never used.
#ifndef ORVANE_SLIDESHOW_GIF_CHECK_H_
#define ORVANE_SLIDESHOW_GIF_CHECK_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

// The largest picture the slideshow decodes: each side at most 8192 pixels and
// at most 16 M pixels in all.
inline constexpr std::uint32_t kMaxPictureSide = 8192;
inline constexpr std::uint32_t kMaxPictureArea = 16 * 1024 * 1024;

struct GifCheck {
  // The loader may be given the file: header, logical screen descriptor,
  // global colour table, the extensions before the first image and that
  // image (descriptor, local colour table, LZW code size of at most 11, data
  // sub-blocks up to the empty one) are all there, no size is out of bounds,
  // and the codes the loader reads for that image are all ones it can follow:
  // none beyond the next free table entry, a colour first after each clear
  // code, none spread over a sub-block too short to hold it.
  bool decodable = false;
  // Why the file is not decoded when a size says so, else empty: "picture of
  // 16384 x 16 pixels is too large to show" (the screen or any image over the
  // bounds above), "picture of 0 x 2 pixels is empty" (an image with a side of
  // 0). Bytes that are no GIF or end early are not decodable and have no text.
  std::string why;
};

// Walks `mem` from the header to the trailer or the end of the bytes: the
// logical screen, the global colour table, extensions with their sub-blocks,
// every image descriptor with its local colour table and LZW sub-blocks, and
// the first image's LZW codes. No length is trusted before the bytes are there.
// Linear in the length of the file; allocates only the text (and 9 KiB of
// stack). Thread-safe.
GifCheck checkGif(std::string_view mem);

}  // namespace orvane

#endif  // ORVANE_SLIDESHOW_GIF_CHECK_H_
