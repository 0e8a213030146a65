// Image files made in code; see ImageFixtures.h.
#include "support/ImageFixtures.h"

#include <cstdio>   // jpeglib.h needs FILE
#include <jpeglib.h>
#include <zlib.h>

#include <cstdlib>   // free
#include <map>
#include <stdexcept>

namespace test {
namespace {

// Encodes pixel arrays as image files in memory, appending header fields and samples to one
// growing byte vector. The byte-order helpers at the bottom serve the format writers: big-endian
// for the chunked PNG and JNG, little-endian for BMP, TGA and DDS. PNG and JNG share the chunk and
// zlib helpers, and JNG embeds the output of the JPEG encoder. Callers must pass at least w * h
// pixels, as the row loops index the array without checking its length.
void put32be(Bytes& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
// Only the low 16 bits are written, which put32le relies on: 0x12345678 comes out as 78 56 34 12.
void put16le(Bytes& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put32le(Bytes& out, uint32_t v) {
  put16le(out, v);
  put16le(out, v >> 16);
}

// One PNG-style chunk: length, type, data, CRC over type and data.
void chunk(Bytes& out, const char* type, const Bytes& data) {
  put32be(out, uint32_t(data.size()));
  // Marks the type field, so that the CRC below leaves out the length before it.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), out.data() + start, uInt(out.size() - start));
  put32be(out, uint32_t(crc));
}

Bytes deflate(const Bytes& raw) {
  // size goes in as the capacity, the worst case for this input, and comes back as the length
  // actually written; the buffer is then cut to it.
  uLongf size = compressBound(uLong(raw.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9) != Z_OK) throw std::runtime_error("zlib");
  out.resize(size);
  return out;
}

uint8_t channel(uint32_t argb, int shift) { return uint8_t(argb >> shift); }


} // namespace

std::vector<uint32_t> testPattern(uint32_t w, uint32_t h) {
  std::vector<uint32_t> p(size_t(w) * h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      // Alpha wraps at 256: x=1, y=2 gives 37 + 182 + 13 = 232.
      const uint32_t a = (x * 37 + y * 91 + 13) & 0xFF;
      // Red spreads over the full range across the width, so w=4 gives 0, 85, 170, 255. A width of
      // one divides by 1 instead of 0; green does the same with the height.
      const uint32_t r = (x * 255) / (w > 1 ? w - 1 : 1);
      const uint32_t g = (y * 255) / (h > 1 ? h - 1 : 1);
      const uint32_t b = ((x + y) * 40 + 7) & 0xFF;
      p[size_t(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
    }
  return p;
}

Bytes makePng(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, PngKind kind) {
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  uint8_t colourType = 6, depth = 8;
  switch (kind) {
    case PngKind::Rgba8: break;
    case PngKind::Rgb8: colourType = 2; break;
    case PngKind::Grey8: colourType = 0; break;
    case PngKind::PaletteAlpha: colourType = 3; break;
    case PngKind::Rgba16: depth = 16; break;
  }
  Bytes ihdr;
  put32be(ihdr, w);
  put32be(ihdr, h);
  ihdr.insert(ihdr.end(), {depth, colourType, 0, 0, 0});
  chunk(out, "IHDR", ihdr);

  // Maps a whole ARGB value to its index, so two pixels of equal colour but different alpha get
  // separate entries.
  std::map<uint32_t, uint8_t> palette;
  if (kind == PngKind::PaletteAlpha) {
    for (uint32_t c : argb)
      if (!palette.count(c)) {
        // Checked only when a new colour arrives, so exactly 256 colours pass and the index still
        // fits in a byte.
        if (palette.size() == 256) throw std::runtime_error("more than 256 colours");
        const uint8_t index = uint8_t(palette.size());
        palette[c] = index;
      }
    Bytes plte(palette.size() * 3), trns(palette.size());
    // The map iterates in colour order while indices follow first appearance, so each entry is
    // placed by its stored index.
    for (const auto& e : palette) {
      plte[e.second * 3 + 0] = channel(e.first, 16);
      plte[e.second * 3 + 1] = channel(e.first, 8);
      plte[e.second * 3 + 2] = channel(e.first, 0);
      trns[e.second] = channel(e.first, 24);
    }
    // PNG requires the palette before its transparency table, and both before the image data.
    chunk(out, "PLTE", plte);
    chunk(out, "tRNS", trns);
  }

  Bytes raw;
  for (uint32_t y = 0; y < h; ++y) {
    raw.push_back(0);   // filter: none
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t c = argb[size_t(y) * w + x];
      switch (kind) {
        case PngKind::Rgba8: raw.insert(raw.end(), {channel(c, 16), channel(c, 8), channel(c, 0), channel(c, 24)}); break;
        case PngKind::Rgb8: raw.insert(raw.end(), {channel(c, 16), channel(c, 8), channel(c, 0)}); break;
        case PngKind::Grey8: raw.push_back(channel(c, 8)); break;
        case PngKind::PaletteAlpha: raw.push_back(palette[c]); break;
        case PngKind::Rgba16:
          // Writing a byte twice scales it exactly to 16 bits: 0x80 becomes 0x8080 and 0xFF
          // becomes 0xFFFF. The shift order yields red, green, blue, then alpha.
          for (int shift : {16, 8, 0, 24}) raw.insert(raw.end(), {channel(c, shift), channel(c, shift)});
          break;
      }
    }
  }
  chunk(out, "IDAT", deflate(raw));
  chunk(out, "IEND", {});
  return out;
}

Bytes makeJpeg(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, int quality) {
  Bytes rgb;
  for (uint32_t c : argb) rgb.insert(rgb.end(), {channel(c, 16), channel(c, 8), channel(c, 0)});
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);   // fixture data cannot fail; libjpeg exits if it does
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the buffer and may replace it while it grows; pointer and size are final
  // only after jpeg_finish_compress.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs in_color_space set beforehand, and must precede the quality and sampling settings
  // because it resets them.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // Full-resolution colour, so flat blocks come back within a step or two.
  for (int i = 0; i < cinfo.num_components; ++i) {
    cinfo.comp_info[i].h_samp_factor = 1;
    cinfo.comp_info[i].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  // jpeg_write_scanlines advances next_scanline, which moves the loop on.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = &rgb[size_t(cinfo.next_scanline) * w * 3];
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  // Destroying the compressor doesn't release the memory destination's buffer, so it is freed
  // here, after the copy.
  std::free(buffer);
  return out;
}

Bytes makeBmp(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, int bits, bool topDown) {
  // Rows are padded to whole 32-bit words: w=3 at 24 bits is 72 bits, (72 + 31) / 32 = 3 words, 12
  // bytes.
  const uint32_t rowBytes = (w * uint32_t(bits) + 31) / 32 * 4;
  const uint32_t pixelBytes = rowBytes * h;
  Bytes out = {'B', 'M'};
  put32le(out, 14 + 40 + pixelBytes);
  put32le(out, 0);
  put32le(out, 14 + 40);
  put32le(out, 40);
  put32le(out, w);
  // A negative height marks top-down rows: h=2 is stored as 0xFFFFFFFE.
  put32le(out, topDown ? uint32_t(-int32_t(h)) : h);
  put16le(out, 1);
  put16le(out, uint32_t(bits));
  put32le(out, 0);   // BI_RGB
  put32le(out, pixelBytes);
  put32le(out, 2835);
  put32le(out, 2835);
  put32le(out, 0);
  put32le(out, 0);
  for (uint32_t r = 0; r < h; ++r) {
    // Bottom-up files begin with the last picture row, so r=0 reads y = h - 1.
    const uint32_t y = topDown ? r : h - 1 - r;
    const size_t start = out.size();
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t c = argb[size_t(y) * w + x];
      out.insert(out.end(), {channel(c, 0), channel(c, 8), channel(c, 16)});
      if (bits == 32) out.push_back(channel(c, 24));
    }
    // Fills the row with zeros up to rowBytes; at 32 bits there is nothing to add.
    out.resize(start + rowBytes, 0);
  }
  return out;
}

Bytes makeTga(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, int bits, bool rle) {
  // Image type 2 is plain true colour and 10 its run-length form. These 12 bytes and the 6 that
  // follow make up the 18-byte header.
  Bytes out = {0, 0, uint8_t(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
  put16le(out, w);
  put16le(out, h);
  out.push_back(uint8_t(bits));
  out.push_back(uint8_t(0x20 | (bits == 32 ? 8 : 0)));   // top-left origin, alpha bits
  auto pixel = [&](uint32_t c) {
    out.insert(out.end(), {channel(c, 0), channel(c, 8), channel(c, 16)});
    if (bits == 32) out.push_back(channel(c, 24));
  };
  if (!rle) {
    for (uint32_t c : argb) pixel(c);
    return out;
  }
  // Runs of equal pixels as run packets, everything else as raw packets of one.
  size_t i = 0;
  while (i < argb.size()) {
    // A packet holds at most 128 pixels, so 300 equal ones split into 128, 128 and 44. The picture
    // is scanned as one sequence, so a run may cross the end of a row.
    size_t run = 1;
    while (i + run < argb.size() && run < 128 && argb[i + run] == argb[i]) ++run;
    if (run > 1) {
      // The top bit marks a run and the low seven hold its length less one: 3 pixels give 0x82,
      // 128 give 0xFF.
      out.push_back(uint8_t(0x80 | (run - 1)));
      pixel(argb[i]);
      i += run;
    } else {
      // A zero header is a raw packet with a single pixel.
      out.push_back(0);
      pixel(argb[i]);
      ++i;
    }
  }
  return out;
}

Bytes makeJng(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, bool withAlpha, int quality) {
  Bytes out = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes jhdr;
  put32be(jhdr, w);
  put32be(jhdr, h);
  // colour type 10 (colour) or 14 (colour and alpha), 8-bit JPEG samples,
  // JPEG compression, sequential; alpha: 8 bits, PNG compression, no filter
  // method beyond PNG's, not interlaced.
  jhdr.insert(jhdr.end(), {uint8_t(withAlpha ? 14 : 10), 8, 8, 0, uint8_t(withAlpha ? 8 : 0), 0, 0, 0});
  chunk(out, "JHDR", jhdr);
  chunk(out, "JDAT", makeJpeg(w, h, argb, quality));
  if (withAlpha) {
    Bytes raw;
    for (uint32_t y = 0; y < h; ++y) {
      // Each alpha row starts with a PNG filter byte, 0 for none.
      raw.push_back(0);
      for (uint32_t x = 0; x < w; ++x) raw.push_back(channel(argb[size_t(y) * w + x], 24));
    }
    chunk(out, "IDAT", deflate(raw));
  }
  chunk(out, "IEND", {});
  return out;
}

namespace {

// The 128 bytes before the pixels: magic, header (124 bytes) with its pixel format.
Bytes ddsHeader(uint32_t w, uint32_t h, uint32_t formatFlags, const char* fourCc, uint32_t bits,
                const uint32_t masks[4]) {
  Bytes out = {'D', 'D', 'S', ' '};
  put32le(out, 124);
  put32le(out, 0x1 | 0x2 | 0x4 | 0x1000);   // caps, height, width, pixel format
  put32le(out, h);
  put32le(out, w);
  put32le(out, 0);   // pitch or linear size: not read
  put32le(out, 0);   // depth
  put32le(out, 1);   // mipmap count
  for (int i = 0; i < 11; ++i) put32le(out, 0);
  put32le(out, 32);
  put32le(out, formatFlags);
  // Without a code the four bytes are zero, as for the uncompressed kinds.
  for (int i = 0; i < 4; ++i) out.push_back(fourCc ? uint8_t(fourCc[i]) : 0);
  put32le(out, bits);
  for (int i = 0; i < 4; ++i) put32le(out, masks ? masks[i] : 0);
  put32le(out, 0x1000);   // caps: a texture
  for (int i = 0; i < 4; ++i) put32le(out, 0);
  return out;
}

// value (0..255) reduced to the bits of mask and put in place.
uint32_t pack(uint32_t value, uint32_t mask) {
  // An absent channel adds nothing; without this return the search for the lowest set bit would
  // never find one.
  if (mask == 0) return 0;
  uint32_t shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  uint32_t width = 0;
  while (shift + width < 32 && ((mask >> (shift + width)) & 1u) != 0) ++width;
  // Keeps the value's top bits: 0xFF under mask 0x07E0 has shift 5 and width 6, so 0xFF >> 2 =
  // 0x3F, moved up to 0x07E0. A one-bit alpha is set from 128 upwards.
  return (value >> (8 - (width > 8 ? 8 : width))) << shift & mask;
}

} // namespace

Bytes makeDds(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, DdsKind kind) {
  struct Layout {
    uint32_t flags, bits, masks[4];   // red, green, blue, alpha
  };
  Layout l{};
  switch (kind) {
    case DdsKind::A8R8G8B8: l = {0x41, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}}; break;
    case DdsKind::X8R8G8B8: l = {0x40, 32, {0xFF0000, 0xFF00, 0xFF, 0}}; break;
    case DdsKind::R8G8B8: l = {0x40, 24, {0xFF0000, 0xFF00, 0xFF, 0}}; break;
    case DdsKind::R5G6B5: l = {0x40, 16, {0xF800, 0x07E0, 0x001F, 0}}; break;
    case DdsKind::A1R5G5B5: l = {0x41, 16, {0x7C00, 0x03E0, 0x001F, 0x8000}}; break;
    case DdsKind::A4R4G4B4: l = {0x41, 16, {0x0F00, 0x00F0, 0x000F, 0xF000}}; break;
    case DdsKind::A8B8G8R8: l = {0x41, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000u}}; break;
    case DdsKind::L8: l = {0x20000, 8, {0xFF, 0, 0, 0}}; break;
    case DdsKind::A8: l = {0x2, 8, {0, 0, 0, 0xFF}}; break;
  }
  Bytes out = ddsHeader(w, h, l.flags, nullptr, l.bits, l.masks);
  for (uint32_t c : argb) {
    uint32_t v = 0;
    // Luminance takes the green channel; packing by its mask would take red, since that mask sits
    // in the red slot.
    if (kind == DdsKind::L8) {
      v = channel(c, 8);
    } else {
      v = pack(channel(c, 16), l.masks[0]) | pack(channel(c, 8), l.masks[1]) | pack(channel(c, 0), l.masks[2]) |
          pack(channel(c, 24), l.masks[3]);
    }
    // Low byte first, with no padding between rows: pure red in R5G6B5 is 0xF800, written as 00
    // F8.
    for (uint32_t k = 0; k < l.bits / 8; ++k) out.push_back(uint8_t(v >> (8 * k)));
  }
  return out;
}

Bytes makeDdsBlocks(uint32_t w, uint32_t h, const char* fourCc, const Bytes& blocks) {
  // No bit count or masks here, since the code names the format. The blocks aren't checked against
  // w and h, so the caller must supply the right amount.
  Bytes out = ddsHeader(w, h, 0x4, fourCc, 0, nullptr);
  out.insert(out.end(), blocks.begin(), blocks.end());
  return out;
}

} // namespace test
