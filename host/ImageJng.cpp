// JNG decoding through libmng, from memory. Before libmng sees the data, its
// chunk structure is walked here: every chunk length must fit in the data,
// every CRC must match, the header's size must be allowed, the JPEG stream in
// the JDAT chunks must be whole and of that size, and IEND must come. libmng
// then paints the image onto a transparent RGBA canvas; where the alpha is 0
// the colour is lost (the pixel stays 0x00000000), which changes nothing drawn.
#include "host/ImageDecoders.h"

#include <libmng.h>
#include <zlib.h>

#include <cstdlib>   // calloc, free
#include <cstring>
#include <new>       // bad_alloc

namespace host {
namespace image {
namespace detail {
namespace {

const uint8_t kSignature[8] = {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The structural walk described at the top of the file.
bool checkChunks(const uint8_t* d, size_t size, std::string& error) {
  if (size < sizeof kSignature || std::memcmp(d, kSignature, sizeof kSignature) != 0) {
    error = "damaged JNG data (signature)";
    return false;
  }
  size_t pos = sizeof kSignature;
  bool header = false;
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> jpeg;
  while (true) {
    if (size - pos < 12) {
      error = "truncated JNG data";
      return false;
    }
    const uint64_t length = be32(d + pos);
    const uint8_t* type = d + pos + 4;
    if (length > 0x7FFFFFFFu || length > size - pos - 12) {
      error = "truncated JNG data";
      return false;
    }
    const uint8_t* body = type + 4;
    const uint32_t crc = uint32_t(crc32(crc32(0L, Z_NULL, 0), type, uInt(length + 4)));
    if (crc != be32(body + length)) {
      error = "damaged JNG data (chunk checksum)";
      return false;
    }
    if (!header) {
      if (std::memcmp(type, "JHDR", 4) != 0 || length != 16) {
        error = "damaged JNG data (no JHDR chunk first)";
        return false;
      }
      width = be32(body);
      height = be32(body + 4);
      if (!dimensionsAllowed(width, height, "JNG", error)) return false;
      header = true;
    } else if (std::memcmp(type, "JDAT", 4) == 0) {
      jpeg.insert(jpeg.end(), body, body + length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
    pos += size_t(length) + 12;
  }
  if (jpeg.empty()) {
    error = "damaged JNG data (no JDAT chunk)";
    return false;
  }
  uint32_t jpegWidth = 0, jpegHeight = 0;
  if (!checkJpeg(jpeg.data(), jpeg.size(), error, &jpegWidth, &jpegHeight)) {
    error = "JNG: " + error;
    return false;
  }
  if (jpegWidth != width || jpegHeight != height) {
    error = "damaged JNG data (the JPEG stream's size differs from the header's)";
    return false;
  }
  return true;
}

// What libmng's callbacks work on, reached through the handle's user data.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> canvas;   // RGBA bytes, width x height
  bool outOfMemory = false;
  std::string message;
};

Reader& reader(mng_handle h) { return *static_cast<Reader*>(mng_get_userdata(h)); }

// libmng wants zeroed memory.
mng_ptr MNG_DECL allocate(mng_size_t length) { return std::calloc(1, length); }
void MNG_DECL release(mng_ptr p, mng_size_t) { std::free(p); }
mng_bool MNG_DECL openStream(mng_handle) { return MNG_TRUE; }
mng_bool MNG_DECL closeStream(mng_handle) { return MNG_TRUE; }

mng_bool MNG_DECL readData(mng_handle h, mng_ptr buffer, mng_uint32 length, mng_uint32p read) {
  Reader& r = reader(h);
  const size_t n = length < r.size - r.pos ? length : r.size - r.pos;
  std::memcpy(buffer, r.data + r.pos, n);
  r.pos += n;
  *read = mng_uint32(n);
  return MNG_TRUE;
}

mng_bool MNG_DECL onError(mng_handle h, mng_int32 code, mng_int8, mng_chunkid, mng_uint32, mng_int32,
                          mng_int32, mng_pchar text) {
  Reader& r = reader(h);
  if (r.message.empty()) r.message = text ? text : "error " + std::to_string(code);
  return MNG_FALSE;
}

mng_bool MNG_DECL processHeader(mng_handle h, mng_uint32 width, mng_uint32 height) {
  Reader& r = reader(h);
  if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension) return MNG_FALSE;
  try {
    r.canvas.assign(size_t(width) * height * 4, 0);
  } catch (const std::bad_alloc&) {
    r.outOfMemory = true;
    return MNG_FALSE;
  }
  r.width = width;
  r.height = height;
  return mng_set_canvasstyle(h, MNG_CANVAS_RGBA8) == MNG_NOERROR ? MNG_TRUE : MNG_FALSE;
}

mng_ptr MNG_DECL canvasLine(mng_handle h, mng_uint32 line) {
  Reader& r = reader(h);
  if (line >= r.height) return nullptr;
  return r.canvas.data() + size_t(line) * r.width * 4;
}

mng_bool MNG_DECL refresh(mng_handle, mng_uint32, mng_uint32, mng_uint32, mng_uint32) { return MNG_TRUE; }
mng_uint32 MNG_DECL tickCount(mng_handle) { return 0; }
mng_bool MNG_DECL setTimer(mng_handle, mng_uint32) { return MNG_TRUE; }

bool setUp(mng_handle h) {
  return mng_setcb_openstream(h, openStream) == MNG_NOERROR && mng_setcb_closestream(h, closeStream) == MNG_NOERROR &&
         mng_setcb_readdata(h, readData) == MNG_NOERROR && mng_setcb_errorproc(h, onError) == MNG_NOERROR &&
         mng_setcb_processheader(h, processHeader) == MNG_NOERROR &&
         mng_setcb_getcanvasline(h, canvasLine) == MNG_NOERROR && mng_setcb_refresh(h, refresh) == MNG_NOERROR &&
         mng_setcb_gettickcount(h, tickCount) == MNG_NOERROR && mng_setcb_settimer(h, setTimer) == MNG_NOERROR &&
         mng_set_maxcanvassize(h, kMaxDimension, kMaxDimension) == MNG_NOERROR;
}

} // namespace

bool decodeJng(const uint8_t* data, size_t size, Image& out, std::string& error) {
  if (!checkChunks(data, size, error)) return false;
  Reader r;
  r.data = data;
  r.size = size;
  mng_handle h = mng_initialize(&r, allocate, release, MNG_NULL);
  if (!h) throw std::bad_alloc();
  const bool ready = setUp(h);
  mng_retcode result = ready ? mng_readdisplay(h) : MNG_FUNCTIONINVALID;
  // libmng pauses for the frame's display time after painting it; a JNG has
  // one frame, so a few resumptions end it. The bound guards against a stream
  // that never ends.
  for (int i = 0; i < 16 && result == MNG_NEEDTIMERWAIT; ++i) result = mng_display_resume(h);
  mng_cleanup(&h);
  if (r.outOfMemory) throw std::bad_alloc();
  if (!ready || result != MNG_NOERROR || r.width == 0) {
    error = "cannot decode JNG data" + (r.message.empty() ? std::string() : " (" + r.message + ")");
    return false;
  }
  out.width = r.width;
  out.height = r.height;
  out.argb.resize(size_t(r.width) * r.height);
  for (size_t i = 0; i < out.argb.size(); ++i) {
    const uint8_t* p = &r.canvas[4 * i];
    out.argb[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  return true;
}

} // namespace detail
} // namespace image
} // namespace host
