// The shared read operations of Stream, over the in-memory stream fed whole
// and in small pieces.
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/memory_stream.h"

namespace orvane {

namespace {

// The most bytes one receive may deliver. One at a time splits each CR LF pair across two
// receives; -1 cast to size_t is the largest value, so the data arrives whole.
const std::size_t kPieces[] = {1, 2, static_cast<std::size_t>(-1)};

struct LineCase {
  const char* name;
  std::string data;
  std::vector<std::string> lines;  // what successive readLine calls return
  std::string rest;                // what readRest then returns
};

const LineCase kLines[] = {
    {"crlf and lf", "a\r\nb\nx", {"a", "b"}, "x"},
    {"lone cr", "a\rb", {"a"}, "b"},
    {"cr before crlf", "a\r\r\nb", {"a", ""}, "b"},
    {"cr at end", "a\r", {"a", ""}, ""},
    {"no line end", "abc", {"abc", ""}, ""},
    {"bytes 0 and 255", std::string("\0\xff\n\xff", 4), {std::string("\0\xff", 2)}, "\xff"},
    {"empty", "", {"", ""}, ""},
};

TEST(StreamTest, LinesEndAtLfCrlfOrLoneCr) {
  // Where a receive ends must not change the lines. Reading past the end gives an empty line, not
  // an error.
  for (const auto& c : kLines) {
    for (std::size_t piece : kPieces) {
      SCOPED_TRACE(std::string(c.name) + ", piece " + std::to_string(piece));
      MemoryStream s(c.data, piece);
      for (const auto& line : c.lines) EXPECT_EQ(s.readLine(), line);
      std::string rest;
      s.readRest(rest);
      EXPECT_EQ(rest, c.rest);
    }
  }
}

TEST(StreamTest, ReadExactlyTakesNBytesAndFailsWhenTheStreamEnds) {
  for (std::size_t piece : kPieces) {
    SCOPED_TRACE(piece);
    MemoryStream s("a\r\nhelloXY", piece);
    EXPECT_EQ(s.readLine(), "a");
    // With pieces of 2 the CR comes in the first receive and its LF in the next, so a zero-byte
    // read here must not forget that an LF is still to be skipped.
    EXPECT_EQ(s.readExactly(0), "");
    EXPECT_EQ(s.readExactly(5), "hello");  // begins after the LF even when it had not been seen
    // The "<" shows that readExactly appends; of the 3 bytes asked for only XY is left, and both
    // are kept despite the throw.
    std::string out = "<";
    try {
      s.readExactly(out, 3);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "not enough data in stream");
    }
    EXPECT_EQ(out, "<XY");
  }
}

TEST(StreamTest, ReadSomeDeliversOneReceive) {
  // Six bytes arrive as 4 and 2. The 0 returned for an empty request does not mean the end, since
  // one byte still follows it.
  MemoryStream s("abcdef", 4);
  char buf[8];
  EXPECT_EQ(s.readSome(buf, 8), 4u);
  EXPECT_EQ(s.readSome(buf, 1), 1u);
  EXPECT_EQ(s.readSome(buf, 0), 0u);
  EXPECT_EQ(s.readSome(buf, 8), 1u);
  EXPECT_EQ(s.readSome(buf, 8), 0u);
}

TEST(StreamTest, AFailingReceiveIsAnErrorNotTheEnd) {
  MemoryStream s("abc", 2);
  s.failAtEnd("receive failed");
  std::string out;
  EXPECT_THROW(s.readRest(out), std::runtime_error);
  EXPECT_EQ(out, "abc");
}

}  // namespace

}  // namespace orvane
