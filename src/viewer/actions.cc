#include "viewer/actions.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "platform/clipboard.h"
#include "platform/save.h"
#include "slideshow/image.h"
#include "slideshow/serif.h"

#ifndef _WIN32
#include <SDL_syswm.h>

#include "platform/clipboard_x11.h"
#endif

namespace orvane {

namespace {

Clipboard* testClipboard = nullptr;

#ifdef _WIN32

Clipboard& systemClipboard() {
  static WinClipboard cb;
  return cb;
}

void serveClipboard() {}
void closeClipboard() {}

#else

std::unique_ptr<X11Clipboard> x11;

int filterEvent(const SDL_Event* ev) { return keepEvent(*ev, x11.get()) ? 1 : 0; }

// The window SDL keeps for the whole run (the drawing window inside it is
// moved around by full-screen switches); without X11 (another video driver)
// a clipboard that cannot be taken.
Clipboard& systemClipboard() {
  if (!x11) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) == 1 && info.subsystem == SDL_SYSWM_X11) {
      SDL_SetEventFilter(filterEvent);
      SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
      x11 = std::make_unique<X11Clipboard>(info.info.x11.display, info.info.x11.wmwindow);
    } else {
      x11 = std::make_unique<X11Clipboard>(nullptr, 0);
    }
  }
  return *x11;
}

void serveClipboard() {
  if (x11) x11->serve();
}

void closeClipboard() {
  if (!x11) return;
  x11->serve();
  if (x11->owner()) x11->handOver();
  x11.reset();
}

#endif

}  // namespace

#ifndef _WIN32
bool keepEvent(const SDL_Event& ev, X11Clipboard* cb) {
  if (ev.type != SDL_SYSWMEVENT) return true;
  const SDL_SysWMmsg* m = ev.syswm.msg;
  if (!m || m->subsystem != SDL_SYSWM_X11) return false;
  if (m->event.xevent.type == DestroyNotify) return true;
  if (cb) cb->take(m->event.xevent);
  return false;
}
#endif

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
