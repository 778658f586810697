// What differs per system in starting the program: its arguments, its console
// and how a failed start reaches a user who sees no console.
//
// On Windows orvane is a GUI program: started from Explorer no console window
// appears. Started from a console, attachConsole() sends its lines there; a
// failed start is also shown in a message box, since a user who double-clicked
// the program sees no console (startup_win.cc). Elsewhere these do nothing
// beyond argv (startup_posix.cc).
#ifndef ORVANE_PLATFORM_STARTUP_H_
#define ORVANE_PLATFORM_STARTUP_H_

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The arguments after the program's name, as UTF-8: argv elsewhere; on Windows
// the wide-character command line (GetCommandLineW), split as the C runtime
// splits it, since the ANSI argv loses every character outside the code page.
std::vector<std::string> programArguments(int argc, char** argv);

// Windows: standard output and error that lead nowhere (no redirection by the
// starting process) are pointed at the console of the process that started
// the program, when it has one; console lines are written as UTF-8 there.
// Call once, first. Elsewhere nothing.
void attachConsole();

// Windows: the folder orvane saves into when no --save-dir is given, the
// "orvane" folder in the current user's Pictures folder as the system names
// it now (the known folder, so a Pictures folder moved or redirected to
// OneDrive is followed), in UTF-8; empty when the system names none.
// Elsewhere empty: save/ in the working directory.
std::string defaultSaveDir();

// Windows: the manual shipped beside the program, orvane.html in the
// program's own folder (UTF-8); empty elsewhere, where man shows it.
std::string manualPath();

// Windows: a message box titled "orvane" showing `text` (UTF-8), unless
// standard output or error goes to a file or a pipe, whose reader has the text
// already (a script; the tests). Returns once the user closed it. Elsewhere
// nothing.
void showStartFailure(std::string_view text);

}  // namespace orvane

#endif  // ORVANE_PLATFORM_STARTUP_H_
