// Decoding UTF-8, strictly: no overlong forms, no surrogates, nothing above
// U+10FFFF. Every walk over UTF-8 text goes through forEachCodePoint.
#ifndef ORVANE_BASE_UTF8_H_
#define ORVANE_BASE_UTF8_H_

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace orvane {

// Decodes the character that starts at text[i]. On success stores it in `cp`,
// moves `i` past it and returns true; on a byte that starts no valid sequence
// returns false and leaves `i` and `cp` alone. i must be < text.size(). Walks
// over text use forEachCodePoint.
bool decodeUtf8(std::string_view text, std::size_t& i, char32_t& cp);

// One step of a walk over text: a whole character, or one byte that starts
// no valid sequence (then `valid` is false and `cp` is the byte's value).
struct CodePoint {
  std::string_view bytes;  // within the walked text
  char32_t cp;
  bool valid;
};

// Calls f(const CodePoint&) for each step from the start of `text` to its
// end. f returns void, or bool where false stops the walk; returns whether
// the walk reached the end.
template <class F>
bool forEachCodePoint(std::string_view text, F&& f) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    char32_t cp = static_cast<unsigned char>(text[i]);
    bool valid = true;
    if (cp < 0x80)
      ++i;  // ASCII, decoded here
    else if (!decodeUtf8(text, i, cp)) {
      valid = false;
      ++i;
    }
    const CodePoint c{std::string_view(text.data() + start, i - start), cp, valid};
    if constexpr (std::is_same_v<std::invoke_result_t<F&, const CodePoint&>, bool>) {
      if (!f(c)) return false;
    } else {
      f(c);
    }
  }
  return true;
}

// Whether all of `text` is valid UTF-8.
bool isValidUtf8(std::string_view text);

// The length of the longest start of `text` of at most `max` bytes that ends
// between two characters: a valid sequence is kept whole or left out whole;
// a byte that starts none counts as one character of its own.
std::size_t utf8Prefix(std::string_view text, std::size_t max);

// Whether a terminal acts on `cp` or it reorders the text around it when
// shown: the C0 controls, DEL, the C1 controls (U+0080 to U+009F, which some
// terminals take as ESC sequences also when written as UTF-8) and the
// bidirectional formatting characters (U+061C, U+200E, U+200F, U+202A to
// U+202E, U+2066 to U+2069).
bool isControlOrBidi(char32_t cp);

}  // namespace orvane

#endif  // ORVANE_BASE_UTF8_H_
