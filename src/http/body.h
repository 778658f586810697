// The bytes of a response body.
//
// A byte string like std::string for its readers (size, data, comparison,
// conversion), with one thing std::string cannot do in C++17: it grows without
// writing its new bytes first. The stream receives straight into the room
// that prepare() gives, so a body announced by Content-Length is allocated
// once, at its exact size, and every byte of it is written once, by the
// receive; a body of unknown length grows geometrically. On Linux a body of
// 4 MiB and more lives in a mapping of its own, aligned for huge pages; one
// of unknown length takes 64 MiB of address space at once and grows within
// it without a move (pages are made only as they are written).
#ifndef ORVANE_HTTP_BODY_H_
#define ORVANE_HTTP_BODY_H_

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

namespace orvane {

class Body {
 public:
  Body() = default;
  Body(std::string_view s) { append(s.data(), s.size()); }   // NOLINT: as std::string
  Body(const std::string& s) : Body(std::string_view(s)) {}  // NOLINT
  Body(const char* s) : Body(std::string_view(s)) {}         // NOLINT
  Body(const Body& other) : Body(other.view()) {}
  Body(Body&& other) noexcept;
  Body& operator=(const Body& other);
  Body& operator=(Body&& other) noexcept;
  Body& operator=(std::string_view s);
  Body& operator=(const std::string& s) { return *this = std::string_view(s); }
  Body& operator=(const char* s) { return *this = std::string_view(s); }
  ~Body();

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return capacity_; }
  // Not terminated by a NUL, unlike std::string's. The const form is never
  // null; the other is null while the body holds no storage (nothing stored
  // yet, moved from, or shrunk to nothing).
  const char* data() const { return data_ ? data_ : ""; }
  char* data() { return data_; }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size_; }
  char operator[](std::size_t i) const { return data_[i]; }

  std::string_view view() const { return std::string_view(data(), size_); }
  std::string str() const { return std::string(data(), size_); }
  // Copies: std::string owns its bytes its own way.
  operator std::string() const { return str(); }        // NOLINT
  operator std::string_view() const { return view(); }  // NOLINT

  void clear() { size_ = 0; }
  void append(const char* p, std::size_t n);
  Body& operator+=(std::string_view s) {
    append(s.data(), s.size());
    return *this;
  }
  Body& operator+=(char c) {
    append(&c, 1);
    return *this;
  }

  // Room for at least n more bytes at the end, not initialised; returns where
  // they begin. Growth is geometric (at least half the capacity again) unless
  // the body is empty, when exactly n is allocated. Throws std::bad_alloc.
  char* prepare(std::size_t n);
  // Counts n of the prepared bytes as written.
  void commit(std::size_t n) { size_ += n; }
  // Gives back the room beyond size() when it is more than an eighth.
  void shrinkToFit();

  // Takes `block`, `blockSize` bytes from malloc, as its storage, the body
  // being the `n` bytes written at `at` in it (the stream's read buffer, in
  // which a body arrived whole, becomes the body without a copy). The room
  // after them goes back to the heap. Only for a body without storage.
  void adopt(char* block, std::size_t blockSize, std::size_t at, std::size_t n);

  // One overload per kind of byte string, so that no comparison needs a
  // conversion and none is ambiguous.
  friend bool operator==(const Body& a, const Body& b) { return a.view() == b.view(); }
  friend bool operator==(const Body& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const Body& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const Body& a, const char* b) { return a.view() == b; }
  friend bool operator==(std::string_view a, const Body& b) { return b == a; }
  friend bool operator==(const std::string& a, const Body& b) { return b == a; }
  friend bool operator==(const char* a, const Body& b) { return b == a; }
  template <class T>
  friend bool operator!=(const Body& a, const T& b) {
    return !(a == b);
  }
  template <class T, class = std::enable_if_t<!std::is_same_v<T, Body>>>
  friend bool operator!=(const T& a, const Body& b) {
    return !(b == a);
  }
  friend std::string operator+(const std::string& a, const Body& b) { return a + b.str(); }
  friend std::ostream& operator<<(std::ostream& os, const Body& b);

 private:
  void reallocate(std::size_t capacity);
  void release() noexcept;  // frees or unmaps the storage; data_ null after

  char* data_ = nullptr;    // malloc'd (at offset_ in its block), mapped (mapped_ > 0), or null
  std::size_t offset_ = 0;  // bytes of the malloc'd block before data_ (see adopt)
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t mapped_ = 0;  // the mapping's length, 0 for malloc'd storage
};

}  // namespace orvane

#endif  // ORVANE_HTTP_BODY_H_
