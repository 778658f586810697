#include "http/http_response.h"

#include <cstdint>
#include <limits>

#include "http/http_error.h"
#include "http/uri.h"

namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// An optionally signed decimal integer in the signed 32-bit range, nothing else.
long long parseLength(const std::string& v) {
  std::size_t i = (!v.empty() && (v[0] == '+' || v[0] == '-')) ? 1 : 0;
  if (i == v.size()) throw std::runtime_error("Error: conversion " + v);
  long long n = 0;
  bool overflow = false;
  for (std::size_t k = i; k < v.size(); ++k) {
    if (v[k] < '0' || v[k] > '9') throw std::runtime_error("Error: conversion " + v);
    if (!overflow) n = n * 10 + (v[k] - '0');
    overflow = overflow || n > (1LL << 31);
  }
  if (v[0] == '-') n = -n;
  if (overflow || n > std::numeric_limits<std::int32_t>::max() ||
      n < std::numeric_limits<std::int32_t>::min())
    throw std::runtime_error("Error: overflow " + v);
  return n;
}

// The hexadecimal number at the start of a chunk-size line, after white space;
// whatever follows the digits (an extension) is ignored.
std::uint32_t parseChunkSize(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && isSpace(line[i])) ++i;
  std::uint64_t n = 0;
  std::size_t digits = 0;
  for (; i < line.size(); ++i, ++digits) {
    char c = line[i];
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) break;
    n = n * 16 + static_cast<unsigned>(d);
    if (n > 0xFFFFFFFFu) throw HttpError("chunk size out of range: " + quoted(line));
  }
  if (digits == 0) throw HttpError("malformed chunk size line: " + quoted(line));
  return static_cast<std::uint32_t>(n);
}

}  // namespace

HttpResponse::HttpResponse(std::string text) : messageBody(text), all_(std::move(text)) {}

HttpResponse::HttpResponse(Stream& data) {
  std::string line = data.readLine();
  std::size_t index = 0;
  while (index < line.size() && !isSpace(line[index])) ++index;
  if (line.compare(0, 4, "HTTP") != 0) {
    // No status line: the bare body of an HTTP/0.9 server, up to the close.
    messageBody = std::move(line);
    messageBody += '\n';
    data.readRest(messageBody);
    endsWithStream_ = true;
    return;
  }

  // Version, white space, code, white space, and a reason phrase of at least one byte.
  auto skip = [&](std::size_t i, bool space) {
    while (i < line.size() && isSpace(line[i]) == space) ++i;
    if (i == line.size()) throw HttpError("malformed status line: " + quoted(line));
    return i;
  };
  std::size_t codeStart = skip(index, true);
  std::size_t codeEnd = skip(codeStart, false);
  std::size_t messageStart = skip(codeEnd, true);
  httpVersion = line.substr(0, index);
  code = line.substr(codeStart, codeEnd - codeStart);
  message = line.substr(messageStart);
  statusLine = std::move(line);

  std::optional<long long> len;
  bool chunked = false;
  for (line = data.readLine(); !line.empty(); line = data.readLine()) {
    std::size_t colon = line.find(": ");
    if (colon == std::string::npos) throw HttpError("malformed header line: " + quoted(line));
    std::string k = line.substr(0, colon);
    std::string v = line.substr(colon + 2);
    std::string lk = lowerCase(k);
    if (lk == "content-length") {
      len = parseLength(v);
      if (*len < 0) throw HttpError("negative Content-Length: " + quoted(v));
    } else if (lk == "transfer-encoding" && lowerCase(v) == "chunked") {
      chunked = true;
    }
    header[std::move(k)] = std::move(v);
  }

  if (chunked) {
    readChunked(data);
  } else if (!len) {
    data.readRest(messageBody);
    endsWithStream_ = true;
  } else {
    data.readExactly(messageBody, static_cast<std::size_t>(*len));
  }
}

void HttpResponse::readChunked(Stream& data) {
  for (std::uint32_t len = parseChunkSize(data.readLine()); len != 0;
       len = parseChunkSize(data.readLine())) {
    data.readExactly(messageBody, len);
    data.readLine();  // the line end after the chunk data
  }
  // The empty line after the last chunk, or the first trailer line: trailers
  // are not fields of this response.
  data.readLine();
}

std::string HttpResponse::toString() const {
  if (!all_) {
    std::string s = statusLine + "\r\n";
    for (const auto& [k, v] : header) s += k + ": " + v + "\r\n";
    s += "\r\n";
    s += messageBody;
    all_ = std::move(s);
  }
  return *all_;
}
