// The s and c keys: saving the frame's picture into save/ and copying its
// page's address to the clipboard, and the program's clipboard behind them.
//
// The clipboard is made on the first copy, when the window exists: on X11
// the window (from SDL_GetWMInfo) owns the CLIPBOARD selection, so from then
// on the viewer passes SDL's SYSWM events to it (actionHooks) and, at the
// end, lets it hand the text to the desktop's clipboard manager. Everything
// here runs on the display thread.
#ifndef ORVANE_VIEWER_ACTIONS_H_
#define ORVANE_VIEWER_ACTIONS_H_

#include "viewer/keys.h"
#include "viewer/viewer.h"

class Clipboard;

// s: saves the frame's picture (save.h). On failure prints the error's text
// as one line and sets no message; else sets "Saved". Nothing without a
// picture.
void saveAction(Frame& f);

// c: copies the address of the frame's picture (clipboard.h) and sets
// "Clipped URL" when it reached the clipboard. Nothing without a picture.
void clipAction(Frame& f);

// Makes `cb` (not owned; null: the system's again) the clipboard of the c key.
// For tests.
void useClipboard(Clipboard* cb);

#ifndef _WIN32
// The event filter installed with the X11 clipboard. Once SYSWM events are on,
// SDL 1.2 queues one for every X event besides its own event, and its queue
// holds 128: pointer motion alone could then crowd key presses out of a frame.
// Keeps every event but the SYSWM ones that are not selection traffic.
bool keepEvent(const SDL_Event& ev);
#endif

// The viewer's hooks for the clipboard: SYSWM events go to the X11 clipboard;
// at shutdown the text goes to the clipboard manager (waiting up to a second)
// and the clipboard is closed, before SDL closes the display.
ViewerHooks actionHooks();

#endif  // ORVANE_VIEWER_ACTIONS_H_
