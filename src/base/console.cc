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
  // A reader that has gone (EPIPE) or a full disk: the line is lost and the
  // program goes on; the error mark is cleared, so the next line is tried
  // afresh, on its own.
  if (std::fwrite(buf.data(), 1, buf.size(), stdout) != buf.size() || std::fflush(stdout) != 0)
    std::clearerr(stdout);
}

}  // namespace orvane
