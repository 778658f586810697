#include "viewer/actions.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/clipboard.h"
#include "platform/desktop.h"
#include "platform/save.h"
#include "slideshow/image.h"
#include "slideshow/serif.h"

namespace orvane {

namespace {

Clipboard* testClipboard = nullptr;

}  // namespace

void saveAction(Frame& f) {
  if (!f.im) return;
  if (f.opts.makeSaveDir) {
    std::error_code ec;
    // u8path: on Windows a path made from a plain string would read it in the
    // ANSI code page, not as the UTF-8 the options hold.
    std::filesystem::create_directories(std::filesystem::u8path(f.opts.saveDir), ec);
    if (ec)
      throw std::runtime_error("cannot make the folder " + f.opts.saveDir + ": " + ec.message());
  }
  saveIn(f.opts.saveDir, f.im->title, f.im->gif);
  f.serif.setMsg("Saved");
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
  hooks.shutdown = closeClipboard;
  return hooks;
}

}  // namespace orvane
