#include "viewer/actions.h"

#include <stdexcept>
#include <string>

#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "platform/save.h"
#include "slideshow/image.h"
#include "slideshow/serif.h"
#include "viewer/keys.h"
#include "viewer/saver.h"

namespace orvane {

namespace {

Clipboard* testClipboard = nullptr;

}  // namespace

void saveAction(Frame& f) {
  if (!f.im) return;
  if (f.saver) {
    // Its outcome comes on a later frame (collectSaves).
    f.saver->add(f.opts.saveDir, f.opts.makeSaveDir, f.im->title, f.im->gif);
    return;
  }
  std::string failure =
      saveNow(systemFiles(), f.opts.saveDir, f.opts.makeSaveDir, f.im->title, f.im->gif);
  if (!failure.empty()) throw std::runtime_error(failure);
  f.serif.setMsg("Saved");
}

void collectSaves(Frame& f) {
  if (!f.saver) return;
  for (const std::string& failure : f.saver->done()) {
    if (failure.empty())
      f.serif.setMsg("Saved");
    else
      showFailure(f, "Save failed", failure);
  }
}

void clipAction(Frame& f) {
  if (!f.im) return;
  Clipboard& cb = testClipboard ? *testClipboard : systemClipboard();
  clip(f.opts.host, f.opts.port, f.im->path, cb, f.console);
  f.serif.setMsg("Clipped URL");
}

void useClipboard(Clipboard* cb) { testClipboard = cb; }

ViewerHooks actionHooks() {
  ViewerHooks hooks;
  hooks.eventsHandled = serveClipboard;
  hooks.connection = clipboardConnection;
  hooks.shutdown = closeClipboard;
  return hooks;
}

}  // namespace orvane
