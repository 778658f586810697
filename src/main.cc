// orvane: a slideshow of speech-bubble pictures. Arguments are ignored.
#include "base/error_report.h"
#include "viewer/actions.h"
#include "viewer/viewer.h"

// The arguments are declared for SDL's sake: on Windows SDL.h renames main to
// SDL_main, which SDL's own WinMain calls with them.
int main(int, char**) {
  installErrorReport();
  return runViewer(actionHooks());
}
