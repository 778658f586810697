// The response reader.
//
// How the pieces move: the constructor hands the stream to a Reader, which
// pulls the head line by line through Stream::readLine, each line bounded by
// what is left of the line and head bounds, so a line that never ends costs at
// most those bytes. Field lines are checked and stored one by one; the three
// fields that decide the framing and the connection are gathered across every
// occurrence. An interim head is dropped and the next one read by the same
// Reader, so its bounds run on. From the final head the Reader picks the
// framing and moves the body into messageBody, checking every size against the
// body bound before the bytes are asked for. The stream does the buffering and
// the line ends; the Reader only counts and decides.
#include "http/http_response.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "base/text.h"
#include "base/utf8.h"
#include "http/http_error.h"

namespace orvane {

namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimBlanks(std::string_view v) {
  while (!v.empty() && isBlank(v.front())) v.remove_prefix(1);
  while (!v.empty() && isBlank(v.back())) v.remove_suffix(1);
  return v;
}

// Calls f with each element of a comma-separated list, blanks trimmed; empty
// elements ("a, , b") are skipped as the list rules allow.
template <class F>
void forEachElement(std::string_view v, F f) {
  while (!v.empty()) {
    std::size_t comma = std::min(v.find(','), v.size());
    std::string_view e = trimBlanks(v.substr(0, comma));
    if (!e.empty()) f(e);
    v.remove_prefix(std::min(comma + 1, v.size()));
  }
}

std::string over(std::size_t bound, const char* what) { return std::to_string(bound) + " " + what; }

// An optionally signed decimal integer in the signed 32-bit range, nothing else.
long long parseLength(std::string_view v) {
  std::size_t i = (!v.empty() && (v[0] == '+' || v[0] == '-')) ? 1 : 0;
  if (i == v.size()) throw HttpError("Error: conversion " + serverText(v));
  long long n = 0;
  bool overflow = false;
  for (std::size_t k = i; k < v.size(); ++k) {
    if (!isDigit(v[k])) throw HttpError("Error: conversion " + serverText(v));
    if (!overflow) n = n * 10 + (v[k] - '0');
    overflow = overflow || n > (1LL << 31);
  }
  if (v[0] == '-') n = -n;
  if (overflow || n > std::numeric_limits<std::int32_t>::max() ||
      n < std::numeric_limits<std::int32_t>::min())
    throw HttpError("Error: overflow " + serverText(v));
  return n;
}

// The hexadecimal number at the start of a chunk-size line, after white space;
// whatever follows the digits (an extension) is ignored.
std::uint32_t parseChunkSize(std::string_view line) {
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
    if (n > 0xFFFFFFFFu) throw HttpError("chunk size out of range: " + quoteServerText(line));
  }
  if (digits == 0) throw HttpError("malformed chunk size line: " + quoteServerText(line));
  return static_cast<std::uint32_t>(n);
}

// "HTTP/<major>.<minor>" with 1.1 or later: the connection persists by default.
bool persistsByDefault(const std::string& version) {
  if (version.compare(0, 5, "HTTP/") != 0) return false;
  std::size_t i = 5;
  long major = 0, minor = 0;
  std::size_t start = i;
  for (; i < version.size() && isDigit(version[i]) && major < 1000; ++i)
    major = major * 10 + (version[i] - '0');
  if (i == start || i == version.size() || version[i] != '.') return false;
  start = ++i;
  for (; i < version.size() && isDigit(version[i]) && minor < 1000; ++i)
    minor = minor * 10 + (version[i] - '0');
  if (i == start || i != version.size()) return false;
  return major > 1 || (major == 1 && minor >= 1);
}

}  // namespace

class HttpResponse::Reader {
 public:
  Reader(Stream& s, const ResponseLimits& limits, HttpResponse& r)
      : s_(s), limits_(limits), r_(r) {}

  void run() {
    std::string_view line;
    // The first line decides between a status line and a bare body, so it
    // is read without the head's error for a long line: a bare body may well
    // have a first line longer than any head line.
    Stream::Line got = s_.readLine(line, spill_, std::min(limits_.maxLine, limits_.maxHead));
    // Not one byte: the server closed without answering, which is no response
    // at all rather than one that cannot be read.
    if (got == Stream::Line::kStreamEnd && line.empty())
      throw ConnectionLost("Empty reply from server");
    // A line bound below 4 bytes cuts "HTTP" short: a cut prefix of it still
    // begins a status line.
    const bool cutStatus =
        got == Stream::Line::kTooLong && std::string_view("HTTP").substr(0, line.size()) == line;
    if (line.substr(0, 4) != "HTTP" && !cutStatus) return readBareBody(line, got);
    if (got == Stream::Line::kTooLong) throwLongLine(std::min(limits_.maxLine, limits_.maxHead));
    head_.bytes = line.size();
    for (;;) {
      readStatusLine(line);
      readFields(true);
      if (!interim()) break;
      // The final response follows on the same stream; what the interim
      // head said is forgotten, its size is not.
      r_.header.clear();
      len_.reset();
      chunked_ = close_ = keepAlive_ = false;
      headLine(line);
      if (line.substr(0, 4) != "HTTP")
        throw HttpError("malformed status line: " + quoteServerText(line));
    }
    readBody();
    r_.persistent_ = !r_.endsWithStream_ && !close_ && r_.code != "101" && !(chunked_ && len_) &&
                     (persistsByDefault(r_.httpVersion) || keepAlive_);
  }

 private:
  // What the heads and the trailer section have used of the head's bounds.
  struct Budget {
    std::size_t bytes = 0;
    std::size_t fields = 0;
  };

  [[noreturn]] void throwLongLine(std::size_t max) {
    if (max == limits_.maxLine)
      throw HttpError("response line over " + over(limits_.maxLine, "bytes"));
    throw HttpError("response head over " + over(limits_.maxHead, "bytes"));
  }
  [[noreturn]] void throwLongBody() {
    throw HttpError("response body over " + over(limits_.maxBody, "bytes"));
  }

  // The next line of a head; `line` views it until the next read.
  Stream::Line headLine(std::string_view& line) {
    const std::size_t max = std::min(limits_.maxLine, limits_.maxHead - head_.bytes);
    Stream::Line got = s_.readLine(line, spill_, max);
    if (got == Stream::Line::kTooLong) throwLongLine(max);
    head_.bytes += line.size();
    return got;
  }

  void readBareBody(std::string_view first, Stream::Line got) {
    Body& body = r_.messageBody;
    body = first;
    // The line end the first line lost comes back as a single LF.
    if (got != Stream::Line::kTooLong) body += '\n';
    if (body.size() > limits_.maxBody) throwLongBody();
    readToEnd();
  }

  // Version, white space, code, and after white space an optional reason phrase.
  void readStatusLine(std::string_view line) {
    std::size_t versionEnd = 0;
    while (versionEnd < line.size() && !isSpace(line[versionEnd])) ++versionEnd;
    std::size_t codeStart = versionEnd;
    while (codeStart < line.size() && isSpace(line[codeStart])) ++codeStart;
    if (versionEnd == line.size() || codeStart == line.size())
      throw HttpError("malformed status line: " + quoteServerText(line));
    std::size_t codeEnd = codeStart;
    while (codeEnd < line.size() && !isSpace(line[codeEnd])) ++codeEnd;
    std::size_t messageStart = codeEnd;
    while (messageStart < line.size() && isSpace(line[messageStart])) ++messageStart;
    r_.httpVersion = line.substr(0, versionEnd);
    r_.code = line.substr(codeStart, codeEnd - codeStart);
    r_.message = line.substr(messageStart);
    r_.statusLine = line;
  }

  // Field lines up to the empty line (or the end of the stream), stored or,
  // for trailers, only counted.
  void readFields(bool store) {
    std::string_view line;
    for (;;) {
      Stream::Line got = headLine(line);
      if (line.empty()) return;
      if (++head_.fields > limits_.maxFields)
        throw HttpError("response head over " + over(limits_.maxFields, "fields"));
      if (store) field(line);
      if (got == Stream::Line::kStreamEnd) return;
    }
  }

  void field(std::string_view line) {
    const std::size_t colon = line.find(':');
    // White space between the name and the colon is dropped and the field
    // kept: a server must not send it, but a client that refused it would
    // refuse a response that every browser reads.
    if (colon == std::string_view::npos)
      throw HttpError("malformed header line: " + quoteServerText(line));
    std::size_t nameEnd = colon;
    while (nameEnd > 0 && isSpace(line[nameEnd - 1])) --nameEnd;
    // An empty name (": x") or one with white space inside ("X Y: z", a folded
    // line " a: b") names no field anyone can ask for, least of all one that
    // frames the body: the line is passed over, as the bytes before the colon
    // are a name to a reader that takes them whole, and the response read on.
    if (nameEnd == 0 ||
        std::any_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(nameEnd), isSpace))
      return;
    std::string_view name(line.data(), nameEnd);
    std::string_view value = trimBlanks(line.substr(colon + 1));
    if (!isValidUtf8(name)) throw HttpError("4invalid UTF-8 sequence");
    if (sameNoCase(name, "content-length")) {
      contentLength(value);
    } else if (sameNoCase(name, "transfer-encoding")) {
      // Checked here, as for a name: lowerCase would throw a plain runtime_error.
      if (!isValidUtf8(value)) throw HttpError("4invalid UTF-8 sequence");
      chunked_ = chunked_ || lowerCase(value) == "chunked";
    } else if (sameNoCase(name, "connection")) {
      forEachElement(value, [&](std::string_view token) {
        close_ = close_ || sameNoCase(token, "close");
        keepAlive_ = keepAlive_ || sameNoCase(token, "keep-alive");
      });
    }
    r_.header.set(name, value);
  }

  // One length, however often it is given: "5", "5, 5" and two fields of 5
  // agree; anything else is a framing that contradicts itself.
  void contentLength(std::string_view value) {
    bool any = false;
    forEachElement(value, [&](std::string_view e) {
      any = true;
      long long n = parseLength(e);
      if (n < 0) throw HttpError("negative Content-Length: " + quoteServerText(e));
      if (len_ && *len_ != n)
        throw HttpError("conflicting Content-Length: " + quoteServerText(lenText_) + " and " +
                        quoteServerText(e));
      if (!len_) {
        len_ = n;
        lenText_ = std::string(e);
      }
    });
    if (!any) parseLength(value);  // empty: the conversion error
  }

  bool interim() const {
    const std::string& c = r_.code;
    return c.size() == 3 && c[0] == '1' && isDigit(c[1]) && isDigit(c[2]) && c != "101";
  }

  void readBody() {
    const std::string& c = r_.code;
    if ((c.size() == 3 && c[0] == '1') || c == "204" || c == "304") return;  // never a body
    if (chunked_) return readChunked();
    if (len_) {
      const auto n = static_cast<std::size_t>(*len_);
      if (n > limits_.maxBody) throwLongBody();
      s_.readExactly(r_.messageBody, n);
      return;
    }
    readToEnd();
  }

  void readChunked() {
    std::string_view line;
    auto chunkLine = [&] {
      const Stream::Line got = s_.readLine(line, spill_, limits_.maxLine);
      if (got == Stream::Line::kTooLong) throwLongLine(limits_.maxLine);
      // The connection ended where the framing wants more: the body was cut
      // off, as a Content-Length body can be, not written wrong.
      if (got == Stream::Line::kStreamEnd && line.empty())
        throw std::runtime_error("not enough data in stream");
    };
    std::size_t total = 0;
    for (;;) {
      chunkLine();
      const std::uint32_t n = parseChunkSize(line);
      if (n == 0) break;
      if (n > limits_.maxBody - total) throwLongBody();
      s_.readExactly(r_.messageBody, n);
      total += n;
      chunkLine();  // the line end after the chunk data
    }
    // Trailer fields are not fields of this response, but they are read, so
    // that a held connection's next response starts after them; they count
    // towards the head's bounds, as the interim heads do.
    readFields(false);
    r_.messageBody.shrinkToFit();
  }

  void readToEnd() {
    Body& body = r_.messageBody;
    const std::size_t room = limits_.maxBody - body.size();
    // One byte beyond the bound tells a body that is too long from one that fits.
    const std::size_t want = room == std::numeric_limits<std::size_t>::max() ? room : room + 1;
    if (s_.readUpTo(body, want) > room) throwLongBody();
    body.shrinkToFit();
    r_.endsWithStream_ = true;
  }

  Stream& s_;
  const ResponseLimits& limits_;
  HttpResponse& r_;
  Budget head_;                   // every head line of the response: interim, final, trailers
  std::optional<long long> len_;  // the Content-Length, once given
  std::string lenText_;           // as the server wrote it, for the conflict's text
  bool chunked_ = false;
  bool close_ = false;      // a Connection field holds "close"
  bool keepAlive_ = false;  // ... or "keep-alive"
  std::string spill_;       // a line that did not come whole into the stream's buffer
};

HttpResponse::HttpResponse(std::string text) : messageBody(text), all_(std::move(text)) {}

HttpResponse::HttpResponse(Stream& data, const ResponseLimits& limits) {
  Reader(data, limits, *this).run();
}

std::string HttpResponse::toString() const {
  if (!all_) {
    std::string s = statusLine + "\r\n";
    for (const auto& [k, v] : header) s.append(k).append(": ").append(v).append("\r\n");
    s += "\r\n";
    s.append(messageBody.data(), messageBody.size());
    all_ = std::move(s);
  }
  return *all_;
}

}  // namespace orvane
