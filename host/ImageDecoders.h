#pragma once
// The image decoders behind host::image::decode (host/Image.h), one per
// library. Each gets the whole data, checks what it reads against the size,
// and on failure leaves out empty and sets error.

#include "host/Image.h"

namespace host {
namespace image {
namespace detail {

// Little-endian integers at p (the caller has checked the bytes are there).
inline uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
inline uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

bool decodePng(const uint8_t* data, size_t size, Image& out, std::string& error);
bool decodeJng(const uint8_t* data, size_t size, Image& out, std::string& error);
bool decodeJpeg(const uint8_t* data, size_t size, Image& out, std::string& error);
bool decodeDds(const uint8_t* data, size_t size, Image& out, std::string& error);

// Walks a JPEG stream's segments to its end-of-image marker: every length
// must fit in the data and the entropy-coded data must end in a marker, so a
// truncated stream is refused (decoders would fill its missing part). Gives
// the frame's size, which must be allowed.
bool checkJpeg(const uint8_t* data, size_t size, std::string& error, uint32_t* width = nullptr,
               uint32_t* height = nullptr);

// True when width and height are 1..kMaxDimension; error names them otherwise.
bool dimensionsAllowed(uint64_t width, uint64_t height, const char* format, std::string& error);

} // namespace detail
} // namespace image
} // namespace host
