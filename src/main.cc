// orvane: a slideshow of speech-bubble pictures. Arguments are ignored.
#include "base/console.h"
#include "base/error_report.h"
#include "viewer/actions.h"
#include "viewer/viewer.h"

// The arguments are declared for SDL's sake: on Windows SDL.h renames main to
// SDL_main, which SDL's own WinMain calls with them.
int main(int, char**) {
  installErrorReport();
  // Only a failed start is caught here; any other error that escapes the
  // display thread goes to the error report with the stack where it was thrown.
  try {
    return runViewer(actionHooks());
  } catch (const StartError& e) {
    consoleLine(e.what());
    return 1;
  }
}
