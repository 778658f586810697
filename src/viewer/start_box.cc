#include "viewer/start_box.h"

namespace orvane {

std::string startFailureBox(const std::string& reason, StartProblem problem,
                            const std::string& manual) {
  static const std::string kPrefix = "orvane: ";
  std::string why =
      reason.compare(0, kPrefix.size(), kPrefix) == 0 ? reason.substr(kPrefix.size()) : reason;
  if (why.empty() || why.back() != '.') why += '.';
  std::string todo;
  switch (problem) {
    case StartProblem::options:
      todo =
          "Check the options in the shortcut or the command that started it (a shortcut's "
          "Properties, Target), or start orvane without any.";
      break;
    case StartProblem::display:
      todo = "Restart the computer, or update its graphics driver, then start orvane again.";
      break;
    case StartProblem::font:
      todo =
          "orvane needs a TrueType font in the Windows Fonts folder, one with Japanese "
          "characters for the titles: add Japanese Supplemental Fonts in Settings, Optional "
          "features.";
      break;
  }
  std::string text = "orvane could not start: " + why + "\n\n" + todo;
  if (!manual.empty()) text += "\n\nThe manual tells more: " + manual;
  return text;
}

}  // namespace orvane
