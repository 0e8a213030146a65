// The JPEG writer: bitmap rows of every depth into RGB samples, files that decode
// back to the same picture, refused input, and libjpeg's own failures (a full
// disk, a stream that stops taking bytes) coming back as false with a text while
// the old file stays.
#include "engine/platform/JpegWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Stream.h"
#include "engine/core/String.h"
#include "engine/platform/Expand555.h"
#include "support/JpegDecoder.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"

namespace {

using Engine::BITMAPINFO;

const uint8_t kPadding = 0xEE;  // in row padding and unused bytes, never to be read as colour

// One 5-bit field for a channel value of expand555's table (0, 16, 24, ..., 248, 255).
uint16_t field(uint32_t channel) { return uint16_t(channel == 0 ? 0 : channel == 255 ? 31 : channel / 8 - 1); }

// Packs 0xRRGGBB with red in bits 10 to 14, green in 5 to 9 and blue in 0 to 4. 0xF88018 has
// channels 248, 128 and 24, so fields 30, 15 and 2, which gives 0x79E2. Use only channels from the
// table: 1 to 7 would go below zero in field() and spill over the neighbouring fields.
uint16_t to555(uint32_t rgb) {
  return uint16_t(field(rgb >> 16 & 0xFF) << 10 | field(rgb >> 8 & 0xFF) << 5 | field(rgb & 0xFF));
}

// The header and its pixels travel together. Copying one copies the pixels too, so a test can take
// a good bitmap and alter a single header field without touching the original.
struct Bitmap {
  BITMAPINFO info;
  std::vector<uint8_t> bits;
};

// A bottom-up bitmap of the given depth whose pixel (x, y), y down, is colour(x, y)
// (0xRRGGBB). Depths 1, 4 and 8 get 8-bit rows of index 1.
Bitmap makeBitmap(int bitCount, int w, int h, const std::function<uint32_t(int, int)>& colour) {
  Bitmap b;
  b.info.bmiHeader.biWidth = w;
  b.info.bmiHeader.biHeight = h;
  b.info.bmiHeader.biBitCount = uint16_t(bitCount);
  size_t stride = 0;
  // Rows are padded to a multiple of four bytes. For width 3 that is 12 bytes at 32 bits, 9
  // rounded up to 12 at 24 bits, 4 pixels or 8 bytes at 16 bits, and 4 bytes for the palette
  // depths.
  switch (bitCount) {
  case 32: stride = size_t(w) * 4; break;
  case 24: stride = (size_t(w) * 3 + 3) & ~size_t(3); break;
  case 16: stride = ((size_t(w) + 1) & ~size_t(1)) * 2; break;
  default: stride = (size_t(w) + 3) & ~size_t(3); break;
  }
  // Everything starts as padding, so whatever the loops below leave alone, including the fourth
  // byte of a 32-bit pixel, keeps that value and shows up if it is read as colour.
  b.bits.assign(stride * size_t(h), kPadding);
  for (int y = 0; y < h; ++y) {
    // The top picture row goes last in memory: with h = 2, y = 0 starts at offset stride and y = 1
    // at offset 0.
    uint8_t* row = &b.bits[size_t(h - 1 - y) * stride];
    for (int x = 0; x < w; ++x) {
      const uint32_t c = colour(x, y);
      switch (bitCount) {
      case 32:
      case 24: {
        uint8_t* p = row + size_t(x) * (bitCount / 8);
        // Bytes go blue, green, red, the reverse of the order the converted rows must have.
        p[0] = uint8_t(c);
        p[1] = uint8_t(c >> 8);
        p[2] = uint8_t(c >> 16);
        break;
      }
      case 16: {
        const uint16_t v = to555(c);
        // The low byte goes first, written byte by byte so that the layout does not depend on the
        // machine running the test.
        row[2 * x] = uint8_t(v);
        row[2 * x + 1] = uint8_t(v >> 8);
        break;
      }
      // The colour is ignored here: without a palette there is nothing it could be matched to.
      default: row[x] = 1; break;
      }
    }
  }
  return b;
}

// Four quadrants: red, green (top), blue, white (bottom).
uint32_t quadrant(int x, int y, int w, int h) {
  // With an odd size the right and bottom parts are the larger ones: at w = 61 the left part is
  // columns 0 to 29 and the right part 30 to 60.
  const bool right = x >= w / 2, bottom = y >= h / 2;
  return bottom ? (right ? 0xFFFFFF : 0x0000FF) : (right ? 0x00FF00 : 0xFF0000);
}

// Pixels that compress badly, so the file outgrows the writer's buffers.
uint32_t noise(int x, int y) {
  // The products wrap modulo 2^32, which unsigned arithmetic defines, so the same (x, y) gives the
  // same pixel on every run and file sizes stay repeatable.
  uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
  v ^= v >> 13;
  return (v * 0x9E3779B9u) & 0xFFFFFF;
}

using test::namesIn;

TEST(JpegWriter, FillJpegRowsConvertsEachDepthTopRowFirst) {
  // Three pixels a row: odd widths need row padding at 24 and 16 bits.
  const uint32_t picture[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0xFFFFFF, 0x101010, 0xF88018}};
  // One picture serves all three depths because each of its channels is in expand555's table and
  // so survives 16 bits exactly: 0x10 becomes field 1, which expands to 16 again.
  for (int depth : {32, 24, 16}) {
    SCOPED_TRACE(depth);
    const Bitmap b = makeBitmap(depth, 3, 2, [&](int x, int y) { return picture[y][x]; });
    // Each row gets 12 bytes although only 9 are asked for; the three spare ones reveal a write
    // past the row length.
    std::vector<uint8_t> out[2] = {std::vector<uint8_t>(12, 0x77), std::vector<uint8_t>(12, 0x77)};
    uint8_t* rows[2] = {out[0].data(), out[1].data()};
    // The text starts non-empty so that the check below proves a success clears it.
    std::wstring error = L"left over";
    ASSERT_TRUE(Engine::fillJpegRows(&b.info, b.bits.data(), 9, rows, &error));
    EXPECT_EQ(L"", error);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        SCOPED_TRACE("x " + std::to_string(x) + " y " + std::to_string(y));
        // Output samples are in red, green, blue order, with out[0] the top picture row although
        // it comes last in the bitmap.
        const uint8_t* p = &out[y][size_t(x) * 3];
        EXPECT_EQ(picture[y][x], uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
      }
    EXPECT_EQ(0x77, out[0][9]);  // nothing past the row length
  }
}

TEST(JpegWriter, FillJpegRowsTakesSixteenBitPixelsThroughExpand555) {
  // 0x7FFF has all three fields at 31 and must give 255; 0x0421 has them all at 1 and must give
  // 16. Merely multiplying by 8 would give 248 and 8, so both pixels tell the table from a plain
  // shift.
  const uint16_t pixels[2] = {0x7FFF, 0x0421};  // one row of two pixels, no padding needed
  Engine::BITMAPINFO info;
  info.bmiHeader.biWidth = 2;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biBitCount = 16;
  uint8_t out[6] = {};
  uint8_t* rows[1] = {out};
  std::wstring error;
  ASSERT_TRUE(Engine::fillJpegRows(&info, pixels, 6, rows, &error));
  EXPECT_EQ((std::vector<uint8_t>{255, 255, 255, 16, 16, 16}), std::vector<uint8_t>(out, out + 6));
}

TEST(JpegWriter, FillJpegRowsAcceptsPaletteDepthsUnconvertedAndRefusesOthers) {
  const struct Case {
    int depth;
    bool accepted;
  } cases[] = {{1, true}, {4, true}, {8, true}, {0, false}, {2, false}, {15, false}, {48, false}, {64, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    // Only the depth field changes per case; the buffer stays at two rows of four bytes. That is
    // too small for 48 or 64 bits a pixel, so those depths have to be refused before pixels are
    // read.
    Bitmap b = makeBitmap(8, 2, 2, [](int, int) { return 0u; });
    b.info.bmiHeader.biBitCount = uint16_t(c.depth);
    std::vector<uint8_t> out[2] = {std::vector<uint8_t>(6, 0x77), std::vector<uint8_t>(6, 0x77)};
    uint8_t* rows[2] = {out[0].data(), out[1].data()};
    std::wstring error = L"left over";
    EXPECT_EQ(c.accepted, Engine::fillJpegRows(&b.info, b.bits.data(), 6, rows, &error));
    EXPECT_EQ(c.accepted ? L"" : L"Invalid bitmap bit count", error);
    // The rows stay as the caller filled them in both outcomes: an accepted palette depth converts
    // nothing and does not clear the samples either.
    EXPECT_EQ(std::vector<uint8_t>(6, 0x77), out[0]);
    EXPECT_EQ(std::vector<uint8_t>(6, 0x77), out[1]);
  }
}

TEST(JpegWriter, FillJpegRowsRefusesInputItCannotConvertSafely) {
  const Bitmap good = makeBitmap(24, 3, 2, [](int, int) { return 0xFFFFFFu; });
  Bitmap wide = good;
  wide.info.bmiHeader.biWidth = 0;
  Bitmap topDown = good;
  topDown.info.bmiHeader.biHeight = -2;
  // Both rows share one buffer, so a single comparison after the loop covers them.
  std::vector<uint8_t> out(2 * 9, 0x77);
  uint8_t* rows[2] = {out.data(), out.data() + 9};
  const struct Case {
    const char* name;
    const BITMAPINFO* info;
    const void* pixels;
    // Three pixels need 3 * 3 = 9 bytes, so 9 is the smallest length accepted and 8 falls one
    // short.
    int rowLength;
    uint8_t* const* rows;
  } cases[] = {
      {"no description", nullptr, good.bits.data(), 9, rows},
      {"no pixels", &good.info, nullptr, 9, rows},
      {"no rows", &good.info, good.bits.data(), 9, nullptr},
      {"row length 0", &good.info, good.bits.data(), 0, rows},
      {"negative row length", &good.info, good.bits.data(), -9, rows},
      {"row length short of the width", &good.info, good.bits.data(), 8, rows},
      {"width 0", &wide.info, wide.bits.data(), 9, rows},
      {"negative height", &topDown.info, topDown.bits.data(), 9, rows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring error;
    EXPECT_FALSE(Engine::fillJpegRows(c.info, c.pixels, c.rowLength, c.rows, &error));
    EXPECT_EQ(L"Invalid input data", error);
    // The error text is optional for this function: a null pointer must still lead to a plain
    // false.
    EXPECT_FALSE(Engine::fillJpegRows(c.info, c.pixels, c.rowLength, c.rows, nullptr));
  }
  EXPECT_EQ(std::vector<uint8_t>(18, 0x77), out);
  // Without an error text a valid bitmap still converts.
  EXPECT_TRUE(Engine::fillJpegRows(&good.info, good.bits.data(), 9, rows, nullptr));
  // White pixels make every sample 0xFF, so a padding byte taken for colour would show.
  EXPECT_EQ(std::vector<uint8_t>(18, 0xFF), out);
}

TEST(JpegWriter, WrittenFilesDecodeToThePictureForEachDepth) {
  test::TempDir dir;
  const int w = 61, h = 47;  // odd: padded rows, partial JPEG blocks
  const struct Case {
    int depth;
    bool black;  // no conversion defined: the samples stay zero
  } cases[] = {{32, false}, {24, false}, {16, false}, {8, true}, {4, true}, {1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    const Bitmap b = makeBitmap(c.depth, w, h, [&](int x, int y) { return quadrant(x, y, w, h); });
    const std::string path = dir.file("picture " + std::to_string(c.depth) + ".jpg");
    // Stale text again, which a successful write has to clear.
    std::wstring error = L"left over";
    ASSERT_TRUE(Engine::writeJpeg(&b.info, b.bits.data(), 80, Engine::toWide(path), &error));
    EXPECT_EQ(L"", error);
    const test::DecodedJpeg jpeg = test::decodeJpeg(test::TempDir::read(path));
    ASSERT_TRUE(jpeg.ok) << jpeg.error;
    EXPECT_EQ(w, jpeg.width);
    EXPECT_EQ(h, jpeg.height);
    EXPECT_EQ(3, jpeg.components);
    EXPECT_FALSE(jpeg.progressive);
    // The four points, x 15 or 45 and y 11 or 35, lie well inside the quadrants, whose borders are
    // at x = 30 and y = 23. Lossy coding blurs colours near those borders, and it is also why the
    // colours are compared with a tolerance.
    for (int y : {h / 4, 3 * h / 4})
      for (int x : {w / 4, 3 * w / 4}) {
        const uint32_t expected = c.black ? 0u : quadrant(x, y, w, h);
        EXPECT_TRUE(test::closeColour(expected, jpeg.at(x, y), 12))
            << std::hex << "at " << x << "," << y << " expected " << expected << " got " << jpeg.at(x, y);
      }
  }
  // One file per case above; adding a depth changes this count.
  EXPECT_EQ(6u, namesIn(dir.path()).size());  // no temporary file left behind
}

TEST(JpegWriter, QualityRunsFromZeroToAHundred) {
  test::TempDir dir;
  const Bitmap b = makeBitmap(24, 40, 30, noise);
  // Starting from 0 makes the first round ask only for a non-empty file; each later one must be
  // strictly larger than the one before.
  size_t previous = 0;
  for (int quality : {0, 50, 100}) {
    SCOPED_TRACE(quality);
    const std::string path = dir.file("q" + std::to_string(quality) + ".jpg");
    std::wstring error;
    ASSERT_TRUE(Engine::writeJpeg(&b.info, b.bits.data(), quality, Engine::toWide(path), &error)) << error;
    const std::string bytes = test::TempDir::read(path);
    EXPECT_TRUE(test::decodeJpeg(bytes).ok);
    EXPECT_GT(bytes.size(), previous);  // a higher quality keeps more of the noise
    previous = bytes.size();
  }
}

TEST(JpegWriter, RefusedInputWritesNoFile) {
  test::TempDir dir;
  const std::string path = dir.file("refused.jpg");
  const std::wstring widePath = Engine::toWide(path);
  const Bitmap good = makeBitmap(24, 8, 8, noise);
  Bitmap zeroWidth = good;
  zeroWidth.info.bmiHeader.biWidth = 0;
  Bitmap topDown = good;
  topDown.info.bmiHeader.biHeight = -8;
  Bitmap oddDepth = good;
  oddDepth.info.bmiHeader.biBitCount = 15;
  // Wider than JPEG allows: libjpeg itself refuses it, through the error manager.
  const Bitmap tooWide = makeBitmap(32, 65501, 1, [](int, int) { return 0u; });
  const struct Case {
    const char* name;
    const Bitmap* bitmap;
    // False passes a null pixel pointer while the description stays valid.
    bool pixels;
    int quality;
    std::wstring path;
    std::wstring expected;
  } cases[] = {
      {"quality 101", &good, true, 101, widePath, L"Invalid input data"},
      {"quality -1", &good, true, -1, widePath, L"Invalid input data"},
      {"quality INT_MIN", &good, true, INT_MIN, widePath, L"Invalid input data"},
      {"no description", nullptr, true, 80, widePath, L"Invalid input data"},
      {"no pixels", &good, false, 80, widePath, L"Invalid input data"},
      {"empty path", &good, true, 80, L"", L"Invalid input data"},
      {"width 0", &zeroWidth, true, 80, widePath, L"Invalid input data"},
      {"top-down rows", &topDown, true, 80, widePath, L"Invalid input data"},
      {"bit count 15", &oddDepth, true, 80, widePath, L"Invalid bitmap bit count"},
      {"65501 pixels wide", &tooWide, true, 80, widePath,
       L"Cannot write " + widePath + L": Maximum supported image dimension is 65500 pixels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring error;
    // A case without a bitmap has no pixels to point to either, so both arguments are null there.
    EXPECT_FALSE(Engine::writeJpeg(c.bitmap ? &c.bitmap->info : nullptr,
                                   c.pixels && c.bitmap ? c.bitmap->bits.data() : nullptr, c.quality, c.path,
                                   &error));
    // Input refused by the writer's own checks gets the bare text, while a libjpeg failure is
    // prefixed with the path being written.
    EXPECT_EQ(c.expected, error);
    // The folder is checked after each case, so a leftover is pinned to the case that made it,
    // temporary files included.
    EXPECT_EQ(std::vector<std::string>{}, namesIn(dir.path()));
  }
  // Without a place for the error text nothing is written either.
  EXPECT_FALSE(Engine::writeJpeg(&good.info, good.bits.data(), 80, widePath, nullptr));
  EXPECT_EQ(std::vector<std::string>{}, namesIn(dir.path()));
}

TEST(JpegWriter, AFileThatCannotBeMadeIsNamed) {
  test::TempDir dir;
  const Bitmap b = makeBitmap(24, 8, 8, noise);
  // The parent folder does not exist, so the failure comes at opening, before libjpeg has anything
  // to write, and its text carries no libjpeg message.
  const std::wstring path = Engine::toWide(dir.file("missing folder/picture.jpg"));
  std::wstring error;
  EXPECT_FALSE(Engine::writeJpeg(&b.info, b.bits.data(), 80, path, &error));
  EXPECT_EQ(L"Cannot open " + path, error);
}

TEST(JpegWriter, AFullDiskFailsTheWriteAndKeepsTheOldFile) {
  test::TempDir dir;
  const std::string path = dir.file("screenshot.jpg");
  const Bitmap small = makeBitmap(24, 8, 8, [](int, int) { return 0x00FF00u; });
  std::wstring error;
  ASSERT_TRUE(Engine::writeJpeg(&small.info, small.bits.data(), 80, Engine::toWide(path), &error)) << error;
  // These bytes are the reference: each failed write below must leave the file identical to them.
  const std::string old = test::TempDir::read(path);

  const Bitmap big = makeBitmap(32, 300, 200, noise);
  for (rlim_t cap : {rlim_t(0), rlim_t(1000), rlim_t(65536 + 100)}) {  // headers, first buffer, last buffer
    SCOPED_TRACE(cap);
    bool written = true;
    {
      // The limit lives only in this inner block, so it is lifted before the checks and the file
      // reads that follow.
      test::ScopedFileSizeLimit limit(cap);
      written = Engine::writeJpeg(&big.info, big.bits.data(), 100, Engine::toWide(path), &error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(L"Cannot write " + Engine::toWide(path) + L": Output file write error --- out of disk space?", error);
    EXPECT_EQ(old, test::TempDir::read(path));
    EXPECT_EQ(std::vector<std::string>{"screenshot.jpg"}, namesIn(dir.path()));
  }
}

// A stream that takes at most `capacity` bytes, then writes fall short (or throw).
class LimitedStream : public Engine::cStream {
public:
  LimitedStream(size_t capacity, bool throws) : capacity_(capacity), throws_(throws) {}
  long size() override { return long(bytes.size()); }
  // The position cannot be moved: every call reports the end, and writes always append.
  long seek(long, int) override { return long(bytes.size()); }
  int read(void*, unsigned) override { return 0; }
  int write(const void* buffer, unsigned count) override {
    // This cannot wrap below zero, since write() never lets bytes grow beyond capacity_.
    const size_t room = capacity_ - bytes.size();
    // The throw comes before anything is appended, so the refused chunk leaves no part behind.
    if (count > room && throws_) throw std::bad_alloc();
    // With capacity 1000 and 600 bytes held, a write of 500 stores 400 and returns 400; that short
    // count is the caller's only sign of failure.
    const size_t put = count < room ? count : room;
    bytes.append(static_cast<const char*>(buffer), put);
    return int(put);
  }
  void close() override {}
  std::string bytes;

private:
  size_t capacity_;
  bool throws_;
};

TEST(JpegWriter, AStreamThatStopsTakingBytesFailsTheWrite) {
  const Bitmap big = makeBitmap(32, 300, 200, noise);
  {
    // A capacity no test reaches, so this run shows the picture is written whole when the stream
    // keeps up.
    LimitedStream all(SIZE_MAX / 2, false);
    std::wstring error;
    ASSERT_TRUE(Engine::writeJpeg(&big.info, big.bits.data(), 100, all, &error)) << error;
    ASSERT_GT(all.bytes.size(), 65536u + 100u);  // the cases below stop it at every stage
    const test::DecodedJpeg jpeg = test::decodeJpeg(all.bytes);
    ASSERT_TRUE(jpeg.ok) << jpeg.error;
    EXPECT_EQ(300, jpeg.width);
  }
  const struct Case {
    const char* name;
    size_t capacity;
    bool throws;
  } cases[] = {
      {"nothing taken", 0, false},
      {"the headers only", 1000, false},
      {"short of the last buffer", 65536 + 100, false},
      {"a write that throws", 1000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LimitedStream out(c.capacity, c.throws);
    std::wstring error;
    // The throwing case must also end in false: an exception leaving writeJpeg would fail the
    // test.
    EXPECT_FALSE(Engine::writeJpeg(&big.info, big.bits.data(), 100, out, &error));
    // A stream has no path, so libjpeg's text comes alone, without the prefix that the file
    // version adds.
    EXPECT_EQ(L"Output file write error --- out of disk space?", error);
  }
}

} // namespace
