// Body: the byte string of a response body, as its readers and the stream use it.
#include "http/body.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>

namespace orvane {

namespace {

TEST(BodyTest, ReadsLikeAString) {
  const std::string bytes("a\0b", 3);
  Body b(bytes);
  EXPECT_EQ(b.size(), 3u);
  EXPECT_FALSE(b.empty());
  EXPECT_EQ(b, bytes);
  EXPECT_EQ(bytes, b);
  EXPECT_NE(b, "a");
  EXPECT_EQ(Body("xy"), "xy");
  EXPECT_EQ("xy", Body("xy"));
  EXPECT_EQ(Body("xy"), Body("xy"));
  std::string s = b;  // a copy
  EXPECT_EQ(s, bytes);
  EXPECT_EQ(b.str(), bytes);
  EXPECT_EQ(std::string("<") + Body("x"), "<x");
  std::ostringstream os;
  os << Body("printed");
  EXPECT_EQ(os.str(), "printed");
  const Body empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty, "");
  EXPECT_STREQ(empty.data(), "");
}

TEST(BodyTest, CopiesMovesAndAppends) {
  Body a("abc");
  Body b = a;
  b += "de";
  b += 'f';
  EXPECT_EQ(a, "abc");
  EXPECT_EQ(b, "abcdef");
  Body c = std::move(b);
  EXPECT_EQ(c, "abcdef");
  EXPECT_TRUE(b.empty());     // NOLINT: a moved-from Body is empty
  c.append(c.data() + 1, 3);  // a part of itself, across a reallocation
  EXPECT_EQ(c, "abcdefbcd");
  a = c;
  EXPECT_EQ(a, "abcdefbcd");
  a = std::string("s");
  EXPECT_EQ(a, "s");
  a.clear();
  EXPECT_TRUE(a.empty());
}

TEST(BodyTest, PreparedRoomIsExactWhenEmptyAndGrowsGeometricallyAfter) {
  Body b;
  char* p = b.prepare(1000);
  EXPECT_EQ(b.capacity(), 1000u);
  EXPECT_EQ(b.size(), 0u);
  p[0] = 'x';
  b.commit(1);
  b.prepare(1000);  // 1 + 1000 fits in 1.5 x 1000
  EXPECT_EQ(b.capacity(), 1500u);
  b.prepare(10000);
  EXPECT_EQ(b.capacity(), 10001u);
  EXPECT_EQ(b, "x");
  b.shrinkToFit();
  EXPECT_EQ(b.capacity(), 1u);
  b.clear();
  b.shrinkToFit();
  EXPECT_EQ(b.capacity(), 0u);
}

// A block taken over with bytes before the body's: they are never part of
// it, growing and moving keep its bytes, and freeing frees the whole block
// (ASan would name a free of the body's first byte).
TEST(BodyTest, AnAdoptedBlockIsTheBodyFromItsOffset) {
  char* block = static_cast<char*>(std::malloc(1000));
  std::memcpy(block, "headbody", 8);
  Body b;
  b.adopt(block, 1000, 4, 4);
  EXPECT_EQ(b, "body");
  EXPECT_EQ(b.capacity(), 4u);
  b.append(std::string(5000, 'x').data(), 5000);
  EXPECT_EQ(b.view().substr(0, 5), "bodyx");
  EXPECT_EQ(b.size(), 5004u);
  Body moved = std::move(b);
  moved.shrinkToFit();
  EXPECT_EQ(moved.view().substr(0, 6), "bodyxx");
  moved = "other";  // reuses the block
  EXPECT_EQ(moved, "other");
}

// Large bodies take storage of another kind (body.h): every way of growing,
// past the room first taken too, shrinking and growing again, moving and
// copying keeps the bytes.
TEST(BodyTest, LargeBodiesKeepTheirBytesThroughEveryChange) {
  const std::size_t mb = std::size_t(1) << 20;
  std::string piece(mb, '\0');
  for (std::size_t i = 0; i < piece.size(); ++i) piece[i] = static_cast<char>(i * 7 + i / 4096);
  auto holds = [&](const Body& b, std::size_t pieces, std::size_t extra) {
    if (b.size() != pieces * mb + extra) return false;
    for (std::size_t k = 0; k < pieces; ++k)
      if (std::memcmp(b.data() + k * mb, piece.data(), mb) != 0) return false;
    return std::memcmp(b.data() + pieces * mb, piece.data(), extra) == 0;
  };
  Body grown;
  for (int k = 0; k < 66; ++k) grown.append(piece.data(), piece.size());  // past 64 MiB
  EXPECT_TRUE(holds(grown, 66, 0));
  grown.shrinkToFit();
  EXPECT_EQ(grown.capacity(), grown.size());
  grown.append(piece.data(), 1000);
  EXPECT_TRUE(holds(grown, 66, 1000));
  Body moved = std::move(grown);
  EXPECT_TRUE(holds(moved, 66, 1000));
  Body copied = moved;
  moved = Body();
  EXPECT_TRUE(holds(copied, 66, 1000));

  Body announced;
  char* p = announced.prepare(5 * mb);  // exact when empty
  EXPECT_EQ(announced.capacity(), 5 * mb);
  std::memcpy(p, piece.data(), 100);
  announced.commit(100);
  announced.shrinkToFit();  // to a page: then grown past it again
  announced.append(piece.data() + 100, 20000);
  EXPECT_TRUE(holds(announced, 0, 20100));
}

}  // namespace

}  // namespace orvane
