#pragma once
// The engine's JPEG writer: turns a device-independent bitmap (bottom-up rows,
// Windows layout) into a baseline JPEG through libjpeg. Every failure, libjpeg's
// own included, comes back as false with a text; nothing ends the program, and
// a file is only replaced by a complete image.

#include <cstdint>
#include <string>

namespace Engine {

class cStream;

// The bitmap description in the layout of Windows' BITMAPINFOHEADER (40 bytes).
// A positive biHeight means the rows are stored bottom-up.
struct BITMAPINFOHEADER {
  uint32_t biSize = 40;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};

struct RGBQUAD {
  uint8_t rgbBlue = 0;
  uint8_t rgbGreen = 0;
  uint8_t rgbRed = 0;
  uint8_t rgbReserved = 0;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

// biCompression of uncompressed pixels.
constexpr uint32_t BI_RGB = 0;

// Writes the bitmap (info's width and height, pixels laid out as fillJpegRows
// reads them) as a baseline JPEG of quality 0..100 (RGB input, libjpeg's
// defaults otherwise) to path, which is replaced only when the whole image was
// written. True on success. On failure false, *error holds the reason and the
// file at path is as it was:
//   "Invalid input data": quality outside 0..100, no description or pixels, a
//     width or height below 1, or an empty path;
//   "Cannot open " + path: the file cannot be made;
//   "Invalid bitmap bit count" (see fillJpegRows);
//   "Cannot write " + path + ": " + libjpeg's or the system's reason.
// A null error pointer returns false at once and writes nothing.
bool writeJpeg(const BITMAPINFO* info, const void* pixels, int quality, std::wstring path, std::wstring* error);

// The same into out (from its current position). On failure out may hold the
// start of an image: the caller discards it. libjpeg's reason is *error as it
// stands ("Output file write error --- out of disk space?" for a short write).
bool writeJpeg(const BITMAPINFO* info, const void* pixels, int quality, cStream& out, std::wstring* error);

// Converts the bitmap into rows of red, green, blue samples: rows[r] (r = 0 at
// the top, rowLength bytes, at least 3 x width) takes bitmap row height - 1 - r.
// Source rows by biBitCount: 32: width x 4 bytes, blue, green, red, unused;
// 24: width x 3 bytes rounded up to a multiple of 4, blue, green, red;
// 16: width rounded up to even 5-5-5 pixels (little-endian, see expand555).
// Depths 1, 4 and 8 are accepted and leave rows as they are. False with
// "Invalid input data" for no description, pixels or rows, a width or height
// below 1, or rowLength of 0 or less or shorter than a sample row; false with
// "Invalid bitmap bit count" for any other depth. A null error pointer gives
// false for those cases, with nothing stored.
bool fillJpegRows(const BITMAPINFO* info, const void* pixels, int rowLength, uint8_t* const* rows,
                  std::wstring* error);

} // namespace Engine
