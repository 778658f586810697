// The header fields of one response.
//
// One entry per name, the name in the letter case it was sent in: a later
// field whose name is spelled the same replaces the value, and names that
// differ in letter case alone are separate entries. Entries keep the order in
// which their names first came. Names and values live in one block of text
// owned by the object and entries are places in it, so that a response's
// fields cost two allocations however many there are, rather than a node and
// two strings each; views handed out stay valid until the next set() or
// clear().
#ifndef ORVANE_HTTP_HEADER_FIELDS_H_
#define ORVANE_HTTP_HEADER_FIELDS_H_

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class HeaderFields {
 public:
  struct Field {
    std::string_view name;
    std::string_view value;
  };

 private:
  struct Entry {
    std::size_t name;  // where the name begins in text_
    std::size_t nameSize;
    std::size_t value;
    std::size_t valueSize;
    std::uint32_t hash;  // of the name, so that most names that differ are never compared
  };

 public:
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;  // yields values, not references
    using value_type = Field;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Field;

    Field operator*() const { return fields_->at(*entry_); }
    const_iterator& operator++() {
      ++entry_;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return entry_ == o.entry_; }
    bool operator!=(const const_iterator& o) const { return entry_ != o.entry_; }

   private:
    friend class HeaderFields;
    const_iterator(const HeaderFields* f, std::vector<Entry>::const_iterator e)
        : fields_(f), entry_(e) {}
    const HeaderFields* fields_;
    std::vector<Entry>::const_iterator entry_;
  };

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return {this, entries_.begin()}; }
  const_iterator end() const { return {this, entries_.end()}; }

  // The value stored under exactly `name`, or none.
  std::optional<std::string_view> find(std::string_view name) const;
  // The value of the first entry whose name is `name` in any letter case
  // (ASCII letters), or none.
  std::optional<std::string_view> findNoCase(std::string_view name) const;

  // Stores `value` under `name`, replacing the value of an entry of exactly
  // that name. Neither may be a view of this object's own text. Throws
  // std::bad_alloc.
  void set(std::string_view name, std::string_view value);
  void clear();

 private:
  Field at(const Entry& e) const {
    return {std::string_view(text_.data() + e.name, e.nameSize),
            std::string_view(text_.data() + e.value, e.valueSize)};
  }
  std::size_t append(std::string_view s);
  // Where the entry of exactly `name`, whose hash is `h`, stands in
  // entries_; entries_.size() when there is none.
  std::size_t indexOf(std::string_view name, std::uint32_t h) const;

  std::string text_;  // every name and value, one after the other
  std::vector<Entry> entries_;
};

}  // namespace orvane

#endif  // ORVANE_HTTP_HEADER_FIELDS_H_
