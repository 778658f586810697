// Console output: plain lines on standard output, no prefix or time stamp.
#ifndef ORVANE_BASE_CONSOLE_H_
#define ORVANE_BASE_CONSOLE_H_

#include <functional>
#include <string_view>

namespace orvane {

// Writes `line` and a line feed to standard output as one unit and flushes.
// Thread-safe: lines from the display and fetcher threads never interleave.
// A line that cannot be written (the reader has gone, the disk is full) is
// dropped without a word; with SIGPIPE ignored (platform/signals.h) it never
// ends the program.
void consoleLine(std::string_view line);

// Where a piece of the program writes its console lines: consoleLine, or a
// test's recorder. Called with one line at a time, without its line feed.
using Console = std::function<void(std::string_view)>;

}  // namespace orvane

#endif  // ORVANE_BASE_CONSOLE_H_
