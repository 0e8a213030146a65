// libjpeg decompression from memory, with errors returned rather than exit().
#include "support/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace test {
namespace {

// cinfo has to stay the first member: libjpeg hands errorExit a pointer to it, and the cast back
// to Decoder* works only while both share one address.
struct Decoder {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  std::jmp_buf escape;
  char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr cinfo) {
  Decoder* d = reinterpret_cast<Decoder*>(cinfo);
  (*cinfo->err->format_message)(cinfo, d->message);
  std::longjmp(d->escape, 1);
}

void quiet(j_common_ptr) {}

// No automatic object with a destructor lives in this frame, so libjpeg's
// longjmp back to it skips nothing.
bool decode(Decoder* d, const unsigned char* data, unsigned long size, DecodedJpeg* out) {
  d->cinfo.err = jpeg_std_error(&d->errors);
  d->errors.error_exit = errorExit;
  d->errors.output_message = quiet;
  // An error raised while the decompressor is still being created also lands in the setjmp branch
  // below; jpeg_destroy_decompress skips its cleanup when mem is null.
  d->cinfo.mem = nullptr;
  if (setjmp(d->escape) != 0) {
    jpeg_destroy_decompress(&d->cinfo);
    return false;
  }
  jpeg_create_decompress(&d->cinfo);
  jpeg_mem_src(&d->cinfo, data, size);
  jpeg_read_header(&d->cinfo, TRUE);
  // This belongs between the two calls around it: reading the header sets a default output colour
  // space, and starting the decompressor fixes it. A grey file thus also yields 3 bytes per pixel,
  // while components still reports the file's own count, 1.
  d->cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d->cinfo);
  out->width = int(d->cinfo.output_width);
  out->height = int(d->cinfo.output_height);
  out->components = d->cinfo.num_components;
  out->progressive = d->cinfo.progressive_mode != 0;
  const size_t stride = size_t(d->cinfo.output_width) * 3;
  out->rgb.assign(stride * d->cinfo.output_height, 0);
  unsigned char* pixels = out->rgb.data();
  while (d->cinfo.output_scanline < d->cinfo.output_height) {
    JSAMPROW row = pixels + stride * d->cinfo.output_scanline;
    jpeg_read_scanlines(&d->cinfo, &row, 1);
  }
  jpeg_finish_decompress(&d->cinfo);
  jpeg_destroy_decompress(&d->cinfo);
  return true;
}

} // namespace

uint32_t DecodedJpeg::at(int x, int y) const {
  // x and y must lie inside the image. With width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 3
  // = 69.
  const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

DecodedJpeg decodeJpeg(const std::string& bytes) {
  DecodedJpeg out;
  Decoder* d = static_cast<Decoder*>(std::calloc(1, sizeof(Decoder)));
  out.ok = decode(d, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()),
                  &out);
  // The message lives inside d, so it is copied before the free. A failure after the header was
  // read can leave the size and some rows in out, so callers go by ok.
  if (!out.ok) out.error = d->message;
  std::free(d);
  return out;
}

bool closeColour(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8) {
    // The channels are subtracted as int so that the difference can be negative. 0x102030 and
    // 0x122030 differ by -2 in red, which passes with tolerance 2 and fails with 1.
    const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

} // namespace test
