#include <execinfo.h>

#include <cstdlib>

#include "platform/backtrace.h"

namespace orvane {

std::vector<std::string> stackFrames(int max) {
  std::vector<void*> frames(static_cast<std::size_t>(max > 0 ? max : 1));
  const int n = backtrace(frames.data(), static_cast<int>(frames.size()));
  std::vector<std::string> out;
  char** syms = backtrace_symbols(frames.data(), n);
  for (int i = 0; i < n; ++i) out.emplace_back(syms ? syms[i] : "?");
  std::free(syms);
  return out;
}

void prepareStackFrames() {
  void* frame;
  backtrace(&frame, 1);
}

}  // namespace orvane
