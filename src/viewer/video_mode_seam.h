// The call that (re)opens the window, for tests that make it fail.
#ifndef ORVANE_VIEWER_VIDEO_MODE_SEAM_H_
#define ORVANE_VIEWER_VIDEO_MODE_SEAM_H_

#include <SDL.h>

namespace orvane {

using VideoModeCall = SDL_Surface* (*)(int w, int h, int bpp, Uint32 flags);

// Makes `call` (null: SDL_SetVideoMode again) what openWindow and
// toggleFullScreen open the display with. Display thread.
void useVideoMode(VideoModeCall call);

}  // namespace orvane

#endif  // ORVANE_VIEWER_VIDEO_MODE_SEAM_H_
