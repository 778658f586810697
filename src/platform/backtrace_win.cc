#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "platform/backtrace.h"

namespace orvane {

std::vector<std::string> stackFrames(int max) {
  std::vector<void*> frames(static_cast<std::size_t>(max > 0 ? max : 1));
  const int n = CaptureStackBackTrace(0, static_cast<DWORD>(frames.size()), frames.data(), nullptr);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) {
    char text[2 * sizeof(void*) + 3];  // "0x", the hex digits, NUL
    auto address = static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(frames[i]));
    std::snprintf(text, sizeof text, "0x%llx", address);
    out.emplace_back(text);
  }
  return out;
}

void prepareStackFrames() {}

}  // namespace orvane
