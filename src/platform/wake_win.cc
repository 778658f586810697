#include "platform/wake.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <chrono>
#include <thread>

#include "platform/socket.h"

namespace orvane {

WakeUp::WakeUp() {
  startSockets();
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!event) return;
  SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    CloseHandle(event);
    return;
  }
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof self;
  sockaddr* a = reinterpret_cast<sockaddr*>(&self);
  u_long on = 1;
  if (bind(s, a, sizeof self) != 0 || getsockname(s, a, &len) != 0 ||
      ::connect(s, a, sizeof self) != 0 || ioctlsocket(s, FIONBIO, &on) != 0) {
    closesocket(s);
    CloseHandle(event);
    return;
  }
  ends_[0] = ends_[1] = static_cast<std::intptr_t>(s);
  event_ = event;
}

WakeUp::~WakeUp() {
  if (ends_[0] != -1) closesocket(static_cast<SOCKET>(ends_[0]));
  if (event_) CloseHandle(static_cast<HANDLE>(event_));
}

void WakeUp::signal() {
  if (ends_[1] == -1) return;
  char c = 1;
  ::send(static_cast<SOCKET>(ends_[1]), &c, 1, 0);
  // After the byte: drain() resets the event before it reads, so a signal is
  // never lost between the two (at worst the event stays set for a byte
  // already taken, and one wait ends early).
  SetEvent(static_cast<HANDLE>(event_));
}

void WakeUp::drain() {
  if (ends_[0] == -1) return;
  ResetEvent(static_cast<HANDLE>(event_));
  char buf[64];
  while (::recv(static_cast<SOCKET>(ends_[0]), buf, sizeof buf, 0) > 0) {
  }
}

WakeUp::End WakeUp::waitWithMessages(std::uint32_t ms) {
  if (!ok()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return End::kTimeout;
  }
  HANDLE event = static_cast<HANDLE>(event_);
  // No MWMO_INPUTAVAILABLE: a message the thread has looked at and left in
  // its queue would end every wait at once, a loop that spins. The caller
  // takes the whole queue first (SDL_PumpEvents), so any message that ends
  // the wait is one that came since.
  const DWORD r = MsgWaitForMultipleObjects(1, &event, FALSE, ms, QS_ALLINPUT);
  if (r == WAIT_OBJECT_0) {
    drain();
    return End::kWake;
  }
  if (r == WAIT_OBJECT_0 + 1) return End::kMessage;
  // A failed wait still waits a little: the caller's loop must not spin.
  if (r == WAIT_FAILED) Sleep(ms < 8 ? ms : 8);
  return End::kTimeout;
}

}  // namespace orvane
