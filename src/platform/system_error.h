// The system's own description of an error code, for error texts that give
// their context first and then the cause ("save/x.gif: No space left on device").
// POSIX in system_error_posix.cc, Windows in system_error_win.cc.
#ifndef ORVANE_PLATFORM_SYSTEM_ERROR_H_
#define ORVANE_PLATFORM_SYSTEM_ERROR_H_

#include <string>

namespace orvane {

// POSIX: strerror's text for an errno value. Windows: FormatMessage's text for
// a GetLastError or WSAGetLastError value, as UTF-8, without its final full
// stop and line break ("error <code>" when the system has none). Thread-safe.
std::string systemErrorText(long code);

}  // namespace orvane

#endif  // ORVANE_PLATFORM_SYSTEM_ERROR_H_
