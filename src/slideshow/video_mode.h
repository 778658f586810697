// The lock between SDL_SetVideoMode and the making and freeing of surfaces.
#ifndef ORVANE_SLIDESHOW_VIDEO_MODE_H_
#define ORVANE_SLIDESHOW_VIDEO_MODE_H_

#include <mutex>

namespace orvane {

// SDL 1.2 reads its display surface whenever it makes or frees a surface, and
// SDL_SetVideoMode replaces it. The display thread holds this lock across
// SDL_SetVideoMode once the fetcher runs; decoding a picture and freeing one
// hold it too, on whichever thread they run. Never held while waiting for the
// other thread.
std::mutex& videoModeMutex();

}  // namespace orvane

#endif  // ORVANE_SLIDESHOW_VIDEO_MODE_H_
