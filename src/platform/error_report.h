// The top-level report for an error that escapes the display thread (or any
// thread): on standard error a line saying that an unhandled error occurred,
// "Error: <text> (<class name>)" with the demangled class name, "backtrace:"
// and one line per stack frame; then the process ends at once with exit code
// 1, running none of the shutdown.
//
// It works as the std::terminate handler rather than as a catch in main: the
// runtime calls it before unwinding, so the backtrace shows where the error
// was thrown, not where it was caught. The frames come from the system
// (platform/backtrace.h).
#ifndef ORVANE_PLATFORM_ERROR_REPORT_H_
#define ORVANE_PLATFORM_ERROR_REPORT_H_

#include <exception>
#include <string>

namespace orvane {

// Installs the report as the terminate handler. Call once, early in main.
void installErrorReport();

// "Error: <text> (<class name>)" for `e`; text and name say so when `e` is
// null or not a std::exception.
std::string describeError(std::exception_ptr e);

}  // namespace orvane

#endif  // ORVANE_PLATFORM_ERROR_REPORT_H_
