// A console (base/console.h) that keeps the lines written to it instead of
// printing them. Thread-safe: the fetcher thread may write while the test
// reads. Header-only.
#ifndef ORVANE_TESTS_SUPPORT_CONSOLE_LINES_H_
#define ORVANE_TESTS_SUPPORT_CONSOLE_LINES_H_

#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "base/console.h"

namespace orvane {

class ConsoleLines {
 public:
  // Writes into this recorder, which must outlive every use of the result.
  Console console() {
    return [this](std::string_view line) {
      std::lock_guard<std::mutex> lock(mu_);
      text_.append(line);
      text_ += '\n';
    };
  }

  // The lines written since the last take(), each ended by a line feed as
  // consoleLine prints them; forgets them.
  std::string take() {
    std::lock_guard<std::mutex> lock(mu_);
    return std::exchange(text_, {});
  }

 private:
  std::mutex mu_;
  std::string text_;
};

}  // namespace orvane

#endif  // ORVANE_TESTS_SUPPORT_CONSOLE_LINES_H_
