#include "support/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

MemoryStream::MemoryStream(std::string data, std::size_t piece)
    : data_(std::move(data)), piece_(std::max<std::size_t>(piece, 1)) {}

void MemoryStream::write(std::string_view bytes) {
  if (closed_) throw std::runtime_error("unable to write to stream");
  written_.append(bytes);
}

std::size_t MemoryStream::receive(char* buf, std::size_t n, bool peek) {
  largest_ = std::max(largest_, n);
  if (closed_) return 0;
  std::size_t r = std::min({n, piece_, data_.size() - pos_});
  if (r == 0) {
    if (failure_) throw std::runtime_error(*failure_);
    return 0;
  }
  std::memcpy(buf, data_.data() + pos_, r);
  if (!peek) pos_ += r;
  return r;
}
