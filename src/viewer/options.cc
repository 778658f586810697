#include "viewer/options.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "http/http_error.h"
#include "slideshow/serif.h"
#include "viewer/keys.h"

namespace orvane {

namespace {

[[noreturn]] void usage(const std::string& reason) { throw UsageError("orvane: " + reason); }

// What the user typed, quoted as server text is: control bytes, marks that
// reorder text and bytes that are no UTF-8 escaped, long values cut, so that
// the line shows what was given without acting on the terminal.
std::string quoted(std::string_view s) { return quoteServerText(s); }

// `s` as a number when it is digits only (leading zeros allowed), capped at
// `cap` + 1 so that no length of digits overflows; else nothing.
std::optional<long> digits(std::string_view s, long cap) {
  if (s.empty()) return std::nullopt;
  long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
    if (n > cap) n = cap + 1;
  }
  return n;
}

// The fetcher's floor in whole seconds.
constexpr long kFloorSeconds = kIntervalFloor / 1000;

int interval(const std::string& name, std::string_view v) {
  std::optional<long> n = digits(v, Options::kIntervalTop);
  if (!n) usage(name + ": " + quoted(v) + " is not a whole number of seconds");
  if (*n < kFloorSeconds)
    usage(name + ": " + quoted(v) + " is below the " + std::to_string(kFloorSeconds) +
          " second floor");
  if (*n > Options::kIntervalTop)
    usage(name + ": " + quoted(v) + " is above the " + std::to_string(Options::kIntervalTop) +
          " second limit");
  return static_cast<int>(*n);
}

std::string saveDir(const std::string& name, std::string_view v) {
  if (v.empty()) usage(name + ": the folder name is empty");
  while (v.size() > 1 && v.back() == '/') v.remove_suffix(1);
  return std::string(v);
}

bool hostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

// HOST[:PORT]; the port is 80 when left out. The host goes into the scraping
// pattern as it stands, so only the characters of host names and IPv4
// addresses are taken.
void service(const std::string& name, std::string_view v, Options& o) {
  size_t colon = v.find(':');
  std::string_view host = v.substr(0, colon);
  if (host.empty()) usage(name + ": no host name in " + quoted(v));
  for (char c : host)
    if (!hostChar(c)) usage(name + ": " + quoted(host) + " is not a host name");
  int port = 80;
  if (colon != std::string_view::npos) {
    std::string_view p = v.substr(colon + 1);
    std::optional<long> n = digits(p, 65535);
    if (!n || *n < 1 || *n > 65535) usage(name + ": port " + quoted(p) + " is not 1 to 65535");
    port = static_cast<int>(*n);
  }
  o.host = std::string(host);
  o.port = port;
}

enum class Opt { fullScreen, interval, saveDir, service, help, version };

struct OptionRow {
  char shortName;  // 0: none
  const char* longName;
  Opt opt;
  bool takesValue;
};

const OptionRow kOptionRows[] = {
    {'f', "fullscreen", Opt::fullScreen, false},
    {'i', "interval", Opt::interval, true},
    {'s', "save-dir", Opt::saveDir, true},
    {0, "service", Opt::service, true},
    {'h', "help", Opt::help, false},
    {'V', "version", Opt::version, false},
};

// Applies the option `row`, spelled `name` on the command line, with `value`.
void apply(const OptionRow& row, const std::string& name, std::string_view value, Options& o) {
  switch (row.opt) {
    case Opt::fullScreen:
      o.fullScreen = true;
      break;
    case Opt::interval:
      o.interval = interval(name, value);
      break;
    case Opt::saveDir:
      o.saveDir = saveDir(name, value);
      o.makeSaveDir = true;
      break;
    case Opt::service:
      service(name, value, o);
      break;
    case Opt::help:
      o.help = true;
      break;
    case Opt::version:
      o.version = true;
      break;
  }
}

}  // namespace

Options parseOptions(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      if (i + 1 < args.size()) usage("unexpected argument " + quoted(args[i + 1]));
      break;
    }
    if (a.compare(0, 2, "--") == 0) {
      size_t eq = a.find('=');
      std::string name = a.substr(0, eq);
      const OptionRow* row = nullptr;
      for (const OptionRow& s : kOptionRows)
        if (name.compare(2, std::string::npos, s.longName) == 0) row = &s;
      if (!row) usage("unknown option " + quoted(name));
      std::string_view value;
      if (eq != std::string::npos) {
        if (!row->takesValue) usage(name + " takes no value");
        value = std::string_view(a).substr(eq + 1);
      } else if (row->takesValue) {
        if (++i == args.size()) usage(name + " needs a value");
        value = args[i];
      }
      apply(*row, name, value, o);
    } else if (a.size() > 1 && a[0] == '-') {
      // One or more short options; one that takes a value takes the rest of
      // the argument, or the next argument.
      for (size_t j = 1; j < a.size(); ++j) {
        std::string name = std::string("-") + a[j];
        const OptionRow* row = nullptr;
        for (const OptionRow& s : kOptionRows)
          if (s.shortName == a[j]) row = &s;
        if (!row) usage("unknown option " + quoted(name));
        if (!row->takesValue) {
          apply(*row, name, {}, o);
          continue;
        }
        if (j + 1 < a.size()) {
          apply(*row, name, std::string_view(a).substr(j + 1), o);
        } else {
          if (++i == args.size()) usage(name + " needs a value");
          apply(*row, name, args[i], o);
        }
        break;
      }
    } else {
      usage("unexpected argument " + quoted(a));
    }
  }
  return o;
}

std::string usageText() {
  return "usage: orvane [-f|--fullscreen] [-i|--interval SECONDS] [-s|--save-dir DIR]\n"
         "              [--service HOST[:PORT]] [-h|--help] [-V|--version]\n"
         "  -f, --fullscreen           start in full screen\n"
         "  -i, --interval SECONDS     seconds between pictures at start, 5 or more (10)\n"
         "  -s, --save-dir DIR         folder for saved pictures, made if missing\n"
         "                             (save in the working folder, which must exist;\n"
         "                             on Windows Pictures\\orvane)\n"
         "      --service HOST[:PORT]  the picture service; port 80 if left out\n"
         "                             (" +
         std::string(serviceHost) + ":" + std::to_string(servicePort) +
         ")\n"
         "  -h, --help                 show this help and exit\n"
         "  -V, --version              show the version and exit\n" +
         keysText() + "See orvane(1) for more.\n";
}

std::string keysText() {
  // The names in a column as wide as the options' above.
  constexpr std::size_t kColumn = 27;
  std::string s = "keys:\n";
  for (const KeyCommand& c : keyCommands()) {
    std::string names = keyNames(c);
    names.resize(std::max(names.size() + 1, kColumn), ' ');
    s += "  " + names + c.does + "\n";
  }
  return s;
}

std::string tryHelpLine() { return "Try 'orvane --help' for more information."; }

std::string versionLine() { return std::string("orvane ") + programVersion; }

}  // namespace orvane
