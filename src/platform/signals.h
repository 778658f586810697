// The signals a desktop sends a running slideshow. SIGINT (Ctrl+C), SIGTERM
// (a logout, kill) and SIGHUP (the terminal that started it closed) all ask
// for the end q makes: the handler only notes it and writes one byte to the
// frame loop's wake-up pipe, and the loop ends after the frame it is in, so
// that a save under way completes (the viewer's Saver). SIGPIPE is ignored:
// a reader of standard output that has gone makes a console write fail with
// EPIPE instead of ending the program. POSIX only; on Windows nothing is set
// up and quitRequested() stays false.
#ifndef ORVANE_PLATFORM_SIGNALS_H_
#define ORVANE_PLATFORM_SIGNALS_H_

namespace orvane {

class WakeUp;

// Installs the handlers and ignores SIGPIPE. Call before SDL starts: SDL 1.2
// leaves SIGINT and SIGTERM to a handler already there. Main thread, once.
void setUpSignals();

// Whether SIGINT, SIGTERM or SIGHUP has come. Any thread.
bool quitRequested();

// The wake-up (wake.h) that each such signal signals, waking the frame loop;
// null: none. Its signal() is one write() to a pipe on POSIX, which a signal
// handler may make. Set it before it is in use and back to null before it
// goes.
void wakeOnQuit(WakeUp* wake);

// For tests: forget a signal that came.
void clearQuitRequest();

}  // namespace orvane

#endif  // ORVANE_PLATFORM_SIGNALS_H_
