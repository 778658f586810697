/*
 * Receives advance pos_ through data_ while writes append to written_, so output never comes back
 * as input; after close, receives return 0 and writes throw.
 */
#include "support/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace orvane {

// A piece of 0 becomes 1, since receives of 0 bytes would look like the end.
MemoryStream::MemoryStream(std::string data, std::size_t piece)
    : data_(std::move(data)), piece_(std::max<std::size_t>(piece, 1)) {}

void MemoryStream::write(std::string_view bytes) {
  if (closed_) throw ConnectionLost("unable to write to stream");
  written_.append(bytes);
}

std::size_t MemoryStream::receive(char* buf, std::size_t n) {
  largest_ = std::max(largest_, n);
  ++receives_;
  if (closed_) return 0;
  // With 10 bytes, pos_ 8 and piece_ 4, asking for 16 gives 2.
  std::size_t r = std::min({n, piece_, data_.size() - pos_});
  if (r == 0) {
    if (failure_) throw std::runtime_error(*failure_);
    return 0;
  }
  std::memcpy(buf, data_.data() + pos_, r);
  pos_ += r;
  return r;
}

}  // namespace orvane
