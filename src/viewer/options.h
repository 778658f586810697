// The command line:
//   orvane [-f|--fullscreen] [-i|--interval SECONDS] [-s|--save-dir DIR]
//          [--service HOST[:PORT]] [-h|--help] [-V|--version]
// in the usual form: a value follows its option as the next argument, or is
// attached ("-i10", "--interval=10"); short flags combine ("-fi 10"); "--"
// ends the options. A repeated option's last value counts. No SDL here.
#ifndef ORVANE_VIEWER_OPTIONS_H_
#define ORVANE_VIEWER_OPTIONS_H_

#include <stdexcept>
#include <string>
#include <vector>

#include "base/config.h"

namespace orvane {

// What the command line asks for; the defaults are a run without arguments.
struct Options {
  // The longest interval in seconds whose milliseconds an int32 holds.
  static constexpr int kIntervalTop = 2147483;

  bool fullScreen = false;  // start in full screen
  int interval = 10;        // seconds between pictures at start
  // The folder the s key saves into. Made (with its parents) when a picture is
  // saved into it and it is missing, when --save-dir named it; the default
  // save/ in the working folder is never made. On Windows, main puts the
  // user's Pictures\orvane here when no --save-dir is given, to be made.
  std::string saveDir = "save";
  bool makeSaveDir = false;
  std::string host = serviceHost;  // the picture service
  int port = servicePort;
  bool help = false;     // -h: the usage on standard output, nothing else
  bool version = false;  // -V: versionLine() on standard output, nothing else
};

// A command line that cannot be run; what() is one line, "orvane: <reason>".
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The options in `args` (the arguments after the program name). Throws
// UsageError for an unknown option, a missing or unwanted value, a value out
// of range, or an argument that is no option. Below the floor is an error, not
// rounded up: the command line says what it wants, unlike the keys. The
// user's text in a reason is quoted as http/http_error.h quotes server text
// (quoteServerText: control bytes escaped, at most 200 bytes shown):
// "orvane: --service: 'a\x1b]0;X\x07b' is not a host name".
Options parseOptions(const std::vector<std::string>& args);

// The synopsis, one line per option and per key, and the pointer to the
// manual page, each line ending in a line feed: what --help prints.
std::string usageText();

// The keys part of usageText: "keys:" and one line per command of the key
// table (keys.h), its key names in a column and what it does.
std::string keysText();

// The line after a UsageError's, on standard error: how to see the usage.
std::string tryHelpLine();

// "orvane <version>".
std::string versionLine();

}  // namespace orvane

#endif  // ORVANE_VIEWER_OPTIONS_H_
