// orvane: a slideshow of speech-bubble pictures. The command line is in
// viewer/options.h; a bad one gives its reason and a pointer to --help on
// standard error and exit code 2.
#include <iostream>
#include <string>
#include <vector>

#include "base/console.h"
#include "platform/error_report.h"
#include "platform/signals.h"
#include "platform/startup.h"
#include "viewer/actions.h"
#include "viewer/options.h"
#include "viewer/start_box.h"
#include "viewer/viewer.h"

// On Windows SDL.h renames main to SDL_main for SDL's own WinMain, which reads
// the ANSI command line and so loses every character outside the code page:
// this main is the program's entry itself (the C runtime calls main in a GUI
// program too), and the arguments come from platform/startup.h.
#ifdef main
#undef main
#endif

int main(int argc, char** argv) {
  orvane::attachConsole();
  orvane::setUpSignals();
  orvane::installErrorReport();
  orvane::Options opts;
  try {
    opts = orvane::parseOptions(orvane::programArguments(argc, argv));
  } catch (const orvane::UsageError& e) {
    std::cerr << e.what() << "\n" << orvane::tryHelpLine() << "\n" << std::flush;
    // A message box has no terminal to run --help in: it points to the manual.
    orvane::showStartFailure(
        orvane::startFailureBox(e.what(), orvane::StartProblem::options, orvane::manualPath()));
    return 2;
  }
  // Without --save-dir: where this system keeps a user's pictures, if it
  // names such a place (Windows), made when the first picture is saved.
  if (!opts.makeSaveDir) {
    std::string pictures = orvane::defaultSaveDir();
    if (!pictures.empty()) {
      opts.saveDir = pictures;
      opts.makeSaveDir = true;
    }
  }
  if (opts.help) {
    std::cout << orvane::usageText();
    return 0;
  }
  if (opts.version) {
    std::cout << orvane::versionLine() << "\n";
    return 0;
  }
  // Only a failed start is caught here; any other error that escapes the
  // display thread goes to the error report with the stack where it was thrown.
  try {
    return orvane::runViewer(opts, orvane::actionHooks());
  } catch (const orvane::StartError& e) {
    orvane::consoleLine(e.what());
    const bool font = e.cause() == orvane::StartError::Cause::font;
    orvane::showStartFailure(orvane::startFailureBox(
        e.what(), font ? orvane::StartProblem::font : orvane::StartProblem::display,
        orvane::manualPath()));
    return 1;
  }
}
