// orvane: a slideshow of speech-bubble pictures. Arguments are ignored.
#include "actions.h"
#include "error_report.h"
#include "viewer.h"

// The arguments are declared for SDL's sake: on Windows SDL.h renames main to
// SDL_main, which SDL's own WinMain calls with them.
int main(int, char**) {
  installErrorReport();
  return runViewer(actionHooks());
}
