#include "http/body.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <utility>

#include "platform/memory.h"

namespace orvane {

namespace {

// From this size on a body lives in a mapping of its own, aligned to the
// 2 MiB of a huge page and covered by the hint for them, where the system
// gives such mappings (platform/memory.h): a 50 MB body then costs 25 page
// faults instead of 12,800, which on loopback is much of the time it takes to
// receive it.
constexpr std::size_t kMapFrom = 4 << 20;
// The address space a body of unknown length takes at once when it reaches
// kMapFrom: its pages are made only as they are written, so it grows to this
// without a move, a copy or pages of the wrong size; beyond it, a mapping
// twice as large takes the bytes.
constexpr std::size_t kReserve = 64 << 20;

std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

}  // namespace

Body::Body(Body&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      offset_(std::exchange(other.offset_, 0)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

Body& Body::operator=(const Body& other) {
  if (this != &other) *this = other.view();
  return *this;
}

Body& Body::operator=(Body&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    offset_ = std::exchange(other.offset_, 0);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

Body& Body::operator=(std::string_view s) {
  clear();
  append(s.data(), s.size());
  return *this;
}

Body::~Body() { release(); }

void Body::release() noexcept {
  if (mapped_) {
    unmapPages(data_, mapped_);
    data_ = nullptr;
    mapped_ = 0;
    return;
  }
  if (data_) std::free(data_ - offset_);
  data_ = nullptr;
  offset_ = 0;
}

void Body::reallocate(std::size_t capacity) {
  if (mapped_ && capacity <= mapped_) {  // within the mapping: nothing to do
    capacity_ = capacity;
    return;
  }
  if (mapped_ || (capacity >= kMapFrom && hugePageMappings())) {
    // Exactly the size asked for when the body is empty (an announced
    // length), else room to grow in; twice the old mapping beyond it.
    std::size_t len = roundUp(capacity, kHugePage);
    if (size_ > 0) len = std::max({len, kReserve, 2 * mapped_});
    char* p = mapHugePages(len);
    if (!p) throw std::bad_alloc();
    if (size_ > 0) std::memcpy(p, data_, size_);
    release();
    data_ = p;
    offset_ = 0;
    mapped_ = len;
    capacity_ = capacity;
    return;
  }
  // realloc, not new[] and a copy: a large block changes size by remapping
  // its pages, so growing a body costs neither a copy nor twice the memory.
  void* p = std::realloc(data_ ? data_ - offset_ : nullptr, offset_ + capacity);
  if (!p) throw std::bad_alloc();
  data_ = static_cast<char*>(p) + offset_;
  capacity_ = capacity;
}

void Body::adopt(char* block, std::size_t blockSize, std::size_t at, std::size_t n) {
  release();
  data_ = block + at;
  offset_ = at;
  size_ = n;
  capacity_ = blockSize - at;
  // Shrinking keeps the block where it is (glibc splits it; elsewhere it
  // may move, which costs the copy this was to save, and no more).
  reallocate(n);
}

char* Body::prepare(std::size_t n) {
  if (capacity_ - size_ < n) {
    if (n > static_cast<std::size_t>(-1) / 2 - size_) throw std::bad_alloc();
    std::size_t want = size_ + n;
    if (size_ > 0) want = std::max(want, capacity_ + capacity_ / 2);
    reallocate(want);
  }
  return data_ + size_;
}

void Body::append(const char* p, std::size_t n) {
  if (n == 0) return;
  if (data_ && p >= data_ && p < data_ + size_) {  // a part of itself: prepare may move it
    const std::size_t at = static_cast<std::size_t>(p - data_);
    char* to = prepare(n);
    std::memcpy(to, data_ + at, n);
    size_ += n;
    return;
  }
  std::memcpy(prepare(n), p, n);
  size_ += n;
}

void Body::shrinkToFit() {
  if (capacity_ - size_ <= capacity_ / 8) return;
  if (size_ == 0) {
    release();
    capacity_ = 0;
    return;
  }
  if (mapped_) {  // the pages beyond the last one in use go back
    const std::size_t keep = roundUp(size_, kPage);
    if (keep < mapped_) unmapPages(data_ + keep, mapped_ - keep);
    mapped_ = std::min(mapped_, keep);
    capacity_ = size_;
    return;
  }
  reallocate(size_);
}

std::ostream& operator<<(std::ostream& os, const Body& b) { return os << b.view(); }

}  // namespace orvane
