#pragma once
// Decoding of image files held in memory into 32-bit 0xAARRGGBB pixels (the
// A8R8G8B8 layout of textures): PNG through libpng, JNG through libmng, JPEG
// through libjpeg, BMP and TGA through stb_image, DDS (uncompressed 16/24/32-bit,
// luminance, alpha-only, DXT1/3/5; the first surface) by our own code. Formats
// without alpha come out opaque (alpha 255). Every size the data states is
// checked against the bytes that remain before it is used, dimensions are
// capped at kMaxDimension, and a truncated or damaged image is refused with a
// reason, never read past its end.
// PowerVR ("PVR!" at bytes 44..47) data is recognised and refused as
// unsupported.

#include <cstddef>   // size_t
#include <cstdint>
#include <string>
#include <vector>

namespace host {
namespace image {

// The widest and tallest image decoded.
constexpr uint32_t kMaxDimension = 8192;

struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  // width x height pixels, rows from top to bottom, no padding, 0xAARRGGBB.
  std::vector<uint32_t> argb;
};

enum class Format { Unknown, Png, Jng, Jpeg, Bmp, Tga, Dds, PowerVr };

// What the data looks like, by its signature, tested in the order the game
// tests them: the JNG and PNG signatures in bytes 0..3, then the PowerVR tag
// in bytes 44..47 of data longer than 48 bytes, then DDS, JPEG and BMP
// signatures; TGA, which has none, when its header is plausible.
Format detect(const uint8_t* data, size_t size);
// "PNG", "JNG", "JPEG", "BMP", "TGA", "DDS", "PowerVR" or "unknown".
const char* formatName(Format format);

// Decodes the image in data[0 .. size). On success out holds it and the result
// is true; otherwise out is left empty and error holds a one-line reason such
// as "truncated PNG data" or "PowerVR images are not supported". Throws
// std::bad_alloc when the pixels cannot be had.
bool decode(const uint8_t* data, size_t size, Image& out, std::string& error);

} // namespace image
} // namespace host
