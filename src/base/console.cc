#include "base/console.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace orvane {

void consoleLine(std::string_view line) {
  static std::mutex mu;
  std::string buf(line);
  buf += '\n';
  std::lock_guard<std::mutex> lock(mu);
  std::fwrite(buf.data(), 1, buf.size(), stdout);
  std::fflush(stdout);
}

}  // namespace orvane
