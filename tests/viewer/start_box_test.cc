#include "viewer/start_box.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {

namespace {

struct Case {
  std::string reason;
  StartProblem problem;
  std::string manual;
  std::string want;
};

TEST(StartFailureBox, SaysWhatWentWrongWhatToDoAndWhereTheManualIs) {
  const std::string manual = "C:\\Program Files\\orvane\\orvane.html";
  const Case cases[] = {
      {"orvane: unknown option '--bogus'", StartProblem::options, manual,
       "orvane could not start: unknown option '--bogus'.\n\nCheck the options in the shortcut "
       "or the command that started it (a shortcut's Properties, Target), or start orvane "
       "without any.\n\nThe manual tells more: C:\\Program Files\\orvane\\orvane.html"},
      {"font not found", StartProblem::font, manual,
       "orvane could not start: font not found.\n\norvane needs a TrueType font in the Windows "
       "Fonts folder, one with Japanese characters for the titles: add Japanese Supplemental "
       "Fonts in Settings, Optional features.\n\nThe manual tells more: C:\\Program "
       "Files\\orvane\\orvane.html"},
      // A reason that ends its own sentence keeps one full stop; no manual, no line for it.
      {"cannot open a window: No video mode large enough.", StartProblem::display, "",
       "orvane could not start: cannot open a window: No video mode large enough.\n\nRestart "
       "the computer, or update its graphics driver, then start orvane again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    EXPECT_EQ(startFailureBox(c.reason, c.problem, c.manual), c.want);
  }
}

}  // namespace

}  // namespace orvane
