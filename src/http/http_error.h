// The HTTP client's own error type: a response that cannot be read as HTTP (a
// malformed line, a bound passed, a framing that contradicts itself), and the
// one way server bytes get into an error text.
#ifndef ORVANE_HTTP_HTTP_ERROR_H_
#define ORVANE_HTTP_HTTP_ERROR_H_

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvane {

class HttpError : public std::runtime_error {
 public:
  explicit HttpError(const std::string& msg) : std::runtime_error(msg) {}
};

// How many bytes of what a server sent an error text quotes at most.
constexpr std::size_t kQuotedBytes = 200;

// Server bytes made safe for a console: the first kQuotedBytes bytes of `s`,
// with every byte below 32, DEL, a backslash, every byte that starts no
// valid UTF-8 sequence within them and each byte of a C1 control or a
// bidirectional formatting character (base/utf8.h, isControlOrBidi) written
// as \xNN (the backslash as "\\").
// A cut shows as "..." after the quoted bytes and the whole size after the
// closing quote:
//   quoteServerText("a\x1b[2J")  -> 'a\x1b[2J'
//   quoteServerText("\u202e")    -> '\xe2\x80\xae'
//   quoteServerText(<1 MiB>)     -> 'abc...' (1048576 bytes)
// serverText is the same without the quotes: abc... (1048576 bytes).
std::string quoteServerText(std::string_view s);
std::string serverText(std::string_view s);

}  // namespace orvane

#endif  // ORVANE_HTTP_HTTP_ERROR_H_
