#pragma once
// Image files made in code for the decoder and texture tests: each encoder
// takes width x height pixels (0xAARRGGBB, rows top to bottom) and writes the
// file's bytes. PNG, BMP, TGA and JNG containers are written here by hand;
// JPEG streams come from libjpeg; DDS headers and
// pixels are written here as well.

#include <cstdint>
#include <string>
#include <vector>

namespace test {

using Bytes = std::vector<uint8_t>;

enum class PngKind {
  Rgba8,          // colour type 6
  Rgb8,           // colour type 2: alpha dropped
  Grey8,          // colour type 0: the green channel as grey
  PaletteAlpha,   // colour type 3 with a tRNS chunk (at most 256 colours)
  Rgba16,         // colour type 6, 16 bits per sample (each byte doubled)
};
Bytes makePng(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, PngKind kind = PngKind::Rgba8);

// Baseline JPEG (no alpha) at the given quality 1..100.
Bytes makeJpeg(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, int quality = 95);

// Uncompressed BMP of 24 bits (alpha dropped) or 32 bits (with alpha, BI_RGB);
// bottom-up rows unless topDown.
Bytes makeBmp(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, int bits, bool topDown = false);

// TGA of 24 or 32 bits, top-left origin, run-length encoded when rle.
Bytes makeTga(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, int bits, bool rle);

// JNG: the colour as a JPEG stream in one JDAT chunk and, when withAlpha, the
// alpha as 8-bit PNG-style samples in an IDAT chunk.
Bytes makeJng(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, bool withAlpha, int quality = 95);

// DDS forms written here: uncompressed pixels by channel masks (the pixels are
// packed by masks taken from each channel's top bits), or blocks already
// compressed by the test (DXT1, DXT3, DXT5: `blocks` are written after the header
// as they are).
enum class DdsKind {
  A8R8G8B8,   // 32 bits with alpha
  X8R8G8B8,   // 32 bits, the fourth byte unused
  R8G8B8,     // 24 bits
  R5G6B5,     // 16 bits, no alpha
  A1R5G5B5,   // 16 bits, one alpha bit
  A4R4G4B4,   // 16 bits, four alpha bits
  A8B8G8R8,   // 32 bits, red in the low byte
  L8,         // 8-bit luminance (the green channel)
  A8,         // 8-bit alpha only
};
Bytes makeDds(uint32_t w, uint32_t h, const std::vector<uint32_t>& argb, DdsKind kind);
// A DDS header with fourCC ("DXT1", "DXT3", "DXT5", or any other four bytes)
// followed by the given block bytes.
Bytes makeDdsBlocks(uint32_t w, uint32_t h, const char* fourCc, const Bytes& blocks);

// A small picture with distinct colours and alpha values at every pixel.
std::vector<uint32_t> testPattern(uint32_t w, uint32_t h);

// The file's bytes as a string, for the helpers that write files from text.
inline std::string asText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace test
