// Percent-encoding of whole URIs for the HTTP client.
#ifndef ORVANE_HTTP_URI_H_
#define ORVANE_HTTP_URI_H_

#include <string>
#include <string_view>

namespace orvane {

// Copies letters, digits, ";/?:@&=+$,", "-_.!~*'()" and "#" as they stand and
// writes every other byte as "%XX" (upper-case hex). Throws std::runtime_error
// "4invalid UTF-8 sequence" when `text` is not valid UTF-8.
std::string encodeUri(std::string_view text);

}  // namespace orvane

#endif  // ORVANE_HTTP_URI_H_
