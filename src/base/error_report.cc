#include "base/error_report.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#ifdef _WIN32
#include <windows.h>
#else
#include <execinfo.h>
#endif

namespace orvane {

namespace {

#ifdef _WIN32
// Windows has no execinfo: the frames come from CaptureStackBackTrace and
// stand as bare addresses. One block holds the pointers and their texts, so
// that the caller frees it whole, as glibc's.
int backtrace(void** frames, int n) {
  return CaptureStackBackTrace(0, static_cast<DWORD>(n), frames, nullptr);
}

char** backtrace_symbols(void* const* frames, int n) {
  const size_t len = 2 * sizeof(void*) + 3;  // "0x", the hex digits, NUL
  char** syms = static_cast<char**>(std::malloc(n * (sizeof(char*) + len)));
  if (!syms) return nullptr;
  char* text = reinterpret_cast<char*>(syms + n);
  for (int i = 0; i < n; ++i, text += len) {
    auto address = static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(frames[i]));
    std::snprintf(text, len, "0x%llx", address);
    syms[i] = text;
  }
  return syms;
}
#endif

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
  void* frames[64];
  int n = backtrace(frames, 64);
  std::string out = "An unhandled error occurred.\n";
  out += describeError(std::current_exception());
  out += "\nbacktrace:\n";
  char** syms = backtrace_symbols(frames, n);
  for (int i = 0; i < n; ++i) {
    out += "  #" + std::to_string(i) + " ";
    out += syms ? frameLine(syms[i]) : "?";
    out += '\n';
  }
  std::free(syms);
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
  // The first backtrace() loads libgcc; do it now rather than in the handler.
  void* frame;
  backtrace(&frame, 1);
  std::set_terminate(report);
}

}  // namespace orvane
