#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/wake.h"

namespace orvane {

WakeUp::WakeUp() {
  int fds[2];
  if (::pipe(fds) != 0) return;
  for (int fd : fds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);  // programs the process starts do not inherit it
  }
  ends_[0] = fds[0];
  ends_[1] = fds[1];
}

WakeUp::~WakeUp() {
  for (std::intptr_t fd : ends_)
    if (fd != -1) ::close(static_cast<int>(fd));
}

void WakeUp::signal() {
  if (ends_[1] == -1) return;
  char c = 1;
  [[maybe_unused]] auto r = ::write(static_cast<int>(ends_[1]), &c, 1);
}

void WakeUp::drain() {
  if (ends_[0] == -1) return;
  char buf[64];
  while (::read(static_cast<int>(ends_[0]), buf, sizeof buf) > 0) {
  }
}

WakeUp::End WakeUp::waitWithMessages(std::uint32_t ms) {
  if (!ok()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return End::kTimeout;
  }
  pollfd p = {static_cast<int>(ends_[0]), POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(ms)) <= 0) return End::kTimeout;
  drain();
  return End::kWake;
}

}  // namespace orvane
