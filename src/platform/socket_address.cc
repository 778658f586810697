// The address of a host: the same calls on POSIX and Winsock, only the
// headers differ.
#ifdef _WIN32
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include "platform/socket.h"

namespace orvane {

bool parseIpv4(const std::string& host, std::uint32_t* addr) {
  in_addr a{};
  if (inet_pton(AF_INET, host.c_str(), &a) != 1) return false;
  *addr = a.s_addr;
  return true;
}

std::string lookUpIpv4(const std::string& host, std::uint32_t* addr) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    return "Unable to resolve host '" + host + "'";
  bool ipv4 = found->ai_family == AF_INET && found->ai_addr != nullptr &&
              found->ai_addrlen >= sizeof(sockaddr_in);
  if (ipv4) *addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
  freeaddrinfo(found);
  return ipv4 ? std::string() : "Address family mismatch";
}

}  // namespace orvane
