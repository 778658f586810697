// One parsed HTTP response: status line, header fields and body.
#ifndef ORVANE_HTTP_HTTP_RESPONSE_H_
#define ORVANE_HTTP_HTTP_RESPONSE_H_

#include <map>
#include <optional>
#include <string>

#include "http/stream.h"

class HttpResponse {
 public:
  // Reads exactly one response from `data` and leaves it open, positioned at
  // the first byte after the response. A first line that does not begin with
  // "HTTP" starts a bare body (HTTP/0.9 form) that runs to the end of the
  // stream. The body follows the chunked coding, else Content-Length, else the
  // end of the stream.
  //
  // Throws, yielding no response, and leaves `data` where reading stopped:
  //   HttpError "malformed status line: '<line>'"
  //   HttpError "malformed header line: '<line>'"
  //   HttpError "negative Content-Length: '<value>'"
  //   HttpError "malformed chunk size line: '<line>'" (no hex digit, or a sign)
  //   HttpError "chunk size out of range: '<line>'" (beyond 32 bits)
  //   std::runtime_error "Error: conversion <value>" / "Error: overflow <value>"
  //     for a Content-Length that is not a signed 32-bit decimal integer
  //   std::runtime_error "4invalid UTF-8 sequence" (field name, or the value of
  //     Transfer-Encoding)
  //   std::runtime_error "not enough data in stream" (body or chunk cut short)
  //   and whatever a receive of `data` throws.
  explicit HttpResponse(Stream& data);

  // A response built from text: `all` and `messageBody` are `text`, nothing
  // is parsed.
  explicit HttpResponse(std::string text);

  // The response as one text: status line, header lines, empty line, body
  // (without transfer coding). Built once; later calls return the same text.
  std::string toString() const;

  // True when the body ran to the end of the stream (no framing, or no status
  // line): the connection can carry no further exchange.
  bool endsWithStream() const { return endsWithStream_; }

  std::string statusLine;
  std::string httpVersion;
  std::string code;
  std::string message;
  std::map<std::string, std::string> header;
  std::string messageBody;

 private:
  void readChunked(Stream& data);

  mutable std::optional<std::string> all_;
  bool endsWithStream_ = false;
};

#endif  // ORVANE_HTTP_HTTP_RESPONSE_H_
