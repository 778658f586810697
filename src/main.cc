// orvane: a slideshow of speech-bubble pictures. The command line is in
// viewer/options.h; a bad one gives its reason and the usage on standard
// error and exit code 2.
#include <iostream>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/error_report.h"
#include "viewer/actions.h"
#include "viewer/options.h"
#include "viewer/viewer.h"

// The arguments have this form for SDL's sake: on Windows SDL.h renames main
// to SDL_main, which SDL's own WinMain calls with them.
int main(int argc, char** argv) {
  orvane::installErrorReport();
  orvane::Options opts;
  try {
    opts =
        orvane::parseOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : argc), argv + argc));
  } catch (const orvane::UsageError& e) {
    std::cerr << e.what() << "\n" << orvane::usageText();
    return 2;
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
    return 1;
  }
}
