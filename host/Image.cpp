// Format detection, the structural checks that stb_image does not make
// (it reads zeros past the end of a truncated file), and the BMP and TGA
// decoding through stb_image; see Image.h.
#include "host/Image.h"

#include "host/ImageDecoders.h"

// stb_image, compiled here for the two formats it serves, with its functions
// private to this file and its own dimension cap at ours.
// NOTE: not for JPEG: the packaged stb_image's progressive JPEG decoder reads
// through an uninitialised table index on damaged data (found by fuzzing);
// libjpeg decodes JPEG instead (ImageJpeg.cpp).
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 8192
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <climits>   // INT_MAX
#include <cstring>   // memcmp

static_assert(STBI_MAX_DIMENSIONS == host::image::kMaxDimension, "stb_image's cap is ours");

namespace host {
namespace image {
namespace {

using detail::le16;
using detail::le32;
uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

// A TGA header that stb_image could take: a known image type, a colour map
// only for colour-mapped types, a pixel size it knows.
bool plausibleTga(const uint8_t* d, size_t size) {
  if (size < 18) return false;
  const uint8_t mapType = d[1], type = d[2], bits = d[16];
  if (mapType > 1) return false;
  const bool mapped = type == 1 || type == 9;
  const bool known = mapped || type == 2 || type == 3 || type == 10 || type == 11;
  if (!known || mapped != (mapType == 1)) return false;
  if (le16(d + 12) == 0 || le16(d + 14) == 0) return false;
  return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

} // namespace

namespace detail {

bool checkJpeg(const uint8_t* d, size_t size, std::string& error, uint32_t* width, uint32_t* height) {
  if (size < 2 || d[0] != 0xFF || d[1] != 0xD8) {
    error = "damaged JPEG data (no start-of-image marker)";
    return false;
  }
  size_t pos = 2;   // after SOI
  bool frame = false;
  for (;;) {
    if (pos >= size) break;
    if (d[pos] != 0xFF) {
      error = "damaged JPEG data (no marker where one belongs)";
      return false;
    }
    while (pos < size && d[pos] == 0xFF) ++pos;   // fill bytes
    if (pos >= size) break;
    const uint8_t marker = d[pos++];
    if (marker == 0xD9) {   // EOI
      if (!frame) {
        error = "damaged JPEG data (no frame header)";
        return false;
      }
      return true;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;   // no length
    if (size - pos < 2) break;
    const uint64_t length = be16(d + pos);
    if (length < 2) {
      error = "damaged JPEG data (segment length below 2)";
      return false;
    }
    if (length > size - pos) break;
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (length < 8) {
        error = "damaged JPEG data (short frame header)";
        return false;
      }
      if (!detail::dimensionsAllowed(be16(d + pos + 5), be16(d + pos + 3), "JPEG", error)) return false;
      if (width) *width = be16(d + pos + 5);
      if (height) *height = be16(d + pos + 3);
      frame = true;
    }
    pos += size_t(length);
    if (marker == 0xDA) {   // SOS: entropy-coded data up to the next marker
      if (!frame) {
        error = "damaged JPEG data (scan before the frame header)";
        return false;
      }
      for (;;) {
        if (pos + 1 >= size) {
          pos = size;
          break;
        }
        if (d[pos] != 0xFF) {
          ++pos;
          continue;
        }
        const uint8_t next = d[pos + 1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {   // stuffed byte, restart marker
          pos += 2;
          continue;
        }
        if (next == 0xFF) {   // fill before a marker
          ++pos;
          continue;
        }
        break;   // the marker that ends the scan
      }
    }
  }
  error = "truncated JPEG data";
  return false;
}

} // namespace detail

namespace {

// The BMP's pixel rows must lie in the data. Compressed (RLE) bitmaps are
// left to stb_image, which refuses them.
bool checkBmp(const uint8_t* d, size_t size, std::string& error) {
  if (size < 18) {
    error = "truncated BMP data";
    return false;
  }
  const uint64_t offset = le32(d + 10);
  const uint64_t header = le32(d + 14);
  if (header < 12 || 14 + header > size) {
    error = "truncated BMP data";
    return false;
  }
  int64_t width, height;
  uint32_t bits, compression = 0;
  if (header == 12) {
    width = int16_t(le16(d + 18));
    height = int16_t(le16(d + 20));
    bits = le16(d + 24);
  } else {
    if (header < 40) {
      error = "unknown BMP header";
      return false;
    }
    width = int32_t(le32(d + 18));
    height = int32_t(le32(d + 22));
    bits = le16(d + 28);
    compression = le32(d + 30);
  }
  const uint64_t rows = uint64_t(height < 0 ? -height : height);
  if (width <= 0 || !detail::dimensionsAllowed(uint64_t(width), rows, "BMP", error)) {
    if (error.empty()) error = "BMP width is not positive";
    return false;
  }
  if (offset < 14 + header || offset > size) {
    error = "damaged BMP data (pixel offset outside the file)";
    return false;
  }
  // BI_RGB, BI_BITFIELDS and BI_ALPHABITFIELDS store whole rows.
  if (compression == 0 || compression == 3 || compression == 6) {
    if (bits == 0 || bits > 32) {
      error = "damaged BMP data (bits per pixel)";
      return false;
    }
    const uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
    if (rowBytes * rows > size - offset) {
      error = "truncated BMP data";
      return false;
    }
  }
  return true;
}

// The TGA's colour map and pixels (walking the run-length packets of the
// compressed types) must lie in the data.
bool checkTga(const uint8_t* d, size_t size, std::string& error) {
  const uint64_t width = le16(d + 12), height = le16(d + 14);
  if (!detail::dimensionsAllowed(width, height, "TGA", error)) return false;
  const uint8_t type = d[2];
  uint64_t pos = 18 + uint64_t(d[0]);
  if (d[1] == 1) pos += uint64_t(le16(d + 5)) * ((uint64_t(d[7]) + 7) / 8);
  const uint64_t pixelBytes = (uint64_t(d[16]) + 7) / 8;
  const uint64_t pixels = width * height;
  if (pos > size) {
    error = "truncated TGA data";
    return false;
  }
  if (type < 9) {
    if (pixels * pixelBytes > size - pos) {
      error = "truncated TGA data";
      return false;
    }
    return true;
  }
  uint64_t done = 0;
  while (done < pixels) {
    if (pos >= size) {
      error = "truncated TGA data";
      return false;
    }
    const uint8_t packet = d[pos++];
    const uint64_t count = uint64_t(packet & 0x7F) + 1;
    const uint64_t bytes = (packet & 0x80) ? pixelBytes : count * pixelBytes;
    if (bytes > size - pos) {
      error = "truncated TGA data";
      return false;
    }
    pos += bytes;
    done += count;
  }
  return true;
}

// True for a 32-bit uncompressed (BI_RGB) bitmap, whose fourth byte is not
// alpha. checkBmp has made sure the header is there.
bool bmpSpareByte(const uint8_t* d) {
  const uint32_t header = le32(d + 14);
  return header >= 40 && le16(d + 28) == 32 && le32(d + 30) == 0;
}

bool decodeStb(const uint8_t* data, size_t size, Format format, Image& out, std::string& error) {
  const char* name = formatName(format);
  if (size > size_t(INT_MAX)) {
    error = std::string(name) + " data too large";
    return false;
  }
  int w = 0, h = 0, channels = 0;
  // Four channels asked for: images without alpha get 255.
  stbi_uc* pixels = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
  if (!pixels) {
    const char* why = stbi_failure_reason();
    error = std::string("cannot decode ") + name + " data (" + (why ? why : "unknown reason") + ")";
    return false;
  }
  if (!detail::dimensionsAllowed(uint64_t(w), uint64_t(h), name, error)) {
    stbi_image_free(pixels);
    return false;
  }
  out.width = uint32_t(w);
  out.height = uint32_t(h);
  try {
    out.argb.resize(size_t(out.width) * out.height);
  } catch (...) {
    stbi_image_free(pixels);
    out = Image();
    throw;
  }
  for (size_t i = 0; i < out.argb.size(); ++i) {
    const stbi_uc* p = pixels + 4 * i;
    out.argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  stbi_image_free(pixels);
  return true;
}

} // namespace

namespace detail {

bool dimensionsAllowed(uint64_t width, uint64_t height, const char* format, std::string& error) {
  if (width == 0 || height == 0) {
    error = std::string(format) + " image has no pixels (" + std::to_string(width) + "x" +
            std::to_string(height) + ")";
    return false;
  }
  if (width > kMaxDimension || height > kMaxDimension) {
    error = std::string(format) + " image too large (" + std::to_string(width) + "x" + std::to_string(height) +
            "; the limit is " + std::to_string(kMaxDimension) + ")";
    return false;
  }
  return true;
}

} // namespace detail

Format detect(const uint8_t* d, size_t size) {
  if (!d) return Format::Unknown;
  if (size >= 4 && d[0] == 0x8B && d[1] == 'J' && d[2] == 'N' && d[3] == 'G') return Format::Jng;
  if (size >= 4 && d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') return Format::Png;
  if (size > 48 && std::memcmp(d + 44, "PVR!", 4) == 0) return Format::PowerVr;
  if (size >= 4 && std::memcmp(d, "DDS ", 4) == 0) return Format::Dds;
  if (size >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return Format::Jpeg;
  if (size >= 2 && d[0] == 'B' && d[1] == 'M') return Format::Bmp;
  if (plausibleTga(d, size)) return Format::Tga;
  return Format::Unknown;
}

const char* formatName(Format format) {
  switch (format) {
    case Format::Png: return "PNG";
    case Format::Jng: return "JNG";
    case Format::Jpeg: return "JPEG";
    case Format::Bmp: return "BMP";
    case Format::Tga: return "TGA";
    case Format::Dds: return "DDS";
    case Format::PowerVr: return "PowerVR";
    case Format::Unknown: break;
  }
  return "unknown";
}

bool decode(const uint8_t* data, size_t size, Image& out, std::string& error) {
  out = Image();
  error.clear();
  if (!data || size == 0) {
    error = "no image data";
    return false;
  }
  const Format format = detect(data, size);
  bool ok = false;
  switch (format) {
    case Format::Png: ok = detail::decodePng(data, size, out, error); break;
    case Format::Jng: ok = detail::decodeJng(data, size, out, error); break;
    case Format::Jpeg: ok = detail::decodeJpeg(data, size, out, error); break;
    case Format::Bmp:
      ok = checkBmp(data, size, error) && decodeStb(data, size, format, out, error);
      // A 32-bit BI_RGB bitmap has no alpha channel, only a spare byte:
      // opaque, as Direct3D's loader reads it (X8R8G8B8).
      if (ok && bmpSpareByte(data)) {
        for (uint32_t& p : out.argb) p |= 0xFF000000u;
      }
      break;
    case Format::Tga: ok = checkTga(data, size, error) && decodeStb(data, size, format, out, error); break;
    case Format::Dds: ok = detail::decodeDds(data, size, out, error); break;
    case Format::PowerVr: error = "PowerVR images are not supported"; break;
    case Format::Unknown: error = "unknown image format"; break;
  }
  if (!ok) out = Image();
  return ok;
}

} // namespace image
} // namespace host
