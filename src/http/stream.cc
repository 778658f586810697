#include "http/stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace orvane {

namespace {

// Growth step of a body of unknown length: its first allocation, and the
// least receive into it.
constexpr std::size_t kStep = 64 * 1024;

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

Stream::Buffer newBuffer() {
  Stream::Buffer b(static_cast<char*>(std::malloc(Stream::kBufferSize)));
  if (!b) throw std::bad_alloc();
  return b;
}

}  // namespace

void Stream::FreeBuffer::operator()(char* p) const { std::free(p); }

std::size_t Stream::pull(char* buf, std::size_t n) {
  std::size_t r = receive(buf, n);
  seen_ += r;
  if (r == 0) ended_ = true;
  return r;
}

// One receive of at most n bytes into `to`, `rest` (kBufferSize bytes)
// taking what follows them; returns how many went to `to` and stores in
// `restGot` how many went to `rest`.
std::size_t Stream::pullTwo(char* to, std::size_t n, char* rest, std::size_t& restGot) {
  const std::size_t r = receiveTwo(to, n, rest, kBufferSize);
  seen_ += r;
  if (r == 0) ended_ = true;
  restGot = r > n ? r - n : 0;
  return r - restGot;
}

// pullTwo with the buffer, empty, as `rest`.
std::size_t Stream::pullInto(char* to, std::size_t n) {
  if (!buf_) buf_ = newBuffer();
  std::size_t rest = 0;
  const std::size_t r = pullTwo(to, n, buf_.get(), rest);
  if (rest > 0) {
    begin_ = 0;
    end_ = rest;
  }
  return r;
}

// One receive into the buffer's free room; false at the end of the stream.
// Called only when the buffer is empty, so the room is the whole buffer.
bool Stream::fill() {
  if (!buf_) buf_ = newBuffer();
  begin_ = end_ = 0;
  end_ = pull(buf_.get(), kBufferSize);
  return end_ > 0;
}

// Moves up to n buffered bytes to `to`.
std::size_t Stream::take(char* to, std::size_t n) {
  n = std::min(n, buffered());
  if (n > 0) std::memcpy(to, buf_.get() + begin_, n);
  begin_ += n;
  return n;
}

void Stream::dropPendingLf() {
  if (!pendingLf_) return;
  pendingLf_ = false;
  if (buffered() == 0 && !fill()) return;
  if (buf_.get()[begin_] == '\n') ++begin_;
}

std::string Stream::readLine() {
  std::string line;
  readLine(line, std::numeric_limits<std::size_t>::max());
  return line;
}

Stream::Line Stream::readLine(std::string& line, std::size_t max) {
  dropPendingLf();
  line.clear();
  for (;;) {
    if (buffered() == 0 && !fill()) return Line::kStreamEnd;
    const char* begin = buf_.get() + begin_;
    const std::size_t n = buffered();
    const std::size_t room = max - line.size();
    // A line end may sit right after `room` bytes of line: look one further.
    const std::size_t scan = room < n ? room + 1 : n;
    const char* p = std::find_if(begin, begin + scan, isLineEnd);
    const std::size_t len = static_cast<std::size_t>(p - begin);
    if (p == begin + scan) {
      if (scan > room) {  // `room` bytes and still no line end
        line.append(begin, room);
        begin_ += room;
        return Line::kTooLong;
      }
      line.append(begin, len);
      begin_ += len;
      continue;
    }
    line.append(begin, len);
    endLine(p);
    return Line::kComplete;
  }
}

Stream::Line Stream::readLine(std::string_view& line, std::string& spill, std::size_t max) {
  dropPendingLf();
  const std::size_t n = buffered();
  if (n > 0) {
    const char* begin = buf_.get() + begin_;
    const std::size_t scan = max < n ? max + 1 : n;
    const char* p = std::find_if(begin, begin + scan, isLineEnd);
    if (p != begin + scan) {
      line = std::string_view(begin, static_cast<std::size_t>(p - begin));
      endLine(p);
      return Line::kComplete;
    }
  }
  // The line runs past what is buffered, or past `max`: the copying read
  // takes it from the same place.
  const Line got = readLine(spill, max);
  line = spill;
  return got;
}

void Stream::endLine(const char* p) {
  begin_ = static_cast<std::size_t>(p - buf_.get()) + 1;
  if (*p == '\r') {
    if (buffered() == 0)
      pendingLf_ = true;  // its LF, if any, has not arrived yet
    else if (buf_.get()[begin_] == '\n')
      ++begin_;
  }
}

// The body of n bytes into the buffer where its first byte is, and the
// buffer to `out`: false, with nothing done, unless it is long enough to be
// worth a new buffer, fits in this one, `out` has no storage and what has
// come after it (a next chunk) is less than a quarter of it, since those
// bytes have to be moved to the new buffer.
bool Stream::handOver(Body& out, std::size_t n) {
  if (n < kHandOverFrom || !buf_ || buffered() == 0 || n > kBufferSize - begin_ ||
      out.capacity() > 0 || (buffered() > n && buffered() - n > n / 4))
    return false;
  // The rest of the body goes where it belongs in this buffer, what follows
  // it by the same receive into the new one (the next chunk's size line, a
  // next response): it stays the stream's.
  Buffer fresh = newBuffer();
  std::size_t after = buffered() > n ? buffered() - n : 0;
  std::memcpy(fresh.get(), buf_.get() + begin_ + n, after);
  while (buffered() < n) {
    const std::size_t r = pullTwo(buf_.get() + end_, begin_ + n - end_, fresh.get(), after);
    if (r == 0) {
      out.append(buf_.get() + begin_, buffered());
      begin_ = end_;
      throw std::runtime_error("not enough data in stream");
    }
    end_ += r;
  }
  const std::size_t at = begin_;
  char* full = buf_.release();
  buf_ = std::move(fresh);
  begin_ = 0;
  end_ = after;
  out.adopt(full, kBufferSize, at, n);
  return true;
}

void Stream::readExactly(Body& out, std::size_t n) {
  if (n == 0) return;
  dropPendingLf();
  if (handOver(out, n)) return;
  char* to = out.prepare(n);
  std::size_t got = take(to, n);
  out.commit(got);
  // The rest goes straight into the body; what follows it, into the buffer
  // (empty now: take has had it all).
  while (got < n) {
    std::size_t r = pullInto(to + got, n - got);
    if (r == 0) throw std::runtime_error("not enough data in stream");
    out.commit(r);
    got += r;
  }
}

namespace {

// Runs `read` into a body of its own and appends what came to `out`, also
// when it throws: the std::string forms of the reads.
template <class Read>
void appendRead(std::string& out, Read read) {
  Body b;
  try {
    read(b);
  } catch (...) {
    out.append(b.data(), b.size());
    throw;
  }
  out.append(b.data(), b.size());
}

}  // namespace

void Stream::readExactly(std::string& out, std::size_t n) {
  appendRead(out, [&](Body& b) { readExactly(b, n); });
}

std::string Stream::readExactly(std::size_t n) {
  std::string out;
  readExactly(out, n);
  return out;
}

std::size_t Stream::readSome(char* buf, std::size_t n) {
  if (n == 0) return 0;
  dropPendingLf();
  if (buffered() > 0) return take(buf, n);
  return pull(buf, n);
}

std::size_t Stream::readUpTo(Body& out, std::size_t n) {
  if (n == 0) return 0;
  dropPendingLf();
  const std::size_t first = std::min(n, buffered());
  std::size_t got = first > 0 ? take(out.prepare(first), first) : 0;
  out.commit(got);
  while (got < n) {
    // Room grows geometrically (Body::prepare) with what has come, never by n
    // at once: a bound of 64 MiB costs nothing until the bytes arrive.
    if (out.capacity() == out.size()) out.prepare(std::min(n - got, kStep));
    const std::size_t room = std::min(n - got, out.capacity() - out.size());
    std::size_t r = pull(out.data() + out.size(), room);
    if (r == 0) break;
    out.commit(r);
    got += r;
  }
  return got;
}

void Stream::readRest(Body& out) {
  readUpTo(out, std::numeric_limits<std::size_t>::max());
  out.shrinkToFit();
}

void Stream::readRest(std::string& out) {
  appendRead(out, [&](Body& b) { readRest(b); });
}

bool Stream::idle() {
  try {
    if (pendingLf_ && (buffered() > 0 || readable())) dropPendingLf();
  } catch (const std::exception&) {  // a failed connection is not idle
    return false;
  }
  return buffered() == 0 && !readable();
}

}  // namespace orvane
