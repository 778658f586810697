// One picture of the slideshow: a plain record, shared by reference between the
// fetcher's queue, its current-picture slot and the display thread.
//
// Ownership: an Image is held only through ImagePtr (made by makeImage). The
// last owner to drop its reference frees `surf` (SDL_FreeSurface) and the GIF
// bytes along with the record. That is how a picture handed out for one frame
// stays whole for that frame: when the fetcher replaces the current picture it
// "releases" the old one by dropping its own reference, and if the display is
// still drawing or saving it, the frame's reference keeps it alive until the
// frame ends. Nobody frees `surf` by hand, and nobody may replace `surf` of an
// Image that another thread can see.
//
// Thread safety: fill the fields before the record is shared (the fetcher does
// this before it makes the picture current); afterwards they are only read.
#ifndef ORVANE_SLIDESHOW_IMAGE_H_
#define ORVANE_SLIDESHOW_IMAGE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "http/body.h"

struct SDL_Surface;

namespace orvane {

struct Image {
  std::string title;            // the picture's title from the list page (UTF-8)
  std::string path;             // server path of the GIF
  SDL_Surface* surf = nullptr;  // the decoded picture; null until decoded or when decoding failed
  Body gif;                     // the GIF file as downloaded
  std::uint64_t serial = 0;     // this picture's own number, from makeImage (never 0)
};

using ImagePtr = std::shared_ptr<Image>;

// A new picture without surface or bytes, owned as described above.
ImagePtr makeImage(std::string title, std::string path);

}  // namespace orvane

#endif  // ORVANE_SLIDESHOW_IMAGE_H_
