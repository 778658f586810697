// The s and c keys: saving the frame's picture into the save folder and
// copying its page's address to the clipboard, and the program's clipboard
// behind them. Their failures are exceptions, shown by the key table's guard
// (keys.h) as "Save failed" and "Copy failed".
//
// The clipboard is made on the first copy, when the window exists: on X11
// the window (from SDL_GetWMInfo) owns the CLIPBOARD selection, so from then
// on SDL's event filter passes the selection events to it (keepEvent), it
// answers them every frame (actionHooks) and, at the end, it hands the text
// to the desktop's clipboard manager. Everything here runs on the display
// thread.
#ifndef ORVANE_VIEWER_ACTIONS_H_
#define ORVANE_VIEWER_ACTIONS_H_

#include "viewer/frame.h"
#include "viewer/viewer.h"

namespace orvane {

class Clipboard;

// s: saves the frame's picture into f.opts.saveDir (save.h) and sets "Saved".
// When f.opts.makeSaveDir is set, a missing folder is made first, with its
// parents. Throws std::runtime_error when the folder cannot be made ("cannot
// make the folder DIR: REASON") or the save fails (save.h's text). Nothing
// without a picture.
void saveAction(Frame& f);

// c: copies the address of the frame's picture on the service of f.opts
// (clipboard.h) and sets "Clipped URL". Throws clip()'s error. Nothing
// without a picture.
void clipAction(Frame& f);

// Makes `cb` (not owned; null: the system's again) the clipboard of the c key.
// For tests.
void useClipboard(Clipboard* cb);

#ifndef _WIN32
class X11Clipboard;

// The event filter, installed from the start for a window destroyed from
// outside (viewer.cc) and with the X11 clipboard once it exists; SDL calls it
// for each event as it reads it, before its queue of 128. Once SYSWM events
// are on, SDL 1.2 makes one of every X event besides its own event: pointer
// motion alone could then crowd key presses out of a frame, and a flood of
// clipboard requests would be dropped unanswered when the queue is full. So
// it keeps SDL's own events and of the SYSWM ones only a window's
// destruction: the selection events go to `cb` (take(); null before the
// first copy), which serves them after the frame's events (actionHooks).
bool keepEvent(const SDL_Event& ev, X11Clipboard* cb);
#endif

// The viewer's hooks for the clipboard: after each frame's events the X11
// clipboard answers the requests the filter gave it; at shutdown it answers
// what is left, the text goes to the clipboard manager (waiting up to a
// second) and the clipboard is closed, before SDL closes the display.
ViewerHooks actionHooks();

}  // namespace orvane

#endif  // ORVANE_VIEWER_ACTIONS_H_
