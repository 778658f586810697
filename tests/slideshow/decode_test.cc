#include "slideshow/decode.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>

#include "slideshow/gif_check.h"
#include "support/error_text.h"
#include "support/tiny_gif.h"

namespace orvane {

namespace {

// Cases below cut this by offset: the signature and screen descriptor end at byte 13, a block can
// start at byte 19, and the last byte is the trailer. A tiny GIF of another layout would turn them
// into different cases.
const std::string& gif = tinyGif();

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// A null result is fine here: unique_ptr does not call its deleter on null.
SurfacePtr decode(const std::string& mem) { return SurfacePtr(mem2surf(mem), &SDL_FreeSurface); }

SDL_Color colourAt(const SDL_Surface* s, int x, int y) {
  // Rows are pitch bytes apart, which may be more than the width: with a pitch of 4 for 3 pixels,
  // (2, 1) is byte 1 * 4 + 2 = 6, not 5.
  const Uint8 index = static_cast<const Uint8*>(s->pixels)[y * s->pitch + x];
  return s->format->palette->colors[index];
}

TEST(Mem2surf, DecodesAGif) {
  SurfacePtr s = decode(gif);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 3);
  EXPECT_EQ(s->h, 2);
  // Must stop the test on failure, since colourAt reads one byte per pixel and follows the palette
  // pointer, which is null for surfaces without a palette.
  ASSERT_EQ(s->format->BitsPerPixel, 8);
  SDL_Color tl = colourAt(s.get(), 0, 0), br = colourAt(s.get(), 2, 1);
  EXPECT_EQ((tl.r << 16) | (tl.g << 8) | tl.b, 0x0000ff);
  EXPECT_EQ((br.r << 16) | (br.g << 8) | br.b, 0xff0000);
}

TEST(Mem2surf, EmptyDataIsAnError) {
  EXPECT_EQ(errorOf([] { mem2surf(""); }), "mem2surf: no picture data");
}

// Unlike empty data, these give null and no error. The PNG needs its length of 16 spelled out:
// built from the bare literal, the string would end at the first NUL, after 8 bytes.
TEST(Mem2surf, BytesThatAreNoGifGiveNull) {
  const struct {
    const char* name;
    std::string mem;
  } cases[] = {
      {"an error page", "<html><body><h1>404 Not Found</h1></body></html>"},
      {"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
      {"a GIF cut after its screen descriptor", gif.substr(0, 13)},
      {"the signature alone", "GIF89a"},
      {"one byte", "G"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decode(c.mem), nullptr);
  }
}

// Takes unsigned values because 0xfe or 0xff in a braced list of signed char would not compile;
// the list's length keeps zero bytes.
std::string bytes(std::initializer_list<unsigned char> b) {
  return std::string(b.begin(), b.end());
}

// The tiny GIF with `blocks` put in before its first image descriptor (at byte 27).
std::string beforeImage(const std::string& blocks) {
  // The valid 3 x 2 image still follows the inserted blocks, so a walk that overlooks an oversized
  // descriptor among them would report the file as decodable.
  return gif.substr(0, 27) + blocks + gif.substr(27);
}

// An image descriptor at (0, 0) of w x h without colour table, and its LZW
// data: one black pixel.
std::string image(unsigned char wLow, unsigned char wHigh, unsigned char hLow,
                  unsigned char hHigh) {
  // Sizes are little-endian: image(0, 0x40, 16, 0) is 0x4000 = 16384 wide and 16 high. The data
  // 0x44, 1 holds three 3-bit codes, lowest bits first: 4 (clear), 0 (the pixel), 5 (end).
  return bytes({',', 0, 0, 0, 0, wLow, wHigh, hLow, hHigh, 0, 2, 2, 0x44, 1, 0});
}

const std::string kTooWide = "picture of 16384 x 16 pixels is too large to show";

TEST(CheckGif, SizesOutOfBoundsAreFoundWhereverTheLoaderWouldMeetThem) {
  const struct {
    const char* name;
    std::string mem;
    bool decodable;
    std::string why;
  } cases[] = {
      {"the tiny GIF", gif, true, ""},
      {"a side of 8192", sizedGif(8192, 16, 8192, 16), true, ""},
      {"16 M pixels exactly", sizedGif(8192, 2048, 8192, 2048), true, ""},
      {"screen too wide", sizedGif(16384, 16, 16, 16), false, kTooWide},
      {"screen one pixel too high", sizedGif(16, 8193, 16, 16), false,
       "picture of 16 x 8193 pixels is too large to show"},
      {"the bomb", sizedGif(65535, 65535, 65535, 65535), false,
       "picture of 65535 x 65535 pixels is too large to show"},
      {"image too wide", sizedGif(16, 16, 16384, 16), false, kTooWide},
      {"image over 16 M pixels", sizedGif(4097, 4096, 4097, 4096), false,
       "picture of 4097 x 4096 pixels is too large to show"},
      {"image of no width", sizedGif(16, 16, 0, 2), false, "picture of 0 x 2 pixels is empty"},
      {"image of no height", sizedGif(16, 16, 2, 0), false, "picture of 2 x 0 pixels is empty"},
      {"a second image too large", gif.substr(0, gif.size() - 1) + image(0, 0x40, 16, 0) + ";",
       false, kTooWide},
      {"a second image cut short", gif.substr(0, gif.size() - 1) + image(3, 0, 2, 0).substr(0, 12),
       true, ""},
      {"after comment, application and plain-text extensions with sub-blocks",
       beforeImage(bytes({'!', 0xfe, 3, ',', ',', ',', 0}) +
                   bytes({'!', 0xff, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3,
                          1, 0, 0, 0}) +
                   bytes({'!', 0x01, 2, ',', 0xff, 1, ',', 0}) + image(0, 0x40, 16, 0)),
       false, kTooWide},
      {"after stray bytes between blocks", beforeImage("xyz\x80" + image(0, 0x40, 16, 0)), false,
       kTooWide},
      {"after an image with a local colour table of 256 colours",
       beforeImage(bytes({',', 0, 0, 0, 0, 3, 0, 2, 0, 0x87}) + std::string(768, ',') +
                   bytes({2, 1, ',', 0}) + image(0, 0x40, 16, 0)),
       false, kTooWide},
      // The loader takes a graphic control extension's first sub-block even
      // when it is empty, and the next one, which here holds a decoy descriptor.
      {"behind an empty first sub-block of a graphic control extension",
       beforeImage(bytes({'!', 0xf9, 0, 10}) + image(16, 0, 16, 0).substr(0, 10) + bytes({0}) +
                   image(0, 0x40, 16, 0)),
       false, kTooWide},
      {"not a GIF", "<html>" + sizedGif(16384, 16, 16, 16), false, ""},
      {"cut inside the screen descriptor", sizedGif(16384, 16, 16, 16).substr(0, 11), false, ""},
      {"a global colour table longer than the file", gif.substr(0, 10) + "\x87", false, ""},
      // The loader reads on forever in both.
      {"a comment sub-block longer than the file", beforeImage(bytes({'!', 0xfe, 200, 'a'})), false,
       ""},
      {"cut inside the first image's data", gif.substr(0, gif.size() - 3), false, ""},
      {"a descriptor cut short", sizedGif(16, 16, 16384, 16).substr(0, 27), false, ""},
      {"no image before the trailer", gif.substr(0, 19) + ";" + gif.substr(27), false, ""},
      {"an LZW code size over 11",
       beforeImage(bytes({',', 0, 0, 0, 0, 3, 0, 2, 0, 0, 12, 1, 0, 0})), false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GifCheck got = checkGif(c.mem);
    EXPECT_EQ(got.decodable, c.decodable);
    EXPECT_EQ(got.why, c.why);
    if (!c.decodable) {
      std::string why = "not set";
      EXPECT_EQ(mem2surf(c.mem, &why), nullptr);
      EXPECT_EQ(why, c.why);
    }
  }
}

// A GIF of w x h pixels in two colours whose image has the LZW code size
// and sub-blocks given (`interlaced` sets the descriptor's flag).
std::string lzwGif(unsigned char w, unsigned char h, unsigned char codeSize,
                   const std::string& subBlocks, bool interlaced = false) {
  return "GIF89a" + bytes({w, 0, h, 0, 0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff}) +
         bytes({',', 0, 0, 0, 0, w, 0, h, 0, static_cast<unsigned char>(interlaced ? 0x40 : 0),
                codeSize}) +
         subBlocks + ";";
}

// SDL_image 1.2.12's LZW reader, as Debian's package has it, follows every
// table entry to its prefix: these make an entry lead back to itself and it
// writes past its stack (seen by the instrumented loader of scripts/fuzz).
// Codes of 3 bits unless said, least significant bit first.
TEST(CheckGif, LzwCodesTheLoaderCannotFollowAreRefused) {
  const struct {
    const char* name;
    std::string mem;
    bool decodable;
  } cases[] = {
      // clear, 0, end
      {"one pixel and the end code", sizedGif(16, 16, 16, 16), true},
      // The fuzzer's file, cut down by libFuzzer: code size 0 (codes of 1
      // bit at first), a code past the next free entry among its first ones.
      {"found by the fuzzer",
       bytes({'G',  'I',  'F',  '8',  '9',  'a',  0xa4, 0x01, 0x04, 0x00, 0x00,
              0x00, 0x00, ',',  0x05, 0x01, 0xff, 0xff, 0x7e, 0x05, 0x04, 0x00,
              0x04, 0x00, 0x05, 0x01, 0xff, 0xb7, 0x04, 0x00, 0x00}),
       false},
      // Found by the fuzzer in the loader of the SDL-1.2 branch, which stops
      // only an entry that is its own prefix: here entries lead to each other
      // in a longer circle (code size 5).
      {"found by the fuzzer, a longer circle",
       bytes({0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x04, 0x01, 0xa0, 0x00, 0x67, 0x61, 0x00, 0x2c,
              0x00, 0x00, 0x00, 0x00, 0x04, 0x01, 0xa0, 0x00, 0x00, 0x05, 0x38, 0x37, 0x61, 0x8e,
              0x64, 0x69, 0x9e, 0x68, 0xaa, 0xae, 0x6c, 0xf9, 0x00, 0x00, 0x00, 0x05, 0xc6, 0x37,
              0xc6, 0x37, 0x61, 0xc0, 0xca, 0x05, 0xc6, 0x53, 0xc6, 0x1c, 0x08, 0x97, 0xb4, 0xf9,
              0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0xc6, 0x37, 0x61, 0xc0, 0xca, 0x05, 0xc6, 0x53,
              0xc6, 0x1c, 0x08, 0x97, 0xb4, 0xf9, 0x00, 0x00, 0x00, 0x05, 0xc6, 0x00, 0x3b}),
       false},
      // 7 (no colour) first, 6, 7, then 6 in 4 bits: entries 6 and 7 lead to each other.
      {"a first code that is no colour", lzwGif(16, 16, 2, bytes({2, 0xf7, 0x0d, 0})), false},
      // 0, 7 while the next free entry is 6, 0, then 7 in 4 bits: entry 7 leads to itself.
      {"a code past the next free entry", lzwGif(16, 16, 2, bytes({2, 0x38, 0x0e, 0})), false},
      // clear, 0, 7: the loader stops after the one pixel and never reads the 7.
      {"a code past the next free entry after the last pixel",
       lzwGif(1, 1, 2, bytes({2, 0xc4, 0x01, 0})), true},
      {"the same with a second pixel to fill", lzwGif(2, 1, 2, bytes({2, 0xc4, 0x01, 0})), false},
      // An interlaced picture of 2 rows stops after its first pass: the 7 is
      // never read either.
      {"the same, interlaced, 1 x 2", lzwGif(1, 2, 2, bytes({2, 0xc4, 0x01, 0}), true), true},
      // clear, 0, clear, 6: after a clear code only a colour can come.
      {"no colour after a clear code", lzwGif(4, 1, 2, bytes({2, 0x04, 0x0d, 0})), false},
      // Codes of 9 bits from sub-blocks of 1 byte: the loader takes the bits it
      // lacks from what its buffer held before.
      {"a code longer than its sub-block", lzwGif(4, 1, 8, bytes({1, 0, 1, 1, 1, 0, 0})), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(checkGif(c.mem).decodable, c.decodable);
    EXPECT_EQ(decode(c.mem) != nullptr, c.decodable);
  }
}

// The table calls mem2surf just for refused files, so this confirms that a picture at the side and
// pixel limits also gets through the loader.
TEST(CheckGif, TheLargestPictureThatFitsDecodes) {
  SurfacePtr s = decode(sizedGif(8192, 2048, 8192, 2048));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 8192);
  EXPECT_EQ(s->h, 2048);
}

}  // namespace

}  // namespace orvane
