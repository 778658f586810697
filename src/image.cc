/*
 * Builds pictures whose deleter frees the SDL surface along with the Image holding it.
 */
#include "image.h"

#include <SDL.h>

#include <utility>

ImagePtr makeImage(std::string title, std::string path) {
  auto* im = new Image{std::move(title), std::move(path), nullptr, {}};
  return ImagePtr(im, [](Image* p) {
    SDL_FreeSurface(p->surf);  // SDL_FreeSurface(nullptr) does nothing
    delete p;
  });
}
