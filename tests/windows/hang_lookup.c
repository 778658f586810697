/* A name lookup that never answers, for the Windows program under wine:
 * preloaded (LD_PRELOAD) into wine's process, this getaddrinfo waits forever
 * for a name ending in ".hang.invalid", after touching the file named by
 * HANG_LOOKUP_BEGUN (when set), and hands every other name to the system's.
 * Wine's Winsock resolves through the host's getaddrinfo, so the program's
 * lookup on its own thread is the one held. No network is involved. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef int (*getaddrinfo_fn)(const char*, const char*, const struct addrinfo*, struct addrinfo**);

int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                struct addrinfo** res) {
  static const char suffix[] = ".hang.invalid";
  size_t n = node ? strlen(node) : 0, s = sizeof suffix - 1;
  if (n >= s && strcmp(node + n - s, suffix) == 0) {
    const char* begun = getenv("HANG_LOOKUP_BEGUN");
    if (begun) close(open(begun, O_WRONLY | O_CREAT, 0644));
    for (;;) pause();
  }
  getaddrinfo_fn real = (getaddrinfo_fn)dlsym(RTLD_NEXT, "getaddrinfo");
  return real ? real(node, service, hints, res) : EAI_FAIL;
}
