// The response reader: one table of framing cases, each fed from the
// in-memory stream whole and one byte at a time.
#include "http/http_response.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "http/http_error.h"
#include "support/memory_stream.h"

namespace orvane {

namespace {

// "<statusLine>|<httpVersion>|<code>|<message>|<name>=<value>;...|<body>",
// or "HttpError: <text>" / "error: <text>" when reading fails.
std::string summary(MemoryStream& s, const ResponseLimits& limits = ResponseLimits()) {
  try {
    HttpResponse r(s, limits);
    std::string fields;
    for (const auto& [k, v] : r.header) fields.append(k).append("=").append(v).append(";");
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
const std::string kMiB(1 << 20, 'a');

// Bounds small enough to write out: a line of 32 bytes, a head of 64 and 3
// fields, a body of 10.
ResponseLimits small() {
  ResponseLimits l;
  l.maxLine = 32;
  l.maxHead = 64;
  l.maxFields = 3;
  l.maxBody = 10;
  return l;
}

ResponseLimits tiny() {
  ResponseLimits l;
  l.maxLine = 2;
  return l;
}

// n field lines "F<i>: 1\r\n".
std::string fields(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "F" + std::to_string(i) + ": 1\r\n";
  return s;
}

// Their part of summary(): "F<i>=1;" in the order they came.
std::string fieldSummary(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "F" + std::to_string(i) + "=1;";
  return s;
}

// A value that makes "Content-Security-Policy: <value>" exactly 100 KiB.
const std::string kCsp(102400 - 25, 'c');
const std::string kHundredKB(100000, 'v');

struct Framing {
  const char* name;
  std::string input;
  std::string expected;  // summary()
  std::string rest;      // what the stream still holds for the next exchange
  bool failing = false;  // past the input, receives fail instead of ending
  ResponseLimits limits = ResponseLimits();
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
    {"same length twice", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\ncontent-length: 2\r\n\r\nabc",
     kOk + "Content-Length=2;content-length=2;|ab", "c"},
    {"list of equal lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2, ,2\r\n\r\nabc",
     kOk + "Content-Length=2, ,2;|ab", "c"},
    {"two different lengths",
     "HTTP/1.1 200 OK\r\nContent-Length: 1\r\ncontent-length: 2\r\n\r\nabc",
     "HttpError: conflicting Content-Length: '1' and '2'", "\r\nabc"},
    {"list of different lengths", "HTTP/1.1 200 OK\r\nContent-Length: 2, 3\r\n\r\nabc",
     "HttpError: conflicting Content-Length: '2' and '3'", "\r\nabc"},
    {"blanks around the length", "HTTP/1.1 200 OK\r\nContent-Length: \t5 \r\n\r\nhello",
     kOk + "Content-Length=5;|hello", ""},
    {"bytes 0 and 255, length", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n" + kZeroFf,
     kOk + "Content-Length=2;|" + kZeroFf, ""},
    {"2,000,000,000 announced: no body byte is read",
     "HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\n0123456789",
     "HttpError: response body over 67108864 bytes", "0123456789"},
    {"length at the body bound", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789",
     kOk + "Content-Length=10;|0123456789", "", false, small()},
    {"length over the body bound", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n0123456789a",
     "HttpError: response body over 10 bytes", "0123456789a", false, small()},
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
    {"trailers are read and dropped",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\nT: 1\r\nU: 2\r\n\r\nN",
     kOk + "Transfer-Encoding=chunked;|ab", "N"},
    {"end after the last chunk",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0",
     kOk + "Transfer-Encoding=chunked;|ab", ""},
    {"bytes 0 and 255, chunked",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n" + kZeroFf + "\r\n0\r\n\r\n",
     kOk + "Transfer-Encoding=chunked;|" + kZeroFf, ""},
    {"gzip, chunked is not chunked",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\nContent-Length: 3\r\n\r\n3\r\nab",
     kOk + "Transfer-Encoding=gzip, chunked;Content-Length=3;|3\r\n", "ab"},
    {"chunks at the body bound",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n5\r\nworld\r\n0\r\n\r\n",
     kOk + "Transfer-Encoding=chunked;|helloworld", "", false, small()},
    {"chunks over the body bound: the size line is the last thing read",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\nworld!\r\n0\r\n\r\n",
     "HttpError: response body over 10 bytes", "world!\r\n0\r\n\r\n", false, small()},
    {"chunk size line over the line bound",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;" + std::string(40, 'e') + "\r\n",
     "HttpError: response line over 32 bytes", std::string(10, 'e') + "\r\n", false, small()},
    {"trailers count towards the head's fields",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: "
     "4\r\n\r\n",
     "HttpError: response head over 3 fields", "D: 4\r\n\r\n", false, small()},
    {"trailers count towards the head's bytes",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nT: " + std::string(22, 't') +
         "\r\n\r\n",
     "HttpError: response head over 64 bytes", "tt\r\n\r\n", false, small()},
    {"chunk cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab",
     "error: not enough data in stream", ""},
    {"chunk size without digit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nzz",
     "HttpError: malformed chunk size line: 'zz'", "zz"},
    {"chunk size with sign", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n+1\r\nab",
     "HttpError: malformed chunk size line: '+1'", "ab"},
    {"chunk size beyond 32 bits",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100000000\r\nab",
     "HttpError: chunk size out of range: '100000000'", "ab"},
    {"largest chunk size: over the body bound before any byte",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0000ffffffff\r\nab",
     "HttpError: response body over 67108864 bytes", "ab"},
    {"header block cut short, chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked",
     "error: not enough data in stream", ""},
    {"chunked body cut short between chunks",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n",
     "error: not enough data in stream", ""},
    {"chunked body cut short after a chunk's data",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab",
     "error: not enough data in stream", ""},

    // to the end of the stream
    {"no framing", "HTTP/1.0 404 Not Found\r\nX: y\r\n\r\nline\nline\n",
     "HTTP/1.0 404 Not Found|HTTP/1.0|404|Not Found|X=y;|line\nline\n", ""},
    {"bytes 0 and 255, no framing", "HTTP/1.1 200 OK\r\n\r\n" + kZeroFf, kOk + "|" + kZeroFf, ""},
    {"no framing, at the body bound", "HTTP/1.1 200 OK\r\n\r\n0123456789", kOk + "|0123456789", "",
     false, small()},
    {"no framing, over the body bound: one byte beyond it is read",
     "HTTP/1.1 200 OK\r\n\r\n0123456789ab", "HttpError: response body over 10 bytes", "b", false,
     small()},
    {"stream ends in the status line", "HTTP/1.1 200 OK", kOk + "|", ""},
    {"stream ends in the header block", "HTTP/1.1 200 OK\r\nX: y", kOk + "X=y;|", ""},
    {"reason phrase keeps its white space", "HTTP/1.1 200 \t Very  OK \r\n\r\n",
     "HTTP/1.1 200 \t Very  OK |HTTP/1.1|200|Very  OK ||", ""},
    {"204 and 304 have no body", "HTTP/1.1 204 No Content\r\n\r\nNEXT",
     "HTTP/1.1 204 No Content|HTTP/1.1|204|No Content||", "NEXT"},
    {"304 with a length has no body", "HTTP/1.1 304 Not Modified\r\nContent-Length: 4\r\n\r\nNEXT",
     "HTTP/1.1 304 Not Modified|HTTP/1.1|304|Not Modified|Content-Length=4;|", "NEXT"},

    // interim responses
    {"100 Continue, then the response",
     "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nabNEXT",
     kOk + "Content-Length=2;|ab", "NEXT"},
    {"interim heads with fields are forgotten",
     "HTTP/1.1 103 Early Hints\r\nLink: </a>\r\nConnection: close\r\n\r\nHTTP/1.1 102 "
     "Processing\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx",
     kOk + "Content-Length=1;|x", ""},
    {"101 is the final response", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\nrest",
     "HTTP/1.1 101 Switching Protocols|HTTP/1.1|101|Switching Protocols|Upgrade=x;|", "rest"},
    {"interim heads count towards the head bound",
     "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 100 Continue\r\n\r\n"
     "HTTP/1.1 100 Continue\r\n\r\n",
     "HttpError: response head over 64 bytes", "TTP/1.1 100 Continue\r\n\r\n", false, small()},
    {"no status line after an interim head", "HTTP/1.1 100 Continue\r\n\r\nhello\r\n",
     "HttpError: malformed status line: 'hello'", ""},

    // no status line
    {"lower-case first line", "http/1.1 200 OK\r\nX: y\r\n\r\nbody",
     "|||||http/1.1 200 OK\nX: y\r\n\r\nbody", ""},
    {"nothing at all: no response, not an unreadable one", "", "error: Empty reply from server",
     ""},
    {"empty first line", "\r\nHTTP/1.1 200 OK\r\n\r\n", "|||||\nHTTP/1.1 200 OK\r\n\r\n", ""},
    {"bytes 0 and 255, no status line", kZeroFf + "\r" + kZeroFf,
     "|||||" + kZeroFf + "\n" + kZeroFf, ""},
    {"first line longer than the line bound", std::string(103000, 'b') + "\nend",
     "|||||" + std::string(103000, 'b') + "\nend", ""},
    {"no status line, over the body bound", "0123456789\nab",
     "HttpError: response body over 10 bytes", "ab", false, small()},

    // fields
    {"same name twice", "HTTP/1.1 200 OK\r\nX: 1\r\nX: 2\r\nx: 3\r\n\r\n", kOk + "X=2;x=3;|", ""},
    {"blanks around the value are trimmed", "HTTP/1.1 200 OK\r\nX:  a \r\nY: \r\nZ:\tb c\t\r\n\r\n",
     kOk + "X=a;Y=;Z=b c;|", ""},
    {"name:value without a blank", "HTTP/1.1 200 OK\r\nX:y\r\nZ:1\r\n\r\n", kOk + "X=y;Z=1;|", ""},
    {"valid UTF-8 name", "HTTP/1.1 200 OK\r\n\xc3\x84: \xff\r\n\r\n", kOk + "\xc3\x84=\xff;|", ""},
    {"status line without reason phrase", "HTTP/1.1 200\r\n\r\n", "HTTP/1.1 200|HTTP/1.1|200|||",
     ""},
    {"status line ending in a blank", "HTTP/1.1 200 \r\n\r\n", "HTTP/1.1 200 |HTTP/1.1|200|||", ""},
    {"fields at the field bound", "HTTP/1.1 200 OK\r\nA: 1\r\nB: 2\r\nC: 3\r\n\r\n",
     kOk + "A=1;B=2;C=3;|", "", false, small()},
    // Not sent by a well-behaved server, yet read: the name loses the white space.
    {"white space before the colon is dropped", "HTTP/1.1 200 OK\r\nX : y\r\nZ\t \t:1\r\n\r\n",
     kOk + "X=y;Z=1;|", ""},
    {"a length named with white space before the colon frames the body",
     "HTTP/1.1 200 OK\r\nContent-Length : 2\r\n\r\nabc", kOk + "Content-Length=2;|ab", "c"},
    // A name that is empty or holds white space names nothing: the line is
    // passed over, never a broken response, and never frames the body.
    {"white space inside the name", "HTTP/1.1 200 OK\r\nX Y: z\r\nA: 1\r\n\r\n", kOk + "A=1;|", ""},
    {"empty name", "HTTP/1.1 200 OK\r\n: y\r\n:\r\nA: 1\r\n\r\n", kOk + "A=1;|", ""},
    {"nothing but white space before the colon", "HTTP/1.1 200 OK\r\nX: y\r\n\t: z\r\n\r\n",
     kOk + "X=y;|", ""},
    {"a folded line with a colon", "HTTP/1.1 200 OK\r\nX: y\r\n a: b\r\n\r\n", kOk + "X=y;|", ""},
    {"a length under a name with white space frames nothing",
     "HTTP/1.1 200 OK\r\nContent Length: 2\r\n: 2\r\n\r\nabc", kOk + "|abc", ""},
    {"passed-over lines count towards the field bound",
     "HTTP/1.1 200 OK\r\n: 1\r\nX Y: 2\r\n: 3\r\n: 4\r\n\r\n",
     "HttpError: response head over 3 fields", "\r\n", false, small()},

    // bounds of the head
    {"1000 fields", "HTTP/1.1 200 OK\r\n" + fields(1000) + "\r\n", kOk + fieldSummary(1000) + "|",
     ""},
    {"1001 fields", "HTTP/1.1 200 OK\r\n" + fields(1001) + "\r\n",
     "HttpError: response head over 1000 fields", "\r\n"},
    {"a line of 100 KiB, as a large Content-Security-Policy",
     "HTTP/1.1 200 OK\r\nContent-Security-Policy: " + kCsp + "\r\n\r\n",
     kOk + "Content-Security-Policy=" + kCsp + ";|", ""},
    {"a line one byte over 100 KiB",
     "HTTP/1.1 200 OK\r\nContent-Security-Policy: " + kCsp + "x\r\n\r\n",
     "HttpError: response line over 102400 bytes", "x\r\n\r\n"},
    {"a head of 300 KiB in lines of 100 KB",
     "HTTP/1.1 200 OK\r\nA: " + kHundredKB + "\r\nB: " + kHundredKB + "\r\nC: " + kHundredKB +
         "\r\n\r\n",
     kOk + "A=" + kHundredKB + ";B=" + kHundredKB + ";C=" + kHundredKB + ";|", ""},
    {"one line more: the head stops at 300 KiB",
     "HTTP/1.1 200 OK\r\nA: " + kHundredKB + "\r\nB: " + kHundredKB + "\r\nC: " + kHundredKB +
         "\r\nD: " + kHundredKB + "\r\n\r\n",
     "HttpError: response head over 307200 bytes",
     kHundredKB.substr(307200 - 15 - 3 * 100003 - 3) + "\r\n\r\n"},
    {"interim heads and the final head share the 300 KiB",
     "HTTP/1.1 103 Early Hints\r\nLink: " + kHundredKB + "\r\nLink: " + kHundredKB +
         "\r\nLink: " + kHundredKB + "\r\n\r\nHTTP/1.1 200 OK\r\nA: " + kHundredKB + "\r\n\r\n",
     "HttpError: response head over 307200 bytes",
     kHundredKB.substr(307200 - 24 - 3 * 100006 - 15 - 3) + "\r\n\r\n"},
    {"fields over the field bound", "HTTP/1.1 200 OK\r\nA: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n\r\n",
     "HttpError: response head over 3 fields", "\r\n", false, small()},
    {"head over the head bound: its last line stops at the bound",
     "HTTP/1.1 200 OK\r\nA: 012345678901234567890\r\nB: 012345678901234567890\r\nC: "
     "0123456789\r\n\r\n",
     "HttpError: response head over 64 bytes", ": 0123456789\r\n\r\n", false, small()},
    {"a line of exactly the line bound",
     "HTTP/1.1 200 OK\r\nX: " + std::string(29, 'v') + "\r\n\r\n",
     kOk + "X=" + std::string(29, 'v') + ";|", "", false, small()},
    {"a line that never ends stops at the line bound", "HTTP/1.1 200 OK\r\nX: " + kMiB,
     "HttpError: response line over 102400 bytes", kMiB.substr(102400 - 3)},
    {"a line bound shorter than \"HTTP\" still sees a status line", "HTTP/1.1 200 OK\r\n\r\n",
     "HttpError: response line over 2 bytes", "TP/1.1 200 OK\r\n\r\n", false, tiny()},
    {"status line over the line bound", "HTTP/1.1 200 " + std::string(103000, 'O') + "\r\n\r\n",
     "HttpError: response line over 102400 bytes",
     std::string(103000 + 13 - 102400, 'O') + "\r\n\r\n"},

    // failures of the header block, server bytes quoted safely
    {"status line ends after the version", "HTTP/1.1\r\nX: y\r\n\r\n",
     "HttpError: malformed status line: 'HTTP/1.1'", "X: y\r\n\r\n"},
    {"status line ends in white space after the version", "HTTP/1.1  \r\n\r\n",
     "HttpError: malformed status line: 'HTTP/1.1  '", "\r\n"},
    {"header line without colon", "HTTP/1.1 200 OK\r\nBad\r\nZ: 1\r\n\r\n",
     "HttpError: malformed header line: 'Bad'", "Z: 1\r\n\r\n"},
    {"folded line", "HTTP/1.1 200 OK\r\nX: y\r\n z\r\n\r\n",
     "HttpError: malformed header line: ' z'", "\r\n"},
    {"control bytes, DEL and invalid UTF-8 are escaped",
     "HTTP/1.1 200 OK\r\nabc\x1b[2J\x7f\xff\\\xc3\xa9\r\n\r\n",
     "HttpError: malformed header line: 'abc\\x1b[2J\\x7f\\xff\\\\\xc3\xa9'", "\r\n"},
    {"a long malformed line is cut", "HTTP/1.1 200 OK\r\n\x1b" + std::string(299, 'a') + "\r\n\r\n",
     "HttpError: malformed header line: '\\x1b" + std::string(199, 'a') + "...' (300 bytes)",
     "\r\n"},
    {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: 5 x\r\n\r\nhello",
     "HttpError: Error: conversion 5 x", "\r\nhello"},
    {"length with a control byte", "HTTP/1.1 200 OK\r\nContent-Length: 1\x1b\r\n\r\nhello",
     "HttpError: Error: conversion 1\\x1b", "\r\nhello"},
    {"length empty", "HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\n", "HttpError: Error: conversion ",
     "\r\n"},
    {"length sign alone", "HTTP/1.1 200 OK\r\nContent-Length: -\r\n\r\n",
     "HttpError: Error: conversion -", "\r\n"},
    {"length above 32 bits", "HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\n\r\n",
     "HttpError: Error: overflow 2147483648", "\r\n"},
    {"length below 32 bits", "HTTP/1.1 200 OK\r\nContent-Length: -2147483649\r\n\r\n",
     "HttpError: Error: overflow -2147483649", "\r\n"},
    {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nabc",
     "HttpError: negative Content-Length: '-1'", "\r\nabc"},
    {"name not UTF-8", "HTTP/1.1 200 OK\r\n\xff: 1\r\n\r\n", "HttpError: 4invalid UTF-8 sequence",
     "\r\n"},
    {"transfer-encoding value not UTF-8", "HTTP/1.1 200 OK\r\nTransfer-Encoding: \xc3\r\n\r\n",
     "HttpError: 4invalid UTF-8 sequence", "\r\n"},

    // a receive that fails is an error in every framing
    {"failure in the header block", "HTTP/1.1 200 OK\r\nX: y", "error: receive failed", "", true},
    {"failure in a length body", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nab",
     "error: receive failed", "", true},
    {"failure in a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nab",
     "error: receive failed", "", true},
    {"failure in a body to the end", "HTTP/1.1 200 OK\r\n\r\nab", "error: receive failed", "",
     true},
    {"failure without status line", "ab\ncd", "error: receive failed", "", true},
    {"failure before any byte", "", "error: receive failed", "", true},
};

TEST(HttpResponseTest, FramingTable) {
  for (const auto& c : kFramings) {
    for (std::size_t piece : {static_cast<std::size_t>(-1), std::size_t{1}}) {
      SCOPED_TRACE(std::string(c.name) + (piece == 1 ? ", one byte at a time" : ", whole"));
      MemoryStream s(c.input, piece);
      if (c.failing) s.failAtEnd("receive failed");
      EXPECT_EQ(summary(s, c.limits), c.expected);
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

// The stream's buffer: one receive serves every line of a small response, and
// what lies beyond it serves the next one.
TEST(HttpResponseTest, SmallResponsesOnOneStreamCostOneReceive) {
  const std::string one = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX: y\r\n\r\nhello";
  const std::string two =
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n";
  MemoryStream s(one + two + one);
  EXPECT_EQ(HttpResponse(s).messageBody, "hello");
  EXPECT_EQ(HttpResponse(s).messageBody, "ab");
  EXPECT_EQ(HttpResponse(s).messageBody, "hello");
  EXPECT_EQ(s.receives(), 1u);
  EXPECT_EQ(s.rest(), "");
}

TEST(HttpResponseTest, ALengthBodyIsReceivedOnceIntoStorageOfItsSize) {
  const std::string body(1 << 20, 'b');
  MemoryStream s("HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\n\r\n" + body + "NEXT");
  HttpResponse r(s);
  EXPECT_EQ(r.messageBody, body);
  EXPECT_EQ(r.messageBody.capacity(), body.size());
  // One receive into the buffer (the head and the body's start), one for the
  // rest of the body straight into its storage, asking for no byte beyond it.
  EXPECT_EQ(s.receives(), 2u);
  EXPECT_EQ(s.rest(), "NEXT");
}

TEST(HttpResponseTest, ABodyOfUnknownLengthGrowsWithTheBytesThatCame) {
  ResponseLimits unbounded;
  unbounded.maxBody = static_cast<std::size_t>(-1);
  MemoryStream small("HTTP/1.1 200 OK\r\n\r\n0123456789");
  EXPECT_EQ(HttpResponse(small, unbounded).messageBody.capacity(), 10u);
  EXPECT_LE(small.largestReceive(), std::max<std::size_t>(64 * 1024, Stream::kBufferSize));

  const std::string body(3 << 20, 'b');
  for (const std::string& framing :
       {std::string("\r\n\r\n") + body, "\r\nTransfer-Encoding: chunked\r\n\r\n100000\r\n" +
                                            body.substr(0, 1 << 20) + "\r\n200000\r\n" +
                                            body.substr(1 << 20) + "\r\n0\r\n\r\n"}) {
    MemoryStream s("HTTP/1.1 200 OK" + framing);
    HttpResponse r(s, unbounded);
    EXPECT_EQ(r.messageBody.size(), body.size());
    EXPECT_LE(r.messageBody.capacity(), body.size() + body.size() / 8);
  }
}

struct PersistCase {
  const char* name;
  std::string head;  // a response without body, or one whose body runs to the end
  bool persistent;
};

const PersistCase kPersist[] = {
    {"1.1 without Connection", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true},
    {"1.1, close", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", false},
    {"1.1, close among tokens in another case",
     "HTTP/1.1 200 OK\r\nconnection: Keep-Alive, CLOSE\r\nContent-Length: 0\r\n\r\n", false},
    {"1.1, keep-alive", "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 0\r\n\r\n",
     true},
    {"1.2 counts as 1.1", "HTTP/1.2 200 OK\r\nContent-Length: 0\r\n\r\n", true},
    {"1.0 without Connection", "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n", false},
    {"1.0, keep-alive", "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 0\r\n\r\n",
     true},
    {"1.0, keep-alive among tokens, trimmed, any case",
     "HTTP/1.0 200 OK\r\nCONNECTION:  Upgrade,Keep-Alive \r\nContent-Length: 0\r\n\r\n", true},
    {"1.0, keep-alive and a later close",
     "HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nConnection: close\r\nContent-Length: 0\r\n\r\n",
     false},
    {"body to the end of the stream", "HTTP/1.1 200 OK\r\n\r\n", false},
    {"no status line", "hello", false},
    {"101", "HTTP/1.1 101 Switching Protocols\r\n\r\n", false},
    {"chunked and a length",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 0\r\n\r\n0\r\n\r\n", false},
    {"an interim close is forgotten",
     "HTTP/1.1 100 Continue\r\nConnection: close\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: "
     "0\r\n\r\n",
     true},
};

TEST(HttpResponseTest, WhetherTheConnectionPersists) {
  for (const auto& c : kPersist) {
    SCOPED_TRACE(c.name);
    MemoryStream s(c.head);
    EXPECT_EQ(HttpResponse(s).persistent(), c.persistent);
  }
}

TEST(HttpResponseTest, ServerTextIsQuotedSafely) {
  const std::string a200(200, 'a');
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"plain", "'plain'"},
      {"", "''"},
      {"a\x1b[2J\r\n\t", "'a\\x1b[2J\\x0d\\x0a\\x09'"},
      {"\x7f\\", "'\\x7f\\\\'"},
      {"\xc3\xa9 \xe2\x82\xac", "'\xc3\xa9 \xe2\x82\xac'"},
      {"\xc3 \xed\xa0\x80 \xf4\x90\x80\x80", "'\\xc3 \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80'"},
      // C1 controls as UTF-8 (CSI, NEL) and marks that reorder the line: bytes escaped
      {"\xc2\x9b"
       "2J \xc2\x85",
       "'\\xc2\\x9b2J \\xc2\\x85'"},
      {"a\xe2\x80\xae"
       "b \xe2\x81\xa6 \xe2\x80\x8f \xd8\x9c",
       "'a\\xe2\\x80\\xaeb \\xe2\\x81\\xa6 \\xe2\\x80\\x8f \\xd8\\x9c'"},
      {"\xc2\xa0\xe2\x80\x8b", "'\xc2\xa0\xe2\x80\x8b'"},  // no-break and zero-width spaces stay
      {a200, "'" + a200 + "'"},
      {a200 + "b", "'" + a200 + "...' (201 bytes)"},
      // a character cut by the limit is no character any more
      {a200.substr(1) + "\xc3\xa9", "'" + a200.substr(1) + "\\xc3...' (201 bytes)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quoteServerText(c.text), c.quoted);
    EXPECT_EQ("'" + serverText(c.text.substr(0, 200)) + "'",
              quoteServerText(c.text.substr(0, 200)));
  }
  EXPECT_EQ(serverText(a200 + "b"), a200 + "... (201 bytes)");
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

}  // namespace orvane
