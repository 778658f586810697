// The desktop on Windows (desktop.h): SDL 1.2's own drivers (windib, directx)
// have no terminal fallback to keep away from, the window's icon comes from
// the program's resources, and nothing destroys the window from outside
// without a WM_CLOSE first (SDL_QUIT). windib turns window messages alone
// into events: the frame loop sleeps until the next one.
#include <SDL.h>
#include <windows.h>

#include <cstring>

#include "platform/clipboard.h"
#include "platform/desktop.h"

namespace orvane {

VideoChoice chooseVideoDriver(const VideoEnv&) { return {}; }

std::string prepareVideo() { return {}; }

std::string videoStartFailure(const std::string& why) { return "cannot start SDL video: " + why; }

void watchWindow() {}

int displayDescriptor() { return -1; }

bool displayMessages() {
  char name[16];
  return SDL_VideoDriverName(name, sizeof name) && std::strcmp(name, "windib") == 0;
}

bool windowGone() { return false; }

bool windowDestroyedBy(const SDL_Event&) { return false; }

void setWindowIcon(const std::vector<unsigned long>&) {}

Clipboard& systemClipboard() {
  static WinClipboard cb;
  return cb;
}

bool serveClipboard() { return false; }

int clipboardConnection() { return -1; }

void closeClipboard() {}

void keepScreenAwake(bool awake) {
  // The display (and so the system) stays on while the thread says so.
  SetThreadExecutionState(awake ? ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED
                                : ES_CONTINUOUS);
}

}  // namespace orvane
