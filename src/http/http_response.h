// One parsed HTTP response: status line, header fields and body.
#ifndef ORVANE_HTTP_HTTP_RESPONSE_H_
#define ORVANE_HTTP_HTTP_RESPONSE_H_

#include <cstddef>
#include <optional>
#include <string>

#include "http/body.h"
#include "http/header_fields.h"
#include "http/stream.h"

namespace orvane {

// How much of a server's bytes a response may take. Every line, head and body
// is checked against these before it is stored, so a hostile server costs at
// most these sizes in memory. The head bounds are curl's (a line of 100 KiB, a
// head of 300 KiB), so that a real server with a large Content-Security-Policy
// or many cookies is never refused.
struct ResponseLimits {
  std::size_t maxLine = 100 * 1024;        // bytes of one line, its line end not counted
  std::size_t maxHead = 300 * 1024;        // bytes of every head line (interim heads and
                                           // trailers too), line ends not counted
  std::size_t maxFields = 1000;            // header lines, likewise
  std::size_t maxBody = 64 * 1024 * 1024;  // body bytes, whatever the framing
};

class HttpResponse {
 public:
  // Reads exactly one response from `data` and leaves it open, positioned at
  // the first byte after the response. A first line that does not begin with
  // "HTTP" starts a bare body (HTTP/0.9 form) that runs to the end of the
  // stream. Interim responses (1xx but 101) are read and passed over; their
  // heads count towards the head's bounds. 1xx, 204 and 304 have no body;
  // else the body follows the chunked coding, else Content-Length, else the
  // end of the stream. A chunked body's trailer fields are read and dropped;
  // they count towards the head's bounds too.
  //
  // Field lines are "<name>:<value>"; blanks and tabs around the value are
  // trimmed; white space between the name and the colon is dropped (RFC 9112
  // 5.1 has a server reject it and a proxy remove it; a client that rejected
  // it would refuse what browsers read). A line whose name is empty or holds
  // white space (": x", "X Y: z", " a: b") is passed over: it counts towards
  // the bounds but is not stored; a line without a colon fails. A later
  // field of the same name replaces the earlier in `header` (HeaderFields:
  // in the order the names came, letter case kept); the fields that
  // decide the framing and the connection (Content-Length, Transfer-Encoding,
  // Connection) are looked at in every occurrence, their names in any letter
  // case.
  //
  // Throws, yielding no response, and leaves `data` where reading stopped:
  // HttpError when a response came and cannot be read, anything else when no
  // usable response came. Wherever <...> is server text it is quoted by
  // quoteServerText (at most 200 bytes, control bytes and invalid UTF-8
  // escaped) and so is safe to print:
  //   HttpError "response line over <maxLine> bytes"
  //   HttpError "response head over <maxHead> bytes" / "over <maxFields> fields"
  //   HttpError "response body over <maxBody> bytes" (an announced
  //     Content-Length fails before any byte of the body is read)
  //   HttpError "malformed status line: '<line>'"
  //   HttpError "malformed header line: '<line>'"
  //   HttpError "negative Content-Length: '<value>'"
  //   HttpError "conflicting Content-Length: '<value>' and '<value>'"
  //   HttpError "malformed chunk size line: '<line>'" (no hex digit, or a sign)
  //   HttpError "chunk size out of range: '<line>'" (beyond 32 bits)
  //   HttpError "Error: conversion <value>" / "Error: overflow <value>" for a
  //     Content-Length that is not a signed 32-bit decimal integer (unquoted)
  //   HttpError "4invalid UTF-8 sequence" (a field name, or the value of
  //     Transfer-Encoding)
  //   ConnectionLost "Empty reply from server" (curl's words: the stream
  //     ended before its first byte)
  //   std::runtime_error "not enough data in stream" (the connection ended
  //     within a body of known length, a chunk or between chunks)
  //   and whatever a receive of `data` throws.
  explicit HttpResponse(Stream& data, const ResponseLimits& limits = ResponseLimits());

  // A response built from text: `all` and `messageBody` are `text`, nothing
  // is parsed.
  explicit HttpResponse(std::string text);

  // The response as one text: status line, header lines, empty line, body
  // (without transfer coding). Built once; later calls return the same text.
  std::string toString() const;

  // True when the body ran to the end of the stream (no framing, or no status
  // line): the connection can carry no further exchange.
  bool endsWithStream() const { return endsWithStream_; }

  // True when the connection may carry a further exchange: HTTP/1.1 and later
  // unless a Connection field holds "close"; HTTP/1.0 (and anything else) only
  // when one holds "keep-alive" and none "close". Never after a body that ran
  // to the end of the stream, a 101, or a response with both Transfer-Encoding
  // chunked and Content-Length (a framing that contradicts itself).
  bool persistent() const { return persistent_; }

  std::string statusLine;
  std::string httpVersion;
  std::string code;
  std::string message;
  HeaderFields header;
  Body messageBody;  // a byte string like std::string (see Body)

 private:
  class Reader;

  mutable std::optional<std::string> all_;
  bool endsWithStream_ = false;
  bool persistent_ = false;
};

}  // namespace orvane

#endif  // ORVANE_HTTP_HTTP_RESPONSE_H_
