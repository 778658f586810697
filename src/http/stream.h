// The byte stream under the HTTP client: the response reader reads from it and
// the clients write their requests into it.
//
// The read operations (line, exactly n, up to n, the rest) are written once,
// here, over two primitives that each implementation supplies: `receive`, which
// either consumes or only peeks at the bytes that have arrived, and `readable`.
// Line reads peek first and then consume exactly the line and its line end, so
// no byte beyond what the caller asked for ever leaves the source: a held
// connection's next exchange starts right after the last response.
#ifndef ORVANE_HTTP_STREAM_H_
#define ORVANE_HTTP_STREAM_H_

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

// The connection itself failed under a read or a write: reset by the peer, or
// closed while a request was being sent. Time-outs and interruptions are not
// this; they are plain std::runtime_error.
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
  // readLine, storing the line in `line` and reading at most `max` bytes of it:
  // a line that never ends costs `max` bytes and no more.
  Line readLine(std::string& line, std::size_t max);

  // Appends exactly n bytes to `out`, or throws std::runtime_error "not enough
  // data in stream" when the stream ends first (`out` then holds what came).
  // Memory grows with the bytes that have arrived, not with n.
  void readExactly(std::string& out, std::size_t n);
  std::string readExactly(std::size_t n);

  // Waits for data and stores what one receive delivers, 1 to n bytes, in buf.
  // Returns 0 at the end of the stream (and for n == 0).
  std::size_t readSome(char* buf, std::size_t n);

  // Appends every byte up to the end of the stream to `out`.
  void readRest(std::string& out);
  // Appends bytes to `out` until n have come or the stream has ended; returns
  // how many came.
  std::size_t readUpTo(std::string& out, std::size_t n);

  // Grows whenever a receive delivers bytes: equal counts before and after an
  // exchange mean that not one byte came. Peeked bytes may count twice.
  std::size_t bytesSeen() const { return seen_; }
  // True once a receive has reported the orderly end of the stream.
  bool ended() const { return ended_; }

  // True when no byte is waiting and the peer has not closed: the stream can
  // carry a further exchange. Never blocks.
  bool idle();

  // Sends all of `bytes` or throws std::runtime_error ("unable to write to
  // stream" when the peer takes no more bytes).
  virtual void write(std::string_view bytes) = 0;

  // Releases the underlying source. Idempotent; reads afterwards see the end.
  virtual void close() = 0;

 protected:
  // Waits until at least one byte has arrived or the stream has ended, then
  // copies up to n (>= 1) bytes into buf, consuming them unless `peek`.
  // Returns 0 at an orderly end. A failure (reset, time-out, interruption)
  // throws std::runtime_error with its description.
  virtual std::size_t receive(char* buf, std::size_t n, bool peek) = 0;

  // True when `receive` would return without waiting (bytes, end or error).
  virtual bool readable() = 0;

 private:
  void dropPendingLf();
  void skip(std::size_t n);
  std::size_t appendReceived(std::string& out, std::size_t limit);
  std::size_t pull(char* buf, std::size_t n, bool peek);

  bool pendingLf_ = false;  // the last line ended in a CR seen alone
  std::size_t seen_ = 0;
  bool ended_ = false;
};

#endif  // ORVANE_HTTP_STREAM_H_
