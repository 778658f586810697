// The test seam of the start-up (viewer.h): startSdl with the SDL_ttf start
// given, so that a test can make SDL_ttf fail. The program calls startSdl().
#ifndef ORVANE_VIEWER_START_SEAM_H_
#define ORVANE_VIEWER_START_SEAM_H_

namespace orvane {

// startSdl (viewer.h) with `ttfInit` in place of TTF_Init: its texts and its
// shutdown when `ttfInit` returns a negative number after setting
// TTF_SetError's text. Display thread.
void startSdl(int (*ttfInit)());

}  // namespace orvane

#endif  // ORVANE_VIEWER_START_SEAM_H_
