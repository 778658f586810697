#include "http/body.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace orvane {

namespace {

// From this size on a body asks for huge pages where the system gives them on
// request (Linux, transparent huge pages in "madvise" mode): a 50 MB body
// then costs 25 page faults instead of 12,800, which on loopback is most of
// the time it takes to receive it.
constexpr std::size_t kHugeFrom = 4 << 20;

// A block this large is a mapping of its own (glibc's allocator maps blocks
// from 128 KiB up, and from 32 MiB up whatever it has learnt), with the
// allocator's header in its first page. The hint covers the whole mapping,
// header page to last page: a hint on part of it would split the mapping in
// two, and realloc could then no longer move or grow it by remapping its
// pages (mremap fails with EFAULT on a range that spans two mappings), but
// would allocate, copy and free at every growth step.
void preferHugePages([[maybe_unused]] char* p, [[maybe_unused]] std::size_t n) {
#if defined(__linux__) && defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  if (n < kHugeFrom) return;
  const std::uintptr_t page = 4096;
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(p) & ~(page - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(p) + malloc_usable_size(p);
  madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // a hint: failure is fine
#endif
}

}  // namespace

Body::Body(Body&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

Body& Body::operator=(const Body& other) {
  if (this != &other) *this = other.view();
  return *this;
}

Body& Body::operator=(Body&& other) noexcept {
  if (this != &other) {
    std::free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

Body& Body::operator=(std::string_view s) {
  clear();
  append(s.data(), s.size());
  return *this;
}

Body::~Body() { std::free(data_); }

void Body::reallocate(std::size_t capacity) {
  // realloc, not new[] and a copy: a large block changes size by remapping
  // its pages, so growing a 50 MB body costs neither a copy nor twice the memory.
  void* p = std::realloc(data_, capacity);
  if (!p) throw std::bad_alloc();
  data_ = static_cast<char*>(p);
  capacity_ = capacity;
  preferHugePages(data_, capacity_);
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
  if (capacity_ - size_ > capacity_ / 8) {
    if (size_ == 0) {
      std::free(data_);
      data_ = nullptr;
      capacity_ = 0;
    } else {
      reallocate(size_);
    }
  }
}

std::ostream& operator<<(std::ostream& os, const Body& b) { return os << b.view(); }

}  // namespace orvane
