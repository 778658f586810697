// The words of the message box that a failed start shows where the user may
// see no console (platform/startup.h, showStartFailure): short prose, what
// went wrong and what to do, in place of the console's terse line.
#ifndef ORVANE_VIEWER_START_BOX_H_
#define ORVANE_VIEWER_START_BOX_H_

#include <string>

namespace orvane {

// What kept the program from starting, for what to advise.
enum class StartProblem {
  options,  // a command line that cannot be run (UsageError)
  display,  // no SDL video, SDL_ttf or window (StartError)
  font,     // no font to draw with (StartError)
};

// "orvane could not start: <reason>." (the reason without a leading
// "orvane: "), a blank line, what to do, and where the manual is when
// `manual` names it ("" leaves that out). Pure; any thread.
std::string startFailureBox(const std::string& reason, StartProblem problem,
                            const std::string& manual);

}  // namespace orvane

#endif  // ORVANE_VIEWER_START_BOX_H_
