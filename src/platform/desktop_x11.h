// The event filter of desktop_x11.cc, open to its tests.
#ifndef ORVANE_PLATFORM_DESKTOP_X11_H_
#define ORVANE_PLATFORM_DESKTOP_X11_H_

#include <SDL.h>

namespace orvane {

class X11Clipboard;

// SDL calls the filter for each event as it reads it, before its queue of
// 128. Once SYSWM events are on, SDL 1.2 makes one of every X event besides
// its own event: pointer motion alone could then crowd key presses out of a
// frame, and a flood of clipboard requests would be dropped unanswered when
// the queue is full. So it keeps SDL's own events and of the SYSWM ones only
// a window's destruction: the selection events go to `cb` (take(); null
// before the first copy), which serves them after the frame's events.
bool keepEvent(const SDL_Event& ev, X11Clipboard* cb);

}  // namespace orvane

#endif  // ORVANE_PLATFORM_DESKTOP_X11_H_
