#include "http/header_fields.h"

#include <cstring>

#include "base/text.h"

namespace orvane {

namespace {

// FNV-1a: a head holds at most a thousand names, so this only has to keep
// the comparisons of set() few, not resist anyone.
std::uint32_t hashOf(std::string_view s) {
  std::uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// Room for an ordinary head (a dozen fields, a few hundred bytes) at the
// first set(), so that growing takes no further allocation.
constexpr std::size_t kFirstFields = 16;
constexpr std::size_t kFirstText = 512;

}  // namespace

std::size_t HeaderFields::indexOf(std::string_view name, std::uint32_t h) const {
  std::size_t i = 0;
  while (i < entries_.size() && (entries_[i].hash != h || at(entries_[i]).name != name)) ++i;
  return i;
}

std::optional<std::string_view> HeaderFields::find(std::string_view name) const {
  const std::size_t i = indexOf(name, hashOf(name));
  if (i == entries_.size()) return std::nullopt;
  return at(entries_[i]).value;
}

std::optional<std::string_view> HeaderFields::findNoCase(std::string_view name) const {
  for (const Entry& e : entries_)
    if (e.nameSize == name.size() && sameNoCase(at(e).name, name)) return at(e).value;
  return std::nullopt;
}

std::size_t HeaderFields::append(std::string_view s) {
  const std::size_t at = text_.size();
  text_.append(s.data(), s.size());
  return at;
}

void HeaderFields::set(std::string_view name, std::string_view value) {
  if (entries_.empty()) {
    entries_.reserve(kFirstFields);
    text_.reserve(kFirstText);
  }
  const std::uint32_t h = hashOf(name);
  if (const std::size_t i = indexOf(name, h); i < entries_.size()) {
    // The old value's bytes stay behind: the head's bounds bound them.
    Entry& e = entries_[i];
    e.value = append(value);
    e.valueSize = value.size();
    return;
  }
  Entry e{};
  e.hash = h;
  e.nameSize = name.size();
  e.valueSize = value.size();
  e.name = append(name);
  e.value = append(value);
  entries_.push_back(e);
}

void HeaderFields::clear() {
  entries_.clear();
  text_.clear();
}

}  // namespace orvane
