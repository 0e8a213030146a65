// JPEG decoding through libjpeg (libjpeg-turbo), from memory. The stream's
// structure is walked first (checkJpeg), so a truncated file is refused
// rather than padded by the decoder; grey and colour streams become opaque
// BGRA words. CMYK streams are refused.
#include "host/ImageDecoders.h"

#include <cstdio>   // jpeglib.h needs FILE
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <new>

namespace host {
namespace image {
namespace detail {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onError(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<ErrorManager*>(cinfo->err);
  cinfo->err->format_message(cinfo, e->message);
  longjmp(e->jump, 1);
}

void onMessage(j_common_ptr, int) {}   // warnings: the walk has refused truncation already

// Where the decoded rows go; called once the size is known, may refuse. Each
// row is read into rowBuffer's memory and handed to rowDone.
using SizeRows = bool (*)(void* context, uint32_t width, uint32_t height);
using RowBuffer = uint8_t* (*)(void* context);
using RowDone = void (*)(void* context, uint32_t row);

// The libjpeg part, free of C++ objects with destructors: libjpeg leaves it
// by longjmp on any error.
bool readJpeg(const uint8_t* data, size_t size, ErrorManager& errors, void* context, SizeRows sizeRows,
              RowBuffer rowBuffer, RowDone rowDone) {
  jpeg_decompress_struct cinfo;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = onError;
  errors.base.emit_message = onMessage;
  errors.message[0] = '\0';
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  // NOTE: libjpeg caps the memory of its own working buffers here.
  cinfo.mem->max_memory_to_use = 512L * 1024 * 1024;
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
    std::strcpy(errors.message, "CMYK JPEG images are not supported");
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3 || !sizeRows(context, cinfo.output_width, cinfo.output_height)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  JSAMPROW row = rowBuffer(context);
  while (cinfo.output_scanline < cinfo.output_height) {
    const uint32_t at = cinfo.output_scanline;
    if (jpeg_read_scanlines(&cinfo, &row, 1) == 1) rowDone(context, at);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// One row of RGB at a time, converted straight into the image: a whole-image
// RGB copy would cost a second large buffer of fresh pages per picture.
struct Target {
  Image* image;
  std::vector<uint8_t> rgb;
  std::string error;
  bool outOfMemory = false;
};

bool sizeTarget(void* context, uint32_t width, uint32_t height) {
  auto* t = static_cast<Target*>(context);
  if (!dimensionsAllowed(width, height, "JPEG", t->error)) return false;
  try {
    t->rgb.assign(size_t(width) * 3, 0);
    t->image->argb.resize(size_t(width) * height);
  } catch (const std::bad_alloc&) {
    t->outOfMemory = true;
    return false;
  }
  t->image->width = width;
  t->image->height = height;
  return true;
}

uint8_t* rowBufferOf(void* context) { return static_cast<Target*>(context)->rgb.data(); }

void convertRow(void* context, uint32_t row) {
  auto* t = static_cast<Target*>(context);
  const uint8_t* p = t->rgb.data();
  uint32_t* out = t->image->argb.data() + size_t(row) * t->image->width;
  for (uint32_t x = 0; x < t->image->width; ++x, p += 3) {
    // No alpha in JPEG: opaque, as Direct3D's X8R8G8B8 to A8R8G8B8 load gives.
    out[x] = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
}

} // namespace

bool decodeJpeg(const uint8_t* data, size_t size, Image& out, std::string& error) {
  if (!checkJpeg(data, size, error)) return false;
  ErrorManager errors;
  Target target{&out, {}, {}};
  const bool ok = readJpeg(data, size, errors, &target, sizeTarget, rowBufferOf, convertRow);
  if (target.outOfMemory) throw std::bad_alloc();
  if (!ok) {
    if (!target.error.empty())
      error = target.error;
    else
      error = std::string("cannot decode JPEG data (") + (errors.message[0] ? errors.message : "unknown reason") + ")";
    out = Image();
    return false;
  }
  return true;
}

} // namespace detail
} // namespace image
} // namespace host
