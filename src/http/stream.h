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
#include <string>
#include <string_view>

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

  bool pendingLf_ = false;  // the last line ended in a CR seen alone
};

#endif  // ORVANE_HTTP_STREAM_H_
