// The s and c keys: saving the frame's picture into the save folder and
// copying its page's address to the clipboard, and the program's clipboard
// behind them. Their failures are exceptions, shown by the key table's guard
// (keys.h) as "Save failed" and "Copy failed".
//
// The clipboard is the desktop's (platform/desktop.h), made on the first
// copy, when the window exists: on X11 the window owns the CLIPBOARD
// selection and answers its requests every frame (actionHooks) and, at the
// end, hands the text to the desktop's clipboard manager. Everything here
// runs on the display thread.
#ifndef ORVANE_VIEWER_ACTIONS_H_
#define ORVANE_VIEWER_ACTIONS_H_

#include "viewer/frame.h"
#include "viewer/viewer.h"

namespace orvane {

class Clipboard;

// s: saves the frame's picture into f.opts.saveDir (save.h); when
// f.opts.makeSaveDir is set, a missing folder is made first, with its
// parents. With f.saver the save is handed to it and its outcome shows on a
// later frame (collectSaves); without, it is made here: "Saved", or
// std::runtime_error when the folder cannot be made ("cannot make the folder
// DIR: REASON") or the save fails (save.h's text). Nothing without a picture.
void saveAction(Frame& f);

// The outcomes of the saves f.saver has completed: "Saved" for each one
// saved, and for each failure its line, "Save failed" and its reason
// (showFailure, keys.h). Nothing without f.saver.
void collectSaves(Frame& f);

// c: copies the address of the frame's picture on the service of f.opts
// (clipboard.h) and sets "Clipped URL". Throws clip()'s error. Nothing
// without a picture.
void clipAction(Frame& f);

// Makes `cb` (not owned; null: the system's again) the clipboard of the c key.
// For tests.
void useClipboard(Clipboard* cb);

// The viewer's hooks for the clipboard: after each frame's events the X11
// clipboard answers the requests the filter gave it; at shutdown it answers
// what is left, the text goes to the clipboard manager (waiting up to a
// second) and the clipboard is closed, before SDL closes the display.
ViewerHooks actionHooks();

}  // namespace orvane

#endif  // ORVANE_VIEWER_ACTIONS_H_
