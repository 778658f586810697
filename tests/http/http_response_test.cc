// The response reader: one table of framing cases, each fed from the
// in-memory stream whole and one byte at a time.
#include "http/http_response.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "http/http_error.h"
#include "support/memory_stream.h"

namespace {

// "<statusLine>|<httpVersion>|<code>|<message>|<name>=<value>;...|<body>",
// or "HttpError: <text>" / "error: <text>" when reading fails.
std::string summary(MemoryStream& s) {
  try {
    HttpResponse r(s);
    std::string fields;
    for (const auto& [k, v] : r.header) fields += k + "=" + v + ";";
    return r.statusLine + "|" + r.httpVersion + "|" + r.code + "|" + r.message + "|" + fields +
           "|" + r.messageBody;
  } catch (const HttpError& e) {
    return std::string("HttpError: ") + e.what();
  } catch (const std::runtime_error& e) {
    return std::string("error: ") + e.what();
  }
}

const std::string kOk = "HTTP/1.1 200 OK|HTTP/1.1|200|OK|";
const std::string k26(26, 'x');
const std::string kZeroFf("\0\xff", 2);

struct Framing {
  const char* name;
  std::string input;
  std::string expected;  // summary()
  std::string rest;      // what the stream still holds for the next exchange
  bool failing = false;  // past the input, receives fail instead of ending
};

const Framing kFramings[] = {
    // Content-Length
    {"length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloNEXT",
     kOk + "Content-Length=5;|hello", "NEXT"},
    {"bare lf", "HTTP/1.1 200 OK\nContent-Length: 5\n\nhelloNEXT", kOk + "Content-Length=5;|hello",
     "NEXT"},
    {"bare cr", "HTTP/1.1 200 OK\rContent-Length: 5\r\rhelloNEXT", kOk + "Content-Length=5;|hello",
     "NEXT"},
    {"length 0 reads nothing more", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\nNEXT",
     kOk + "Content-Length=0;|", "NEXT"},
    {"length with plus sign", "HTTP/1.1 200 OK\r\nContent-Length: +2\r\n\r\nabc",
     kOk + "Content-Length=+2;|ab", "c"},
    {"name in any case", "HTTP/1.1 200 OK\r\nCONTENT-LENGTH: 2\r\n\r\nabc",
     kOk + "CONTENT-LENGTH=2;|ab", "c"},
    {"later length wins", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\ncontent-length: 2\r\n\r\nabc",
     kOk + "Content-Length=1;content-length=2;|ab", "c"},
    {"bytes 0 and 255, length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n" + kZeroFf,
     kOk + "Content-Length=2;|" + kZeroFf, ""},
    {"2,000,000,000 announced, 10 sent",
     "HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\n0123456789",
     "error: not enough data in stream", ""},
    {"length cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc",
     "error: not enough data in stream", ""},
    {"header block cut short, length", "HTTP/1.1 200 OK\r\nContent-Length: 5",
     "error: not enough data in stream", ""},

    // chunked
    {"chunked over length",
     "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\n"
     "5\r\nhello\r\n0\r\n\r\nNEXT",
     kOk + "Content-Length=3;Transfer-Encoding=chunked;|hello", "NEXT"},
    {"chunk sizes with extensions and spaces",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: CHUNKED\r\n\r\n1a;name=value\r\n" + k26 +
         "\r\n \t1A\r\n" + k26 + "\r\n0\r\n\r\n",
     kOk + "Transfer-Encoding=CHUNKED;|" + k26 + k26, ""},
    {"trailers stay unread",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\nT: 1\r\nU: 2\r\n\r\nN",
     kOk + "Transfer-Encoding=chunked;|ab", "U: 2\r\n\r\nN"},
    {"end after the last chunk",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0",
     kOk + "Transfer-Encoding=chunked;|ab", ""},
    {"bytes 0 and 255, chunked",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n" + kZeroFf + "\r\n0\r\n\r\n",
     kOk + "Transfer-Encoding=chunked;|" + kZeroFf, ""},
    {"gzip, chunked is not chunked",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\nContent-Length: 3\r\n\r\n3\r\nab",
     kOk + "Content-Length=3;Transfer-Encoding=gzip, chunked;|3\r\n", "ab"},
    {"chunk cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab",
     "error: not enough data in stream", ""},
    {"chunk size without digit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nzz",
     "HttpError: malformed chunk size line: 'zz'", "zz"},
    {"chunk size with sign", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n+1\r\nab",
     "HttpError: malformed chunk size line: '+1'", "ab"},
    {"chunk size beyond 32 bits",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100000000\r\nab",
     "HttpError: chunk size out of range: '100000000'", "ab"},
    {"largest chunk size, cut short",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0000ffffffff\r\nab",
     "error: not enough data in stream", ""},
    {"header block cut short, chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked",
     "HttpError: malformed chunk size line: ''", ""},

    // to the end of the stream
    {"no framing", "HTTP/1.0 404 Not Found\r\nX: y\r\n\r\nline\nline\n",
     "HTTP/1.0 404 Not Found|HTTP/1.0|404|Not Found|X=y;|line\nline\n", ""},
    {"bytes 0 and 255, no framing", "HTTP/1.1 200 OK\r\n\r\n" + kZeroFf, kOk + "|" + kZeroFf, ""},
    {"stream ends in the status line", "HTTP/1.1 200 OK", kOk + "|", ""},
    {"stream ends in the header block", "HTTP/1.1 200 OK\r\nX: y", kOk + "X=y;|", ""},
    {"reason phrase keeps its white space", "HTTP/1.1 200 \t Very  OK \r\n\r\n",
     "HTTP/1.1 200 \t Very  OK |HTTP/1.1|200|Very  OK ||", ""},

    // no status line
    {"lower-case first line", "http/1.1 200 OK\r\nX: y\r\n\r\nbody",
     "|||||http/1.1 200 OK\nX: y\r\n\r\nbody", ""},
    {"nothing at all", "", "|||||\n", ""},
    {"empty first line", "\r\nHTTP/1.1 200 OK\r\n\r\n", "|||||\nHTTP/1.1 200 OK\r\n\r\n", ""},
    {"bytes 0 and 255, no status line", kZeroFf + "\r" + kZeroFf,
     "|||||" + kZeroFf + "\n" + kZeroFf, ""},

    // fields
    {"same name twice", "HTTP/1.1 200 OK\r\nX: 1\r\nX: 2\r\nx: 3\r\n\r\n", kOk + "X=2;x=3;|", ""},
    {"value keeps what follows ': '", "HTTP/1.1 200 OK\r\nX:  a \r\nY: \r\n\r\n",
     kOk + "X= a ;Y=;|", ""},
    {"valid UTF-8 name", "HTTP/1.1 200 OK\r\n\xc3\x84: \xff\r\n\r\n", kOk + "\xc3\x84=\xff;|", ""},

    // failures of the header block
    {"status line ends after the version", "HTTP/1.1\r\nX: y\r\n\r\n",
     "HttpError: malformed status line: 'HTTP/1.1'", "X: y\r\n\r\n"},
    {"status line ends after the code", "HTTP/1.1 200\r\n\r\n",
     "HttpError: malformed status line: 'HTTP/1.1 200'", "\r\n"},
    {"status line ends in white space", "HTTP/1.1 200 \r\n\r\n",
     "HttpError: malformed status line: 'HTTP/1.1 200 '", "\r\n"},
    {"status line ends in white space after the version", "HTTP/1.1  \r\n\r\n",
     "HttpError: malformed status line: 'HTTP/1.1  '", "\r\n"},
    {"header line without ': '", "HTTP/1.1 200 OK\r\nX:y\r\nZ: 1\r\n\r\n",
     "HttpError: malformed header line: 'X:y'", "Z: 1\r\n\r\n"},
    {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 5 \r\n\r\nhello",
     "error: Error: conversion 5 ", "\r\nhello"},
    {"length sign alone", "HTTP/1.1 200 OK\r\nContent-Length: -\r\n\r\n",
     "error: Error: conversion -", "\r\n"},
    {"length above 32 bits", "HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n",
     "error: Error: overflow 2147483648", "\r\n"},
    {"length below 32 bits", "HTTP/1.1 200 OK\r\nContent-Length: -2147483649\r\n\r\n",
     "error: Error: overflow -2147483649", "\r\n"},
    {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nabc",
     "HttpError: negative Content-Length: '-1'", "\r\nabc"},
    {"name not UTF-8", "HTTP/1.1 200 OK\r\n\xff: 1\r\n\r\n", "error: 4invalid UTF-8 sequence",
     "\r\n"},
    {"transfer-encoding value not UTF-8", "HTTP/1.1 200 OK\r\nTransfer-Encoding: \xc3\r\n\r\n",
     "error: 4invalid UTF-8 sequence", "\r\n"},

    // a receive that fails is an error in every framing
    {"failure in the header block", "HTTP/1.1 200 OK\r\nX: y", "error: receive failed", "", true},
    {"failure in a length body", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nab",
     "error: receive failed", "", true},
    {"failure in a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nab",
     "error: receive failed", "", true},
    {"failure in a body to the end", "HTTP/1.1 200 OK\r\n\r\nab", "error: receive failed", "",
     true},
    {"failure without status line", "ab\ncd", "error: receive failed", "", true},
};

TEST(HttpResponseTest, FramingTable) {
  for (const auto& c : kFramings) {
    for (std::size_t piece : {static_cast<std::size_t>(-1), std::size_t{1}}) {
      SCOPED_TRACE(std::string(c.name) + (piece == 1 ? ", one byte at a time" : ", whole"));
      MemoryStream s(c.input, piece);
      if (c.failing) s.failAtEnd("receive failed");
      EXPECT_EQ(summary(s), c.expected);
      std::string rest = s.rest();
      if (!c.failing) {  // what the next read sees: a pending LF of a CRLF is dropped first
        rest.clear();
        s.readRest(rest);
      }
      EXPECT_EQ(rest, c.rest);
      EXPECT_FALSE(s.closed());
    }
  }
}

TEST(HttpResponseTest, MemoryFollowsTheBytesThatCameNotTheAnnouncedSize) {
  MemoryStream s("HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\n0123456789");
  EXPECT_THROW(HttpResponse r(s), std::runtime_error);
  EXPECT_LE(s.largestReceive(), 64u * 1024);

  MemoryStream chunk("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffff\r\nab");
  EXPECT_THROW(HttpResponse r(chunk), std::runtime_error);
  EXPECT_LE(chunk.largestReceive(), 64u * 1024);
}

TEST(HttpResponseTest, ToStringIsBuiltOnce) {
  MemoryStream s("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
  HttpResponse r(s);
  const std::string text = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello";
  EXPECT_EQ(r.toString(), text);
  r.messageBody = "changed";
  EXPECT_EQ(r.toString(), text);
}

TEST(HttpResponseTest, ToStringOfOtherForms) {
  MemoryStream chunked(
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nX: 1\r\nX: 2\r\n\r\n2\r\nab\r\n0\r\n\r\n");
  EXPECT_EQ(HttpResponse(chunked).toString(),
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nX: 2\r\n\r\nab");
  MemoryStream bare("hello");
  EXPECT_EQ(HttpResponse(bare).toString(), "\r\n\r\nhello\n");

  HttpResponse text(std::string("HTTP/1.1 200 OK\r\n\r\nx"));
  EXPECT_EQ(text.toString(), "HTTP/1.1 200 OK\r\n\r\nx");
  EXPECT_EQ(text.messageBody, "HTTP/1.1 200 OK\r\n\r\nx");
  EXPECT_EQ(text.statusLine, "");
  EXPECT_TRUE(text.header.empty());
}

}  // namespace
