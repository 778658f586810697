// Percent-encoding of whole URIs and UTF-8 helpers shared by the HTTP client.
#ifndef ORVANE_HTTP_URI_H_
#define ORVANE_HTTP_URI_H_

#include <string>
#include <string_view>

namespace orvane {

// Copies letters, digits, ";/?:@&=+$,", "-_.!~*'()" and "#" as they stand and
// writes every other byte as "%XX" (upper-case hex). Throws std::runtime_error
// "4invalid UTF-8 sequence" when `text` is not valid UTF-8.
std::string encodeUri(std::string_view text);

// Lower-cases for comparisons: A-Z become a-z; a stretch of bytes >= 128 must
// be valid UTF-8 (else std::runtime_error "4invalid UTF-8 sequence") and keeps
// its bytes, except that the characters whose lower case is an ASCII letter
// (the Kelvin sign) become that letter.
std::string lowerCase(std::string_view text);

}  // namespace orvane

#endif  // ORVANE_HTTP_URI_H_
