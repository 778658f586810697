// The command line: what each good one gives, the exact reason for each bad one.
#include "viewer/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/config.h"

namespace orvane {

namespace {

using Args = std::vector<std::string>;

// One accepted command line and the value expected in each option field. Fields the arguments
// don't touch must keep their defaults: interval 10, folder "save", and the configured host and
// port.
struct Good {
  Args args;
  bool fullScreen;
  int interval;
  std::string saveDir;
  // True whenever the user names a folder, even one equal to the default: "--save-dir save" gives
  // true, while no arguments give false with the same name.
  bool makeSaveDir;
  std::string host;
  int port;
  // Both can be set by one command line, as "-fhV" shows; neither stops the parsing of the other.
  bool help, version;
};

TEST(OptionsTest, GoodCommandLines) {
  // Taken from the configuration, so the rows that give no service still hold if those constants
  // change. A service given without a port gets 80 instead.
  const std::string h = serviceHost;
  const int p = servicePort;
  // The rows pin down how values are read. A value may be joined or separate, the last of a
  // repeated option wins, and "-s -f" takes "-f" as the folder name. "010" is decimal 10, not
  // octal 8. A trailing slash is dropped, but "/" alone stays. The largest interval, 2147483
  // seconds, is 2147483000 milliseconds, which still fits a signed 32-bit integer.
  const Good cases[] = {
      {{}, false, 10, "save", false, h, p, false, false},
      {{"-f"}, true, 10, "save", false, h, p, false, false},
      {{"--fullscreen"}, true, 10, "save", false, h, p, false, false},
      {{"-i", "5"}, false, 5, "save", false, h, p, false, false},
      {{"-i30"}, false, 30, "save", false, h, p, false, false},
      {{"--interval", "12"}, false, 12, "save", false, h, p, false, false},
      {{"--interval=010"}, false, 10, "save", false, h, p, false, false},
      {{"-i", "2147483"}, false, 2147483, "save", false, h, p, false, false},
      {{"-fi", "7"}, true, 7, "save", false, h, p, false, false},
      {{"-i", "6", "-i", "8"}, false, 8, "save", false, h, p, false, false},
      {{"-s", "pics"}, false, 10, "pics", true, h, p, false, false},
      {{"--save-dir=/tmp/a b/"}, false, 10, "/tmp/a b", true, h, p, false, false},
      {{"--save-dir", "save"}, false, 10, "save", true, h, p, false, false},
      {{"-s", "-f"}, false, 10, "-f", true, h, p, false, false},
      {{"-s/"}, false, 10, "/", true, h, p, false, false},
      {{"--service", "127.0.0.1:8080"}, false, 10, "save", false, "127.0.0.1", 8080, false, false},
      {{"--service=example.org"}, false, 10, "save", false, "example.org", 80, false, false},
      {{"--service", "my-host_1:65535"},
       false,
       10,
       "save",
       false,
       "my-host_1",
       65535,
       false,
       false},
      {{"-h"}, false, 10, "save", false, h, p, true, false},
      {{"--help"}, false, 10, "save", false, h, p, true, false},
      {{"-V"}, false, 10, "save", false, h, p, false, true},
      {{"--version"}, false, 10, "save", false, h, p, false, true},
      {{"-fhV"}, true, 10, "save", false, h, p, true, true},
      {{"-f", "--"}, true, 10, "save", false, h, p, false, false},
  };
  for (const Good& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += " " + a;
    // Names the row in a failure message. The arguments are joined with plain spaces, so one that
    // contains a space looks like two here.
    SCOPED_TRACE("orvane" + line);
    Options o = parseOptions(c.args);
    EXPECT_EQ(o.fullScreen, c.fullScreen);
    EXPECT_EQ(o.interval, c.interval);
    EXPECT_EQ(o.saveDir, c.saveDir);
    EXPECT_EQ(o.makeSaveDir, c.makeSaveDir);
    EXPECT_EQ(o.host, c.host);
    EXPECT_EQ(o.port, c.port);
    EXPECT_EQ(o.help, c.help);
    EXPECT_EQ(o.version, c.version);
  }
}

// One rejected command line and its complete message, including the "orvane: " prefix and without
// a line end. The message names the option in the form the user typed, "-i" or "--interval".
struct Bad {
  Args args;
  std::string reason;
};

TEST(OptionsTest, BadCommandLinesSayWhy) {
  // Grouped letters are read from the left: "-fx" fails at x, but in "-if" the f is the value of
  // -i. Long names must be complete, so "--full" is unknown. A service is split at its first
  // colon, which makes "80:80" the port of "h:80:80". A number too long for 64 bits is still
  // reported as above the limit. Quoted text is cut after 200 bytes, followed by the full length,
  // here 300 + 1 = 301.
  const Bad cases[] = {
      {{"-x"}, "orvane: unknown option '-x'"},
      {{"-fx"}, "orvane: unknown option '-x'"},
      {{"--full"}, "orvane: unknown option '--full'"},
      {{"--nope=1"}, "orvane: unknown option '--nope'"},
      {{"slides"}, "orvane: unexpected argument 'slides'"},
      {{"--", "-f"}, "orvane: unexpected argument '-f'"},
      {{"-"}, "orvane: unexpected argument '-'"},
      {{"-i"}, "orvane: -i needs a value"},
      {{"--interval"}, "orvane: --interval needs a value"},
      {{"-f", "--save-dir"}, "orvane: --save-dir needs a value"},
      {{"--service"}, "orvane: --service needs a value"},
      {{"--fullscreen=yes"}, "orvane: --fullscreen takes no value"},
      {{"--help="}, "orvane: --help takes no value"},
      {{"-i", "3"}, "orvane: -i: '3' is below the 5 second floor"},
      {{"--interval=0"}, "orvane: --interval: '0' is below the 5 second floor"},
      {{"-i", "2147484"}, "orvane: -i: '2147484' is above the 2147483 second limit"},
      {{"-i", "99999999999999999999"},
       "orvane: -i: '99999999999999999999' is above the 2147483 second limit"},
      {{"-i", "ten"}, "orvane: -i: 'ten' is not a whole number of seconds"},
      {{"-i", "7.5"}, "orvane: -i: '7.5' is not a whole number of seconds"},
      {{"-i", "-6"}, "orvane: -i: '-6' is not a whole number of seconds"},
      {{"-i", "+6"}, "orvane: -i: '+6' is not a whole number of seconds"},
      {{"--interval="}, "orvane: --interval: '' is not a whole number of seconds"},
      {{"-if"}, "orvane: -i: 'f' is not a whole number of seconds"},
      {{"--save-dir="}, "orvane: --save-dir: the folder name is empty"},
      {{"-s", ""}, "orvane: -s: the folder name is empty"},
      {{"--service", ":8080"}, "orvane: --service: no host name in ':8080'"},
      {{"--service="}, "orvane: --service: no host name in ''"},
      {{"--service", "a(b"}, "orvane: --service: 'a(b' is not a host name"},
      {{"--service", "http://x"}, "orvane: --service: port '//x' is not 1 to 65535"},
      {{"--service", "h:"}, "orvane: --service: port '' is not 1 to 65535"},
      {{"--service", "h:0"}, "orvane: --service: port '0' is not 1 to 65535"},
      {{"--service", "h:65536"}, "orvane: --service: port '65536' is not 1 to 65535"},
      {{"--service", "h:80:80"}, "orvane: --service: port '80:80' is not 1 to 65535"},
      // The user's text is quoted as server text is: nothing acts on the terminal.
      {{"--service", "a\x1b]0;X\ab"}, "orvane: --service: 'a\\x1b]0;X\\x07b' is not a host name"},
      {{"--service",
        "h:\x9b"
        "2J"},
       "orvane: --service: port '\\x9b2J' is not 1 to 65535"},
      {{"-i",
        "\xe2\x80\xae"
        "01"},
       "orvane: -i: '\\xe2\\x80\\xae01' is not a whole number of seconds"},
      {{"-\x1b"}, "orvane: unknown option '-\\x1b'"},
      {{"--\x1b[2J"}, "orvane: unknown option '--\\x1b[2J'"},
      {{"tab\there"}, "orvane: unexpected argument 'tab\\x09here'"},
      {{"--service", std::string(300, 'a') + "("},
       "orvane: --service: '" + std::string(200, 'a') + "...' (301 bytes) is not a host name"},
  };
  for (const Bad& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += " " + a;
    SCOPED_TRACE("orvane" + line);
    try {
      parseOptions(c.args);
      // Reached only if parseOptions accepts the line. The failure is not fatal, so the remaining
      // rows still run.
      ADD_FAILURE() << "no error";
    } catch (const UsageError& e) {
      EXPECT_EQ(e.what(), c.reason);
    }
  }
}

TEST(OptionsTest, VersionLineAndUsage) {
  EXPECT_EQ(versionLine(), std::string("orvane ") + programVersion);
  const std::string u = usageText();
  // Compares the first line alone, up to but excluding its line end.
  EXPECT_EQ(u.substr(0, u.find('\n')),
            "usage: orvane [-f|--fullscreen] [-i|--interval SECONDS] [-s|--save-dir DIR]");
  EXPECT_EQ(u.back(), '\n');
  // The keys, and the manual page last.
  EXPECT_NE(u.find("\nkeys:\n  q, Escape "), std::string::npos);
  // The leading line break and two spaces tie the match to the start of a table row, so a mention
  // elsewhere in the text doesn't count.
  EXPECT_NE(u.find("\n  BackSpace, Page Up "), std::string::npos);
  // Picks out the last line. The search starts at size - 2 to step over the final line end checked
  // above; for "a\nb\n" it finds index 1 and yields "b\n".
  EXPECT_EQ(u.substr(u.rfind('\n', u.size() - 2) + 1), "See orvane(1) for more.\n");
  EXPECT_EQ(tryHelpLine(), "Try 'orvane --help' for more information.");
}

}  // namespace

}  // namespace orvane
