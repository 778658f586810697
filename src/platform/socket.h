// TCP over IPv4 as the system offers it, cut down to what the HTTP client
// needs: POSIX sockets (socket_posix.cc) or Winsock (socket_win.cc), chosen by
// the build. Sockets are non-blocking, not inherited by programs the process
// starts, and never raise SIGPIPE. A failing call returns -1 (or its error
// code), and socketError() gives the system's code for it; systemErrorText()
// (platform/system_error.h) describes that code. waitFor() is the one wait:
// poll() on POSIX, which takes any descriptor; select() on Windows, which
// takes sockets alone.
#ifndef ORVANE_PLATFORM_SOCKET_H_
#define ORVANE_PLATFORM_SOCKET_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane {

// A socket (a descriptor on POSIX, a SOCKET on Windows); kNoSocket for none.
using SocketHandle = std::intptr_t;
constexpr SocketHandle kNoSocket = -1;

// Starts the system's socket library once, before the first use, and
// releases it at exit (Winsock); nothing elsewhere. Thread-safe.
void startSockets();

// A new TCP socket with the properties above, or kNoSocket.
SocketHandle openTcpSocket();
void closeSocket(SocketHandle s);

// The code of the last failure on this thread (errno, WSAGetLastError()).
int socketError();
bool wouldBlock(int code);       // the call would have waited
bool stillConnecting(int code);  // a connect() under way
bool interruptedCall(int code);  // a signal ended the call: try again
int refusedCode();               // "connection refused"
// Whether a send before the end of the handshake fails (Windows) rather than
// waiting for it: then connect() waits for the handshake itself.
bool sendFailsWhileConnecting();

// `host` as a dotted IPv4 address into `*addr` (network byte order).
bool parseIpv4(const std::string& host, std::uint32_t* addr);
// The system's lookup (getaddrinfo), IPv4 only: stores the address and
// returns "", or returns "Unable to resolve host '<host>'" / "Address family
// mismatch". Thread-safe.
std::string lookUpIpv4(const std::string& host, std::uint32_t* addr);

// Starts connecting to addr:port; 0, or the failure's code (stillConnecting()
// for a handshake under way).
int connectIpv4(SocketHandle s, std::uint32_t addr, std::uint16_t port);
// The failure of a connect that has ended (SO_ERROR), 0 for none.
int connectFailure(SocketHandle s);

// The bytes sent, or -1.
long sendSome(SocketHandle s, const char* p, std::size_t n);
// One receive into `a` and then `b` (nb 0, or b null: `a` alone). The bytes
// received, 0 at the end, or -1.
long receiveSome(SocketHandle s, char* a, std::size_t na, char* b, std::size_t nb);
// Whether receiveSome fills `b` too (recvmsg); Windows fills `a` alone.
bool receivesIntoTwo();

// Receives that wait in the system call itself, a system call less per
// receive than a wait and then a receive: where blockingReceives() (POSIX),
// makeReceivesBlock() turns `s` so that receiveSome waits, up to
// setReceiveTimeout()'s milliseconds (then -1 with wouldBlock()), while
// sendSome still never waits; stopSocket() from another thread ends such a
// wait at once (receiveSome returns 0) and the connection with it. Windows
// keeps waitFor.
bool blockingReceives();
bool makeReceivesBlock(SocketHandle s);
bool setReceiveTimeout(SocketHandle s, int ms);
void stopSocket(SocketHandle s);

// What waitFor watches for and reports.
enum : short { kReadable = 1, kWritable = 2, kFailed = 4, kHungUp = 8 };
struct Watch {
  SocketHandle fd;
  short events;  // kReadable and/or kWritable
  short ready;   // set by waitFor
};
// Waits up to `ms` milliseconds (0: looks only) until one of the `n` watches
// is ready. The number ready, 0 after the time, or -1.
int waitFor(Watch* watches, std::size_t n, int ms);

}  // namespace orvane

#endif  // ORVANE_PLATFORM_SOCKET_H_
