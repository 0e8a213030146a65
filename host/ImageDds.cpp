// DDS decoding (our own code; no library reads DDS): the first surface of the
// file, uncompressed (16, 24 or 32 bits by channel masks, 8/16-bit luminance,
// 8-bit alpha) or DXT1, DXT3 and DXT5 blocks decompressed here; see Image.h.
// Mipmaps, cube faces and volume slices after the first surface are ignored.
#include "host/ImageDecoders.h"

#include <cstring>   // memcmp

namespace host {
namespace image {
namespace detail {
namespace {

// Offsets in the file: the magic "DDS ", then the 124-byte header, whose pixel
// format block starts at byte 76 of the file.
constexpr size_t kHeaderEnd = 128;
constexpr size_t kHeight = 12, kWidth = 16;
constexpr size_t kFormatFlags = 80, kFourCc = 84, kBitCount = 88;
constexpr size_t kRedMask = 92, kGreenMask = 96, kBlueMask = 100, kAlphaMask = 104;

// Pixel-format flags.
constexpr uint32_t kAlphaPixels = 0x1, kAlphaOnly = 0x2, kFourCcFlag = 0x4, kRgb = 0x40, kLuminance = 0x20000;

// One channel taken out of a pixel by its mask and stretched to 0..255.
struct Channel {
  uint32_t mask = 0;
  uint32_t shift = 0;
  uint32_t max = 0;   // the largest value the channel holds

  explicit Channel(uint32_t m) : mask(m) {
    if (mask == 0) return;
    while (((mask >> shift) & 1u) == 0) ++shift;
    max = mask >> shift;
  }
  uint32_t operator()(uint32_t pixel, uint32_t none) const {
    if (mask == 0) return none;
    const uint64_t v = (pixel & mask) >> shift;
    return uint32_t((v * 255 + max / 2) / max);
  }
};

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// 5:6:5 to 8 bits a channel, the top bits repeated into the low ones.
void expand565(uint32_t c, uint32_t rgb[3]) {
  const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  rgb[0] = r << 3 | r >> 2;
  rgb[1] = g << 2 | g >> 4;
  rgb[2] = b << 3 | b >> 2;
}

// The four colours of a DXT colour block; with fourColours false (DXT1 with
// c0 <= c1) the third is the midpoint and the fourth transparent black.
void blockColours(const uint8_t* block, bool alwaysFour, uint32_t out[4]) {
  const uint32_t c0 = le16(block), c1 = le16(block + 2);
  uint32_t a[3], b[3], m[3], n[3];
  expand565(c0, a);
  expand565(c1, b);
  const bool four = alwaysFour || c0 > c1;
  for (int i = 0; i < 3; ++i) {
    if (four) {
      m[i] = (2 * a[i] + b[i] + 1) / 3;
      n[i] = (a[i] + 2 * b[i] + 1) / 3;
    } else {
      m[i] = (a[i] + b[i]) / 2;
      n[i] = 0;
    }
  }
  out[0] = argb(255, a[0], a[1], a[2]);
  out[1] = argb(255, b[0], b[1], b[2]);
  out[2] = argb(255, m[0], m[1], m[2]);
  out[3] = four ? argb(255, n[0], n[1], n[2]) : 0;
}

// The eight alpha values of a DXT5 alpha block.
void blockAlphas(const uint8_t* block, uint32_t out[8]) {
  const uint32_t a0 = block[0], a1 = block[1];
  out[0] = a0;
  out[1] = a1;
  if (a0 > a1) {
    for (uint32_t i = 1; i < 7; ++i) out[i + 1] = ((7 - i) * a0 + i * a1 + 3) / 7;
  } else {
    for (uint32_t i = 1; i < 5; ++i) out[i + 1] = ((5 - i) * a0 + i * a1 + 2) / 5;
    out[6] = 0;
    out[7] = 255;
  }
}

// kind 1, 3 or 5: the DXT variant. blocks holds ceil(w/4) x ceil(h/4) blocks.
void decodeBlocks(const uint8_t* blocks, int kind, Image& out) {
  const uint32_t bw = (out.width + 3) / 4, bh = (out.height + 3) / 4;
  const size_t blockBytes = kind == 1 ? 8 : 16;
  for (uint32_t by = 0; by < bh; ++by)
    for (uint32_t bx = 0; bx < bw; ++bx) {
      const uint8_t* block = blocks + (size_t(by) * bw + bx) * blockBytes;
      const uint8_t* colour = kind == 1 ? block : block + 8;
      uint32_t colours[4];
      blockColours(colour, kind != 1, colours);
      uint32_t alphas[8] = {};
      uint64_t alphaBits = 0;
      if (kind == 5) {
        blockAlphas(block, alphas);
        for (int i = 0; i < 6; ++i) alphaBits |= uint64_t(block[2 + i]) << (8 * i);
      }
      const uint32_t indices = le32(colour + 4);
      for (uint32_t py = 0; py < 4; ++py)
        for (uint32_t px = 0; px < 4; ++px) {
          const uint32_t x = bx * 4 + px, y = by * 4 + py;
          if (x >= out.width || y >= out.height) continue;
          const uint32_t texel = py * 4 + px;
          uint32_t p = colours[(indices >> (2 * texel)) & 3];
          if (kind == 3) {
            const uint32_t a4 = (le16(block + 2 * py) >> (4 * px)) & 15;
            p = (p & 0xFFFFFFu) | (a4 * 17) << 24;
          } else if (kind == 5) {
            p = (p & 0xFFFFFFu) | alphas[(alphaBits >> (3 * texel)) & 7] << 24;
          }
          out.argb[size_t(y) * out.width + x] = p;
        }
    }
}

} // namespace

bool decodeDds(const uint8_t* d, size_t size, Image& out, std::string& error) {
  if (size < kHeaderEnd) {
    error = "truncated DDS data";
    return false;
  }
  if (le32(d + 4) != 124 || le32(d + 76) != 32) {
    error = "damaged DDS data (header sizes)";
    return false;
  }
  const uint64_t width = le32(d + kWidth), height = le32(d + kHeight);
  if (!dimensionsAllowed(width, height, "DDS", error)) return false;
  const uint32_t flags = le32(d + kFormatFlags);
  const uint8_t* pixels = d + kHeaderEnd;
  const uint64_t available = size - kHeaderEnd;

  int dxt = 0;
  uint32_t bits = 0;
  if (flags & kFourCcFlag) {
    const uint8_t* fourCc = d + kFourCc;
    if (std::memcmp(fourCc, "DXT1", 4) == 0)
      dxt = 1;
    else if (std::memcmp(fourCc, "DXT3", 4) == 0)
      dxt = 3;
    else if (std::memcmp(fourCc, "DXT5", 4) == 0)
      dxt = 5;
    else {
      // DXT2/DXT4 (premultiplied), DX10 headers and the rest.
      error = "DDS pixel format " + std::string(reinterpret_cast<const char*>(fourCc), 4) + " is not supported";
      for (char& c : error)
        if (c < 0x20 || c > 0x7E) c = '?';
      return false;
    }
  } else if (flags & (kRgb | kLuminance | kAlphaOnly)) {
    bits = le32(d + kBitCount);
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
      error = "DDS pixel size " + std::to_string(bits) + " bits is not supported";
      return false;
    }
  } else {
    error = "damaged DDS data (no pixel format)";
    return false;
  }

  // The first surface's bytes must all be there.
  const uint64_t needed = dxt ? ((width + 3) / 4) * ((height + 3) / 4) * (dxt == 1 ? 8u : 16u)
                              : width * height * (bits / 8);
  if (needed > available) {
    error = "truncated DDS data";
    return false;
  }

  out.width = uint32_t(width);
  out.height = uint32_t(height);
  out.argb.assign(size_t(width) * size_t(height), 0u);
  if (dxt) {
    decodeBlocks(pixels, dxt, out);
    return true;
  }

  const uint32_t bytes = bits / 8;
  const bool hasAlpha = (flags & (kAlphaPixels | kAlphaOnly)) != 0;
  const Channel alpha(hasAlpha ? le32(d + kAlphaMask) : 0);
  if (flags & kRgb) {
    const Channel red(le32(d + kRedMask)), green(le32(d + kGreenMask)), blue(le32(d + kBlueMask));
    for (size_t i = 0; i < out.argb.size(); ++i) {
      const uint8_t* p = pixels + i * bytes;
      uint32_t v = 0;
      for (uint32_t k = 0; k < bytes; ++k) v |= uint32_t(p[k]) << (8 * k);
      out.argb[i] = argb(alpha(v, 255), red(v, 0), green(v, 0), blue(v, 0));
    }
  } else if (flags & kLuminance) {
    const Channel grey(le32(d + kRedMask));
    for (size_t i = 0; i < out.argb.size(); ++i) {
      const uint8_t* p = pixels + i * bytes;
      uint32_t v = 0;
      for (uint32_t k = 0; k < bytes; ++k) v |= uint32_t(p[k]) << (8 * k);
      const uint32_t l = grey(v, 0);
      out.argb[i] = argb(alpha(v, 255), l, l, l);
    }
  } else {
    // Alpha only: black with the file's alpha, as Direct3D's A8 reads.
    for (size_t i = 0; i < out.argb.size(); ++i) {
      const uint8_t* p = pixels + i * bytes;
      uint32_t v = 0;
      for (uint32_t k = 0; k < bytes; ++k) v |= uint32_t(p[k]) << (8 * k);
      out.argb[i] = argb(alpha(v, 255), 0, 0, 0);
    }
  }
  return true;
}

} // namespace detail
} // namespace image
} // namespace host
