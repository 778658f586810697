#include "http/stream.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Growth step for bodies: small enough that an announced size alone costs
// little, large enough that a big body takes few receives.
constexpr std::size_t kStep = 64 * 1024;

}  // namespace

std::size_t Stream::pull(char* buf, std::size_t n, bool peek) {
  std::size_t r = receive(buf, n, peek);
  seen_ += r;
  if (r == 0) ended_ = true;
  return r;
}

void Stream::skip(std::size_t n) {
  char scratch[4096];
  while (n > 0) {
    std::size_t r = pull(scratch, std::min(n, sizeof scratch), false);
    if (r == 0) return;
    n -= r;
  }
}

void Stream::dropPendingLf() {
  if (!pendingLf_) return;
  pendingLf_ = false;
  char c;
  if (pull(&c, 1, true) == 1 && c == '\n') skip(1);
}

std::string Stream::readLine() {
  std::string line;
  readLine(line, static_cast<std::size_t>(-1));
  return line;
}

Stream::Line Stream::readLine(std::string& line, std::size_t max) {
  dropPendingLf();
  line.clear();
  char buf[4096];
  for (;;) {
    // Room for the rest of the line and a CR LF after it: a line of exactly
    // `max` bytes still ends in one peek.
    const std::size_t room = max - line.size();
    const std::size_t want = room > sizeof buf - 2 ? sizeof buf : room + 2;
    std::size_t n = pull(buf, want, true);
    if (n == 0) return Line::kStreamEnd;
    const char* begin = buf;
    const char* end = buf + n;
    const char* p = std::find_if(begin, end, [](char c) { return c == '\n' || c == '\r'; });
    if (static_cast<std::size_t>(p - begin) > room) {
      line.append(begin, room);
      skip(room);
      return Line::kTooLong;
    }
    line.append(begin, p);
    if (p == end) {
      skip(n);
      continue;
    }
    std::size_t used = static_cast<std::size_t>(p - begin) + 1;
    if (*p == '\r') {
      if (p + 1 == end) {
        pendingLf_ = true;  // its LF, if any, has not arrived yet
      } else if (p[1] == '\n') {
        ++used;
      }
    }
    skip(used);
    return Line::kComplete;
  }
}

// Appends what arrives to `out` until `limit` bytes have come or the stream
// has ended; returns how many came. `out` grows with the bytes received, in
// steps, never by `limit` at once; after a failure it holds what came.
std::size_t Stream::appendReceived(std::string& out, std::size_t limit) {
  const std::size_t start = out.size();
  std::size_t got = 0;
  try {
    while (got < limit) {
      if (out.size() == start + got)
        out.resize(start + got + std::min(limit - got, std::max(kStep, got)));
      std::size_t r = pull(&out[start + got], out.size() - start - got, false);
      if (r == 0) break;
      got += r;
    }
  } catch (...) {
    out.resize(start + got);
    throw;
  }
  out.resize(start + got);
  return got;
}

void Stream::readExactly(std::string& out, std::size_t n) {
  if (n == 0) return;
  dropPendingLf();
  if (appendReceived(out, n) < n) throw std::runtime_error("not enough data in stream");
}

std::string Stream::readExactly(std::size_t n) {
  std::string out;
  readExactly(out, n);
  return out;
}

std::size_t Stream::readSome(char* buf, std::size_t n) {
  if (n == 0) return 0;
  dropPendingLf();
  return pull(buf, n, false);
}

void Stream::readRest(std::string& out) { readUpTo(out, static_cast<std::size_t>(-1)); }

std::size_t Stream::readUpTo(std::string& out, std::size_t n) {
  if (n == 0) return 0;
  dropPendingLf();
  return appendReceived(out, n);
}

bool Stream::idle() {
  try {
    if (pendingLf_ && readable()) dropPendingLf();
  } catch (const std::exception&) {  // a failed connection is not idle
    return false;
  }
  return !readable();
}
