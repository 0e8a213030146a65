// Image decoding: every format from files made here, alpha 255 for formats
// without alpha, truncated and damaged files refused, sizes capped, and the
// formats the game does not decode named as such. DDS forms (uncompressed by
// channel masks and DXT blocks) against values worked out by hand.
#include "host/Image.h"

#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>   // abs
#include <string>
#include <vector>

namespace {

using host::image::Format;
using host::image::Image;
using test::Bytes;

// The check is non-fatal, so after a failed decode the caller still receives the image. Tests that
// loop over pixels assert the dimensions or pixel count first, so that a failure cannot index past
// the end.
Image decodeOk(const Bytes& bytes) {
  Image image;
  std::string error;
  EXPECT_TRUE(host::image::decode(bytes.data(), bytes.size(), image, error)) << error;
  return image;
}

// Besides returning the message, this holds decode to leaving nothing behind when it refuses: no
// pixels and a width of zero.
std::string decodeError(const Bytes& bytes) {
  Image image;
  std::string error;
  EXPECT_FALSE(host::image::decode(bytes.data(), bytes.size(), image, error));
  EXPECT_TRUE(image.argb.empty());
  EXPECT_EQ(image.width, 0u);
  return error;
}

// Both channels become int before the subtraction, since unsigned values would wrap when b's
// channel is the larger.
int channelDiff(uint32_t a, uint32_t b, int shift) {
  return std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
}

// Two flat 8x8 blocks, which JPEG keeps almost exactly, with alpha that varies.
std::vector<uint32_t> blocks() {
  std::vector<uint32_t> p(16 * 8);
  // Alpha is (16x + 7y) mod 256, which is zero at x = 0, y = 0 and nowhere else in the 16x8 image.
  // That one pixel is what the transparent JNG case relies on.
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 16; ++x)
      p[y * 16 + x] = ((x * 16 + y * 7) & 0xFF) << 24 | (x < 8 ? 0xC8281Eu : 0x145ADCu);
  return p;
}

TEST(Image, DecodesEveryFormatFromFilesMadeHere) {
  // A row of seven 24-bit pixels is 21 bytes, which BMP pads to 24, so a reader that ignores the
  // padding slips further with each row.
  const std::vector<uint32_t> pattern = test::testPattern(7, 5);   // odd sizes: row padding
  const std::vector<uint32_t> flat = blocks();
  struct Case {
    const char* name;
    Bytes bytes;
    Format format;
    const std::vector<uint32_t>* expected;
    uint32_t width, height;
    // Largest difference allowed in a colour channel. The lossless formats must match exactly;
    // JPEG data may be off by 3.
    int colourTolerance;
    // Exact compares with the source alpha and Opaque wants 255 everywhere. ZeroWhereTransparent
    // is Exact, except that a pixel whose source alpha is 0 must come back as 0 in all four
    // channels.
    enum { Exact, Opaque, ZeroWhereTransparent } alpha;
    bool greyFromGreen;
  };
  const Case cases[] = {
      {"PNG RGBA", test::makePng(7, 5, pattern), Format::Png, &pattern, 7, 5, 0, Case::Exact, false},
      {"PNG RGB", test::makePng(7, 5, pattern, test::PngKind::Rgb8), Format::Png, &pattern, 7, 5, 0, Case::Opaque, false},
      {"PNG grey", test::makePng(7, 5, pattern, test::PngKind::Grey8), Format::Png, &pattern, 7, 5, 0, Case::Opaque, true},
      {"PNG palette with tRNS", test::makePng(7, 5, pattern, test::PngKind::PaletteAlpha), Format::Png, &pattern, 7, 5,
       0, Case::Exact, false},
      {"PNG 16-bit", test::makePng(7, 5, pattern, test::PngKind::Rgba16), Format::Png, &pattern, 7, 5, 0, Case::Exact,
       false},
      {"BMP 24-bit", test::makeBmp(7, 5, pattern, 24), Format::Bmp, &pattern, 7, 5, 0, Case::Opaque, false},
      // BI_RGB's fourth byte is spare, not alpha.
      {"BMP 32-bit", test::makeBmp(7, 5, pattern, 32), Format::Bmp, &pattern, 7, 5, 0, Case::Opaque, false},
      {"BMP 24-bit top-down", test::makeBmp(7, 5, pattern, 24, true), Format::Bmp, &pattern, 7, 5, 0, Case::Opaque,
       false},
      {"TGA 24-bit", test::makeTga(7, 5, pattern, 24, false), Format::Tga, &pattern, 7, 5, 0, Case::Opaque, false},
      {"TGA 32-bit run-length", test::makeTga(16, 8, flat, 32, true), Format::Tga, &flat, 16, 8, 0, Case::Exact, false},
      {"JPEG", test::makeJpeg(16, 8, flat), Format::Jpeg, &flat, 16, 8, 3, Case::Opaque, false},
      {"JNG with alpha", test::makeJng(16, 8, flat, true), Format::Jng, &flat, 16, 8, 3, Case::ZeroWhereTransparent,
       false},
      {"JNG without alpha", test::makeJng(16, 8, flat, false), Format::Jng, &flat, 16, 8, 3, Case::Opaque, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host::image::detect(c.bytes.data(), c.bytes.size()), c.format);
    const Image image = decodeOk(c.bytes);
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    // This must stop the test when it fails, because the loop below uses the same index for the
    // decoded and the expected pixels.
    ASSERT_EQ(image.argb.size(), size_t(c.width) * c.height);
    // Differences are gathered over the whole image, so a bad format gives one or two failures
    // under its name instead of one per pixel.
    int worstColour = 0, wrongAlpha = 0;
    for (size_t i = 0; i < image.argb.size(); ++i) {
      const uint32_t want = (*c.expected)[i], got = image.argb[i];
      const uint32_t wantAlpha = want >> 24, gotAlpha = got >> 24;
      // The first pixel of the flat blocks is 0x00C8281E, but the JNG must give 0x00000000. Its
      // colour is therefore left out of the comparison below.
      if (c.alpha == Case::ZeroWhereTransparent && wantAlpha == 0) {
        wrongAlpha += got != 0;
        continue;
      }
      wrongAlpha += gotAlpha != (c.alpha == Case::Opaque ? 255u : wantAlpha);
      // Multiplying by 0x010101 copies green into all three channels: 0x5A becomes 0x5A5A5A. The
      // reference then has no alpha, which does no harm as the shifts below cover colour alone.
      const uint32_t reference = c.greyFromGreen ? ((want >> 8) & 0xFF) * 0x010101u : want;
      for (int shift : {16, 8, 0}) {
        const int d = channelDiff(reference, got, shift);
        if (d > worstColour) worstColour = d;
      }
    }
    EXPECT_EQ(wrongAlpha, 0);
    EXPECT_LE(worstColour, c.colourTolerance);
  }
}

TEST(Image, RefusesTruncatedFiles) {
  const std::vector<uint32_t> pattern = test::testPattern(9, 6);
  const std::vector<uint32_t> flat = blocks();
  const struct {
    const char* name;
    Bytes bytes;
  } files[] = {
      {"PNG", test::makePng(9, 6, pattern)},
      {"JPEG", test::makeJpeg(16, 8, flat)},
      {"BMP", test::makeBmp(9, 6, pattern, 24)},
      {"TGA", test::makeTga(9, 6, pattern, 32, false)},
      {"TGA run-length", test::makeTga(16, 8, flat, 32, true)},
      {"JNG", test::makeJng(16, 8, flat, true)},
  };
  for (const auto& f : files) {
    // The whole file decodes; any shorter prefix past the signature does not.
    decodeOk(f.bytes);
    // The cuts run from one missing byte down to 8, which is just the signature of a PNG or JNG.
    // The size_t casts are needed because a braced list in a range-for must have a single element
    // type.
    for (size_t keep : {f.bytes.size() - 1, f.bytes.size() - 5, f.bytes.size() / 2, size_t(20), size_t(8)}) {
      SCOPED_TRACE(std::string(f.name) + " cut to " + std::to_string(keep));
      const Bytes cut(f.bytes.begin(), f.bytes.begin() + long(keep));
      EXPECT_FALSE(decodeError(cut).empty());
    }
  }
}

TEST(Image, RefusesDamagedChunksAndHeaders) {
  const std::vector<uint32_t> flat = blocks();
  // The signature takes 8 bytes and the JHDR chunk 28 (length 4, type 4, data 16, CRC 4). The next
  // chunk starts at 36 and its data at 44, so byte 50 lies inside that data.
  Bytes jng = test::makeJng(16, 8, flat, true);
  jng[50] ^= 0x01;   // inside the JDAT data: the chunk's CRC no longer matches
  EXPECT_NE(decodeError(jng).find("checksum"), std::string::npos);

  Bytes png = test::makePng(4, 4, test::testPattern(4, 4));
  // Height is big-endian at bytes 20 to 23, so flipping this bit turns 4 into 0x10000004. The CRC
  // no longer matches either, so the test accepts whatever message results.
  png[20] ^= 0x10;   // the IHDR's height
  EXPECT_FALSE(decodeError(png).empty());

  // The JNG's JPEG stream says another size than its header.
  Bytes mismatch = test::makeJng(16, 8, flat, false);
  mismatch[19] = 9;   // JHDR width 16 -> 9, then the CRC mended so only the size is wrong
  {
    Bytes fixed = mismatch;
    // recompute the JHDR chunk CRC (type at 12, data 16 bytes, CRC at 32)
    uint32_t crc = 0xFFFFFFFFu;
    // A chunk's CRC covers its type and data but not its length, hence bytes 12 to 31.
    for (size_t i = 12; i < 32; ++i) {
      crc ^= fixed[i];
      // This is the bitwise form of the CRC. 0u - (crc & 1u) is all ones when the low bit is set
      // and zero otherwise, so the polynomial is applied without a branch.
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    // PNG-style chunks store the CRC high byte first: k = 0 takes bits 24 to 31.
    for (int k = 0; k < 4; ++k) fixed[32 + k] = uint8_t(crc >> (24 - 8 * k));
    EXPECT_NE(decodeError(fixed).find("size"), std::string::npos);
  }
}

TEST(Image, CapsDimensions) {
  // Headers alone that claim 9000 pixels across; the decoders must refuse
  // them before allocating anything for the pixels.
  Bytes png = test::makePng(1, 1, {0xFF000000u});
  // PNG keeps the width big-endian at bytes 16 to 19, and 0x2328 is 9000, a little over the limit
  // of 8192.
  png[16] = 0;
  png[17] = 0;
  png[18] = 0x23;
  png[19] = 0x28;   // width 9000
  EXPECT_FALSE(decodeError(png).empty());

  Bytes bmp = test::makeBmp(1, 1, {0xFF000000u}, 24);
  // BMP is little-endian, so the low byte 0x28 comes first. The upper two bytes of the width are
  // already zero, as the file was made one pixel wide.
  bmp[18] = 0x28;
  bmp[19] = 0x23;   // width 9000
  EXPECT_NE(decodeError(bmp).find("too large"), std::string::npos);

  Bytes tga = test::makeTga(1, 1, {0xFF000000u}, 24, false);
  // TGA has a 16-bit little-endian width here, so these two bytes are the whole field.
  tga[12] = 0x28;
  tga[13] = 0x23;
  EXPECT_NE(decodeError(tga).find("too large"), std::string::npos);

  Bytes jpeg = test::makeJpeg(16, 8, blocks());
  // The frame header's width field (SOF0: FF C0, length, precision, height, width).
  for (size_t i = 0; i + 9 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      // Counting from the marker at i, the length is at i + 2, precision at i + 4, height at i + 5
      // and width at i + 7, high byte first.
      jpeg[i + 7] = 0x23;
      jpeg[i + 8] = 0x28;
      break;
    }
  EXPECT_NE(decodeError(jpeg).find("too large"), std::string::npos);
}

TEST(Image, NamesFormatsItDoesNotDecode) {
  Bytes pvr(64, 0);
  pvr[44] = 'P';
  pvr[45] = 'V';
  pvr[46] = 'R';
  pvr[47] = '!';
  // One 4x4 block of this kind is 16 bytes, so the pixel data is complete and the refusal has to
  // come from the format.
  const Bytes dds = test::makeDdsBlocks(4, 4, "DXT2", Bytes(16, 0));
  const Bytes noise = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  struct Case {
    const char* name;
    Bytes bytes;
    Format format;
    const char* error;
  };
  const Case cases[] = {
      {"PowerVR", pvr, Format::PowerVr, "PowerVR images are not supported"},
      {"DDS premultiplied", dds, Format::Dds, "DDS pixel format DXT2 is not supported"},
      {"noise", noise, Format::Unknown, "unknown image format"},
      {"empty", {}, Format::Unknown, "no image data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For the empty case data() may be a null pointer, so detect and decode must both cope with
    // null and a size of zero.
    EXPECT_EQ(host::image::detect(c.bytes.data(), c.bytes.size()), c.format);
    Image image;
    std::string error;
    EXPECT_FALSE(host::image::decode(c.bytes.data(), c.bytes.size(), image, error));
    EXPECT_EQ(error, c.error);
  }
  // A PNG signature wins over a PowerVR tag, as in the game's own order.
  Bytes png = test::makePng(8, 8, test::testPattern(8, 8));
  // The copy below writes bytes 44 to 47, so the file has to reach that far. Only detection is
  // tried afterwards, because the overwrite damages the PNG's contents.
  ASSERT_GT(png.size(), 48u);
  std::copy(pvr.begin() + 44, pvr.begin() + 48, png.begin() + 44);
  EXPECT_EQ(host::image::detect(png.data(), png.size()), Format::Png);
}

TEST(Image, DecodesUncompressedDdsFormsByTheirChannelMasks) {
  const std::vector<uint32_t> pattern = test::testPattern(7, 5);
  enum AlphaRule { Exact, Opaque, OneBit, FourBits };
  struct Case {
    const char* name;
    test::DdsKind kind;
    // Five bits give levels about 8 apart and four bits give levels 17 apart (15 x 17 = 255), so a
    // stored colour may come back that far from its source. Full 8-bit channels must be exact.
    int colourTolerance;   // from the channel's bit count
    AlphaRule alpha;
    bool greyFromGreen;
    bool black;            // alpha-only: no colour
  };
  const Case cases[] = {
      {"A8R8G8B8", test::DdsKind::A8R8G8B8, 0, Exact, false, false},
      {"X8R8G8B8", test::DdsKind::X8R8G8B8, 0, Opaque, false, false},
      {"R8G8B8", test::DdsKind::R8G8B8, 0, Opaque, false, false},
      {"A8B8G8R8", test::DdsKind::A8B8G8R8, 0, Exact, false, false},
      {"R5G6B5", test::DdsKind::R5G6B5, 8, Opaque, false, false},
      {"A1R5G5B5", test::DdsKind::A1R5G5B5, 8, OneBit, false, false},
      {"A4R4G4B4", test::DdsKind::A4R4G4B4, 17, FourBits, false, false},
      {"L8", test::DdsKind::L8, 0, Opaque, true, false},
      {"A8", test::DdsKind::A8, 0, Exact, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = test::makeDds(7, 5, pattern, c.kind);
    EXPECT_EQ(host::image::detect(file.data(), file.size()), Format::Dds);
    const Image image = decodeOk(file);
    ASSERT_EQ(image.width, 7u);
    ASSERT_EQ(image.height, 5u);
    int worstColour = 0, wrongAlpha = 0;
    for (size_t i = 0; i < image.argb.size(); ++i) {
      const uint32_t want = pattern[i], got = image.argb[i];
      const uint32_t a = want >> 24;
      uint32_t wantAlpha = a;
      if (c.alpha == Opaque) wantAlpha = 255;
      // One bit keeps just the top bit of alpha: 128 becomes 255 and 127 becomes 0.
      if (c.alpha == OneBit) wantAlpha = a >= 128 ? 255 : 0;
      // Four bits keep the high nibble, spread back over 0 to 255: 0x9C gives 9 x 17 = 153.
      if (c.alpha == FourBits) wantAlpha = (a >> 4) * 17;
      wrongAlpha += (got >> 24) != wantAlpha;
      const uint32_t reference = c.black ? 0u : c.greyFromGreen ? ((want >> 8) & 0xFF) * 0x010101u : want;
      for (int shift : {16, 8, 0}) worstColour = std::max(worstColour, channelDiff(reference, got, shift));
    }
    EXPECT_EQ(wrongAlpha, 0);
    EXPECT_LE(worstColour, c.colourTolerance);
  }
}

TEST(Image, DecodesDxtBlocks) {
  // Colour block: c0, c1 (5:6:5), then 2-bit indices, texel t at bits 2t..2t+1;
  // 0xE4 gives the indices 0, 1, 2, 3 along each row.
  const Bytes redBlue = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};   // c0 > c1: four colours
  const Bytes blueRed = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0xE4, 0xE4, 0xE4};   // c0 <= c1: three and transparent
  // Indices 2 and 3 lie a third and two thirds of the way from c0 to c1. For index 2, red is 2 x
  // 255 / 3 = 170 (0xAA) and blue is 255 / 3 = 85 (0x55).
  const uint32_t fourColours[4] = {0xFFFF0000u, 0xFF0000FFu, 0xFFAA0055u, 0xFF5500AAu};
  // Index 2 is the midpoint, with 127.5 cut down to 127 (0x7F), and index 3 is transparent black.
  const uint32_t threeColours[4] = {0xFF0000FFu, 0xFFFF0000u, 0xFF7F007Fu, 0x00000000u};

  // DXT3: sixteen 4-bit alphas first; texel t gets alpha t x 17.
  Bytes dxt3 = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
  dxt3.insert(dxt3.end(), blueRed.begin(), blueRed.end());   // DXT3 colour is always four colours

  // DXT5: alphas 255 and 0 (eight steps), then 3-bit indices, texel t -> t % 8.
  Bytes dxt5 = {255, 0};
  uint64_t bits = 0;
  // Sixteen 3-bit indices fill 48 bits, lowest texel first. Texel 9, for example, puts index 1 at
  // bit 27.
  for (int t = 0; t < 16; ++t) bits |= uint64_t(t % 8) << (3 * t);
  // The 48 bits go out as six bytes, low byte first, which with the two end alphas makes the
  // 8-byte alpha half of the block.
  for (int i = 0; i < 6; ++i) dxt5.push_back(uint8_t(bits >> (8 * i)));
  dxt5.insert(dxt5.end(), redBlue.begin(), redBlue.end());
  // Indices 2 to 7 step down in sevenths, rounded to nearest: index 2 is 6 x 255 / 7 = 218.6, so
  // 219, and index 7 is 255 / 7 = 36.4, so 36.
  const uint32_t steps[8] = {255, 0, 219, 182, 146, 109, 73, 36};

  for (int t = 0; t < 16; ++t) {
    SCOPED_TRACE("texel " + std::to_string(t));
    const uint32_t x = uint32_t(t % 4), y = uint32_t(t / 4);
    const Image one = decodeOk(test::makeDdsBlocks(4, 4, "DXT1", redBlue));
    EXPECT_EQ(one.argb[y * 4 + x], fourColours[x]);
    const Image three = decodeOk(test::makeDdsBlocks(4, 4, "DXT1", blueRed));
    EXPECT_EQ(three.argb[y * 4 + x], threeColours[x]);
    const Image explicitAlpha = decodeOk(test::makeDdsBlocks(4, 4, "DXT3", dxt3));
    // These are the bytes that gave three colours and a transparent one in DXT1. Read as four
    // colours, index 2 is two parts blue to one part red, 0x5500AA.
    const uint32_t blueRedFour[4] = {0xFF0000FFu, 0xFFFF0000u, 0xFF5500AAu, 0xFFAA0055u};
    // The conversion to uint32_t comes before the shift because texel 15 has alpha 255, and 255 <<
    // 24 does not fit in an int.
    EXPECT_EQ(explicitAlpha.argb[y * 4 + x], (blueRedFour[x] & 0xFFFFFFu) | uint32_t(t * 17) << 24);
    const Image interpolated = decodeOk(test::makeDdsBlocks(4, 4, "DXT5", dxt5));
    EXPECT_EQ(interpolated.argb[y * 4 + x], (fourColours[x] & 0xFFFFFFu) | steps[t % 8] << 24);
  }

  // Sizes that are not multiples of 4 use the blocks' top-left parts: 5 x 3 is
  // two blocks across, one down.
  Bytes twoBlocks = redBlue;
  twoBlocks.insert(twoBlocks.end(), blueRed.begin(), blueRed.end());
  const Image partial = decodeOk(test::makeDdsBlocks(5, 3, "DXT1", twoBlocks));
  ASSERT_EQ(partial.argb.size(), 15u);
  // Pixel 3 is the last column of the first block and pixel 4 the first column of the second. Rows
  // advance by the image width of 5, not by the 8 columns the blocks cover, so 2 * 5 + 4 is the
  // last pixel.
  EXPECT_EQ(partial.argb[3], fourColours[3]);
  EXPECT_EQ(partial.argb[4], threeColours[0]);
  EXPECT_EQ(partial.argb[2 * 5 + 4], threeColours[0]);
}

TEST(Image, RefusesShortOrDamagedDdsFiles) {
  const std::vector<uint32_t> pattern = test::testPattern(6, 4);
  const Bytes rgba = test::makeDds(6, 4, pattern, test::DdsKind::A8R8G8B8);
  // An 8x8 image has four DXT5 blocks of 16 bytes, so 64 bytes is exactly enough and dropping one
  // makes it short.
  const Bytes dxt = test::makeDdsBlocks(8, 8, "DXT5", Bytes(64, 0));
  Bytes noFormat = rgba;
  // Bytes 80 to 83 are the pixel format's flags. With all of them clear, nothing says whether the
  // data is masks or blocks.
  noFormat[80] = noFormat[81] = noFormat[82] = noFormat[83] = 0;
  Bytes oddBits = rgba;
  // This is the low byte of the bit count, which was 32.
  oddBits[88] = 12;
  Bytes wrongHeaderSize = rgba;
  // The header's own size field, which must be 124 in a DDS file.
  wrongHeaderSize[4] = 100;
  Bytes huge = dxt;
  // The width is little-endian, so a 1 in its third byte means 65536. The file also has far too
  // little data for that width, so the expected message requires the size limit to be checked
  // before the data length.
  huge[16] = 0x00;
  huge[17] = 0x00;
  huge[18] = 0x01;   // width 65536
  const struct {
    const char* name;
    Bytes bytes;
    const char* error;
  } cases[] = {
      {"pixels cut short", Bytes(rgba.begin(), rgba.end() - 1), "truncated DDS data"},
      {"blocks cut short", Bytes(dxt.begin(), dxt.end() - 1), "truncated DDS data"},
      {"header cut short", Bytes(rgba.begin(), rgba.begin() + 100), "truncated DDS data"},
      {"no pixel format", noFormat, "damaged DDS data (no pixel format)"},
      {"12-bit pixels", oddBits, "DDS pixel size 12 bits is not supported"},
      {"header size", wrongHeaderSize, "damaged DDS data (header sizes)"},
      {"too wide", huge, "DDS image too large (65536x8; the limit is 8192)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeError(c.bytes), c.error);
  }
}

TEST(Image, JpegMayCarryBytesAfterItsEnd) {
  Bytes jpeg = test::makeJpeg(16, 8, blocks());
  // These bytes follow the complete image, so the decoder has to stop at the end of the JPEG
  // stream and not treat leftovers as damage.
  jpeg.insert(jpeg.end(), {0x00, 0x11, 0x22});
  EXPECT_EQ(decodeOk(jpeg).width, 16u);
}

} // namespace
