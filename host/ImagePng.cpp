// PNG decoding through libpng, from memory, with libpng's own dimension
// limits set to ours; every colour type and depth becomes 8-bit BGRA words.
// No gamma correction is applied: the file's pixels are the texture's, as the
// Direct3D loader gives them.
#include "host/ImageDecoders.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace host {
namespace image {
namespace detail {
namespace {

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
  char message[160];
};

void readBytes(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > source->size - source->pos) png_error(png, "truncated PNG data");
  std::memcpy(out, source->data + source->pos, length);
  source->pos += length;
}

void onError(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  std::strncpy(source->message, message ? message : "", sizeof source->message - 1);
  source->message[sizeof source->message - 1] = '\0';
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// The libpng part, kept free of C++ objects with destructors: libpng leaves
// it by longjmp on any error. rows must hold one pointer per image row once
// the size is known; sizeRows is called to make them and may refuse.
// NOTE: the std::vector data that the rows point at belongs to the caller.
using SizeRows = bool (*)(void* context, uint32_t width, uint32_t height, png_bytep** rows);

bool readPng(PngSource& source, void* context, SizeRows sizeRows, uint32_t& width, uint32_t& height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, onError, onWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, readBytes);
  png_set_user_limits(png, kMaxDimension, kMaxDimension);
  png_read_info(png, info);

  const png_byte colorType = png_get_color_type(png, info);
  const png_byte depth = png_get_bit_depth(png, info);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_scale_16(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  // Red, green, blue, alpha bytes; alpha 255 where the file has none.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  width = png_get_image_width(png, info);
  height = png_get_image_height(png, info);
  if (png_get_rowbytes(png, info) != png_size_t(width) * 4) png_error(png, "unexpected PNG row layout");
  png_bytep* rows = nullptr;
  if (!sizeRows(context, width, height, &rows)) png_error(png, "PNG image too large");
  png_read_image(png, rows);
  png_read_end(png, nullptr);   // the chunks after the pixels must be whole too
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

struct Target {
  Image* image;
  std::vector<png_bytep> rows;
  std::string error;
  bool outOfMemory = false;
};

bool sizeTarget(void* context, uint32_t width, uint32_t height, png_bytep** rows) {
  auto* target = static_cast<Target*>(context);
  if (!dimensionsAllowed(width, height, "PNG", target->error)) return false;
  try {
    target->image->argb.assign(size_t(width) * height, 0);
    target->rows.resize(height);
  } catch (const std::bad_alloc&) {
    target->outOfMemory = true;
    return false;
  }
  auto* bytes = reinterpret_cast<png_bytep>(target->image->argb.data());
  for (uint32_t y = 0; y < height; ++y) target->rows[y] = bytes + size_t(y) * width * 4;
  *rows = target->rows.data();
  return true;
}

} // namespace

bool decodePng(const uint8_t* data, size_t size, Image& out, std::string& error) {
  PngSource source{data, size, 0, {0}};
  Target target{&out, {}, {}};
  uint32_t width = 0, height = 0;
  const bool ok = readPng(source, &target, sizeTarget, width, height);
  if (target.outOfMemory) throw std::bad_alloc();
  if (!ok) {
    if (!target.error.empty())
      error = target.error;
    else if (source.message[0])
      error = std::string(std::strstr(source.message, "PNG") ? "" : "PNG: ") + source.message;
    else
      error = "cannot decode PNG data";
    out = Image();
    return false;
  }
  out.width = width;
  out.height = height;
  // Red, green, blue, alpha bytes into 0xAARRGGBB words, whatever the
  // machine's byte order.
  auto* bytes = reinterpret_cast<const uint8_t*>(out.argb.data());
  for (size_t i = 0; i < out.argb.size(); ++i) {
    const uint8_t* p = bytes + 4 * i;
    const uint32_t word = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    out.argb[i] = word;
  }
  return true;
}

} // namespace detail
} // namespace image
} // namespace host
