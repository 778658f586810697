// An in-memory byte stream for tests and fuzzing: reads come from a fixed
// text, writes are recorded.
#ifndef ORVANE_TESTS_SUPPORT_MEMORY_STREAM_H_
#define ORVANE_TESTS_SUPPORT_MEMORY_STREAM_H_

#include <cstddef>
#include <optional>
#include <string>

#include "http/stream.h"

namespace orvane {

class MemoryStream : public Stream {
 public:
  // Each receive delivers at most `piece` bytes (1 feeds the reader one byte
  // at a time), like a socket on which the bytes trickle in.
  explicit MemoryStream(std::string data, std::size_t piece = static_cast<std::size_t>(-1));

  // Past the end of the data, receives throw std::runtime_error(message)
  // instead of reporting an orderly end: a connection that fails.
  void failAtEnd(std::string message) { failure_ = std::move(message); }

  // Bytes the reader has received so far; the rest it has not (bytes in the
  // reader's buffer count as received).
  std::size_t position() const { return pos_; }
  std::string rest() const { return data_.substr(pos_); }
  const std::string& written() const { return written_; }
  bool closed() const { return closed_; }
  // The largest byte count asked of a single receive.
  std::size_t largestReceive() const { return largest_; }
  // How many receives the reader made.
  std::size_t receives() const { return receives_; }

  void write(std::string_view bytes) override;
  void close() override { closed_ = true; }

 protected:
  std::size_t receive(char* buf, std::size_t n) override;
  bool readable() override { return true; }

 private:
  std::string data_;
  std::size_t piece_;
  std::size_t pos_ = 0;
  std::size_t largest_ = 0;
  std::size_t receives_ = 0;
  std::optional<std::string> failure_;
  std::string written_;
  bool closed_ = false;
};

}  // namespace orvane

#endif  // ORVANE_TESTS_SUPPORT_MEMORY_STREAM_H_
