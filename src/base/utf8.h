// Decoding UTF-8, strictly: no overlong forms, no surrogates, nothing above
// U+10FFFF. Shared by the HTTP client (the URI encoder, the response reader's
// checks, quoting server text), the X11 clipboard and the places that shorten
// text (titles, file names).
#ifndef ORVANE_BASE_UTF8_H_
#define ORVANE_BASE_UTF8_H_

#include <cstddef>
#include <string_view>

namespace orvane {

// Decodes the character that starts at text[i]. On success stores it in `cp`,
// moves `i` past it and returns true; on a byte that starts no valid sequence
// returns false and leaves `i` and `cp` alone. i must be < text.size().
bool decodeUtf8(std::string_view text, std::size_t& i, char32_t& cp);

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
