#include "platform/error_report.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "platform/backtrace.h"

namespace orvane {

namespace {

std::string demangle(const char* name) {
  int status = 0;
  char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = status == 0 && d ? d : name;
  std::free(d);
  return out;
}

// "module(mangled+0x1f) [0x...]" from backtrace_symbols, with the name demangled.
std::string frameLine(const char* sym) {
  std::string s = sym;
  size_t open = s.find('('), plus = s.find('+', open), close = s.find(')', open);
  if (open == std::string::npos || plus == std::string::npos || close == std::string::npos ||
      plus == open + 1 || plus > close)
    return s;
  return s.substr(0, open + 1) + demangle(s.substr(open + 1, plus - open - 1).c_str()) +
         s.substr(plus);
}

[[noreturn]] void report() {
  const std::vector<std::string> frames = stackFrames(64);
  std::string out = "An unhandled error occurred.\n";
  out += describeError(std::current_exception());
  out += "\nbacktrace:\n";
  for (std::size_t i = 0; i < frames.size(); ++i)
    out += "  #" + std::to_string(i) + " " + frameLine(frames[i].c_str()) + '\n';
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

std::string describeError(std::exception_ptr e) {
  if (!e) return "Error: terminated without an error (none)";
  std::string text = "no text";
  std::string name = "unknown";
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    text = x.what();
    name = demangle(typeid(x).name());
  } catch (...) {
    if (const std::type_info* t = abi::__cxa_current_exception_type()) name = demangle(t->name());
  }
  return "Error: " + text + " (" + name + ")";
}

void installErrorReport() {
  prepareStackFrames();  // now rather than in the handler
  std::set_terminate(report);
}

}  // namespace orvane
