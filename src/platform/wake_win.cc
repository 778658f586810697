#include "platform/wake.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include "platform/socket.h"

namespace orvane {

WakeUp::WakeUp() {
  startSockets();
  SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return;
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof self;
  sockaddr* a = reinterpret_cast<sockaddr*>(&self);
  u_long on = 1;
  if (bind(s, a, sizeof self) != 0 || getsockname(s, a, &len) != 0 ||
      ::connect(s, a, sizeof self) != 0 || ioctlsocket(s, FIONBIO, &on) != 0) {
    closesocket(s);
    return;
  }
  ends_[0] = ends_[1] = static_cast<std::intptr_t>(s);
}

WakeUp::~WakeUp() {
  if (ends_[0] != -1) closesocket(static_cast<SOCKET>(ends_[0]));
}

void WakeUp::signal() {
  if (ends_[1] == -1) return;
  char c = 1;
  ::send(static_cast<SOCKET>(ends_[1]), &c, 1, 0);
}

void WakeUp::drain() {
  if (ends_[0] == -1) return;
  char buf[64];
  while (::recv(static_cast<SOCKET>(ends_[0]), buf, sizeof buf, 0) > 0) {
  }
}

}  // namespace orvane
