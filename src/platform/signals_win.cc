// Windows sends a GUI program no POSIX signals: its close button and keys
// come as window messages.
#include "platform/signals.h"

namespace orvane {

void setUpSignals() {}
bool quitRequested() { return false; }
void wakeOnQuit(WakeUp*) {}
void clearQuitRequest() {}

}  // namespace orvane
