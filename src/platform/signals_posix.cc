#include <signal.h>

#include <atomic>
#include <cerrno>
#include <initializer_list>

#include "platform/signals.h"
#include "platform/wake.h"

namespace orvane {

namespace {

// Lock-free, so the handler may touch them.
std::atomic<bool> quitFlag{false};
std::atomic<WakeUp*> wakeUp{nullptr};

void onQuitSignal(int) {
  const int saved = errno;  // the interrupted code may be about to read it
  quitFlag.store(true);
  if (WakeUp* w = wakeUp.load()) w->signal();  // one write(); a full pipe wakes as well
  errno = saved;
}

}  // namespace

void setUpSignals() {
  struct sigaction sa = {};
  sa.sa_handler = onQuitSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

bool quitRequested() { return quitFlag.load(); }

void wakeOnQuit(WakeUp* wake) { wakeUp.store(wake); }

void clearQuitRequest() { quitFlag.store(false); }

}  // namespace orvane
