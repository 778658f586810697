// The shared read operations of Stream, over the in-memory stream fed whole
// and in small pieces.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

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

// Both forms: the copy, and the view of the buffer (or of the spill).
TEST(StreamTest, LinesEndAtLfCrlfOrLoneCr) {
  for (const auto& c : kLines) {
    for (std::size_t piece : kPieces) {
      for (bool view : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + ", piece " + std::to_string(piece) +
                     (view ? ", view" : ""));
        MemoryStream s(c.data, piece);
        for (const auto& line : c.lines) {
          std::string_view got;
          std::string spill;
          if (view)
            s.readLine(got, spill, 100);
          else
            spill = s.readLine();
          EXPECT_EQ(view ? std::string(got) : spill, line);
        }
        std::string rest;
        s.readRest(rest);
        EXPECT_EQ(rest, c.rest);
      }
    }
  }
}

// A body that fits in the read buffer from where it begins becomes the body
// (the buffer handed over), one that does not, or that much has come after,
// is copied out: the same bytes either way, what follows stays readable, and
// a stream that ends early leaves what came.
TEST(StreamTest, BodiesHandedOverOrCopiedKeepTheirBytesAndWhatFollows) {
  const std::size_t sizes[] = {Stream::kHandOverFrom - 1, Stream::kHandOverFrom, 50000,
                               Stream::kBufferSize - 2, Stream::kBufferSize - 1};
  for (std::size_t n : sizes) {
    std::string body(n, '\0');
    for (std::size_t i = 0; i < n; ++i) body[i] = static_cast<char>(i * 7 + i / 251);
    for (std::size_t piece : {std::size_t(1000), static_cast<std::size_t>(-1)}) {
      SCOPED_TRACE("body " + std::to_string(n) + ", piece " + std::to_string(piece));
      for (std::size_t tail : {std::size_t(0), n / 2}) {
        MemoryStream s("H\n" + body + "next\n" + std::string(tail, 'z'), piece);
        EXPECT_EQ(s.readLine(), "H");
        Body b;
        s.readExactly(b, n);
        EXPECT_TRUE(b == body);
        EXPECT_EQ(s.readLine(), "next");
        EXPECT_EQ(s.readExactly(tail), std::string(tail, 'z'));
      }

      MemoryStream cut("H\n" + body.substr(0, n / 2), piece);
      EXPECT_EQ(cut.readLine(), "H");
      Body part;
      EXPECT_THROW(cut.readExactly(part, n), std::runtime_error);
      EXPECT_TRUE(part == body.substr(0, n / 2));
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
