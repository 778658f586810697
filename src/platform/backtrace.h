// The frames of the calling thread's stack, as the system names them:
// glibc's backtrace_symbols ("module(mangled+0x1f) [0x...]", backtrace_posix.cc)
// or, on Windows, which has no execinfo, bare addresses from
// CaptureStackBackTrace ("0x...", backtrace_win.cc).
#ifndef ORVANE_PLATFORM_BACKTRACE_H_
#define ORVANE_PLATFORM_BACKTRACE_H_

#include <string>
#include <vector>

namespace orvane {

// Up to `max` frames, innermost first ("?" for a frame without a name).
std::vector<std::string> stackFrames(int max);

// Loads what stackFrames needs (glibc loads libgcc on the first call), so
// that a report from a terminate handler does not. Call once, early.
void prepareStackFrames();

}  // namespace orvane

#endif  // ORVANE_PLATFORM_BACKTRACE_H_
