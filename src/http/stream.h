// The byte stream under the HTTP client: the response reader reads from it and
// the clients write their requests into it.
//
// The read operations (line, exactly n, up to n, the rest) are written once,
// here, over two primitives that each implementation supplies: `receive`,
// which takes what has arrived, and `readable`. The stream keeps a buffer of
// its own (96 KiB, made on the first read or handed on from the client's
// last connection): one receive fills it, and the
// lines of a head, usually a small body too, are taken from it without
// further calls. Bytes beyond the response stay in the buffer for the next
// read, so a held connection's next exchange starts right after the last
// response, and idle() counts them as stray bytes. A body longer than what is
// buffered is received straight into its own storage (see Body); what comes
// after its last byte goes into the buffer by the same receive where the
// stream can split one (receiveTwo). A body of known length that fits in the
// buffer from where it begins is received there instead, what follows it
// into a new buffer, and the buffer becomes the body (Body::adopt): the body's
// bytes are never copied.
#ifndef ORVANE_HTTP_STREAM_H_
#define ORVANE_HTTP_STREAM_H_

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "http/body.h"

namespace orvane {

// The connection itself failed under a read or a write: reset by the peer,
// closed while a request was being sent, or closed before the first byte of a
// response (the response reader's "Empty reply from server"). Time-outs and
// interruptions are not this; they are plain std::runtime_error.
class ConnectionLost : public std::runtime_error {
 public:
  explicit ConnectionLost(const std::string& msg) : std::runtime_error(msg) {}
};

class Stream {
 public:
  Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  virtual ~Stream() = default;

  // Returns the bytes up to the next line end, without it. A line end is LF,
  // CR LF, or a CR that no LF follows. At the end of the stream the line is
  // what was collected so far (possibly nothing). When a line ends in a CR
  // whose successor has not arrived yet, an LF that follows is dropped by the
  // next read of any kind.
  std::string readLine();

  // How a bounded line read ended.
  enum class Line {
    kComplete,   // a line end came; it is consumed, not stored
    kStreamEnd,  // the stream ended first; `line` holds what came, maybe nothing
    kTooLong,    // `max` bytes came without a line end: exactly those are consumed
  };
  // readLine, storing the line in `line` and taking at most `max` bytes of it:
  // a line that never ends costs `max` bytes and no more.
  Line readLine(std::string& line, std::size_t max);
  // The same without the copy where it can be had: `line` views the stream's
  // own buffer when the whole line is there, valid until the next read of
  // any kind; else the line is gathered in `spill` and `line` views that.
  Line readLine(std::string_view& line, std::string& spill, std::size_t max);

  // Appends exactly n bytes to `out`, or throws std::runtime_error "not enough
  // data in stream" when the stream ends first (`out` then holds what came).
  // Room for all n is made at once: the caller bounds n.
  void readExactly(Body& out, std::size_t n);
  void readExactly(std::string& out, std::size_t n);
  std::string readExactly(std::size_t n);

  // Waits for data and stores 1 to n bytes in buf: what is buffered, else
  // what one receive delivers. Returns 0 at the end of the stream (and for n == 0).
  std::size_t readSome(char* buf, std::size_t n);

  // Appends bytes to `out` until n have come or the stream has ended; returns
  // how many came. `out` grows with the bytes that arrive, not with n.
  std::size_t readUpTo(Body& out, std::size_t n);
  // Appends every byte up to the end of the stream to `out`.
  void readRest(Body& out);
  void readRest(std::string& out);

  // True when no byte is waiting, buffered or not, and the peer has not
  // closed: the stream can carry a further exchange. Never blocks.
  bool idle();

  // Grows with every byte a receive delivers: equal counts before and after
  // an exchange mean that not one byte came.
  std::size_t bytesSeen() const { return seen_; }
  // True once a receive has reported the orderly end of the stream.
  bool ended() const { return ended_; }

  // Sends all of `bytes` or throws (ConnectionLost "unable to write to
  // stream" when the peer takes no more bytes).
  virtual void write(std::string_view bytes) = 0;

  // Releases the underlying source. Idempotent; reads afterwards see the end.
  virtual void close() = 0;

  // Size of the read buffer: a picture of tens of KiB and its head come in
  // one receive.
  static constexpr std::size_t kBufferSize = 96 * 1024;
  // From this length on, a body that fits in the buffer takes the buffer
  // (see the top); a shorter one is copied out of it, which costs less than
  // a new buffer.
  static constexpr std::size_t kHandOverFrom = 16 * 1024;

  // kBufferSize bytes from malloc, so that a Body can take them over.
  struct FreeBuffer {
    void operator()(char* p) const;
  };
  using Buffer = std::unique_ptr<char, FreeBuffer>;

  // The read buffer, for the next stream of the same client, so that a client
  // allocates it once for all its connections: taken from a stream that
  // carries no further exchange (what it still held is dropped), and given
  // to one that has none yet (a null one is ignored).
  Buffer releaseBuffer() {
    begin_ = end_ = 0;
    return std::move(buf_);
  }
  void adoptBuffer(Buffer b) {
    if (!buf_ && b) buf_ = std::move(b);
  }

 protected:
  // Waits until at least one byte has arrived or the stream has ended, then
  // moves up to n (>= 1) bytes into buf. Returns 0 at an orderly end. A
  // failure (reset, time-out, interruption) throws with its description.
  virtual std::size_t receive(char* buf, std::size_t n) = 0;

  // receive, filling `a` first and taking what follows into `b`: the end of
  // a body and the bytes after it (the next chunk's size line and data, or
  // the next response) in one call. Returns the total; by default it fills
  // `a` alone, as receive(a, na).
  virtual std::size_t receiveTwo(char* a, std::size_t na, char* /*b*/, std::size_t /*nb*/) {
    return receive(a, na);
  }

  // True when `receive` would return without waiting (bytes, end or error).
  virtual bool readable() = 0;

 private:
  std::size_t buffered() const { return end_ - begin_; }
  std::size_t pull(char* buf, std::size_t n);
  std::size_t pullTwo(char* to, std::size_t n, char* rest, std::size_t& restGot);
  std::size_t pullInto(char* to, std::size_t n);
  bool fill();
  void dropPendingLf();
  // Consumes a line end at `p`, a buffered CR or LF.
  void endLine(const char* p);
  std::size_t take(char* to, std::size_t n);
  bool handOver(Body& out, std::size_t n);

  Buffer buf_;             // kBufferSize bytes once the first read needs them
  std::size_t begin_ = 0;  // buffered bytes: [begin_, end_)
  std::size_t end_ = 0;
  bool pendingLf_ = false;  // the last line ended in a CR seen alone
  std::size_t seen_ = 0;
  bool ended_ = false;
};

}  // namespace orvane

#endif  // ORVANE_HTTP_STREAM_H_
