// Bitmap to JPEG through libjpeg (version 62 interface), with an error manager
// that hands control back instead of ending the process, and a destination that
// writes through an engine stream.
#include "engine/platform/JpegWriter.h"

#include <csetjmp>  // setjmp, longjmp: libjpeg's errors must not return to it
#include <cstdio>   // jpeglib.h needs FILE and size_t declared first
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>  // ERREXIT and the message codes

#include "engine/core/ReplacingFileStream.h"
#include "engine/core/Stream.h"
#include "engine/core/String.h"
#include "engine/platform/Expand555.h"
#include "engine/platform/LastError.h"

namespace Engine {
namespace {

const wchar_t kInvalidInput[] = L"Invalid input data";
const wchar_t kInvalidBitCount[] = L"Invalid bitmap bit count";

constexpr size_t kOutputBufferBytes = 65536;

// Everything libjpeg touches during one compression. Plain C data only: the
// compression may be left through longjmp, which runs no destructors.
struct Job {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  jpeg_destination_mgr destination;
  std::jmp_buf escape;
  char message[JMSG_LENGTH_MAX];
  cStream* out;
  JOCTET buffer[kOutputBufferBytes];
};

Job* jobOf(j_common_ptr cinfo) { return reinterpret_cast<Job*>(cinfo); }  // cinfo is the first member
Job* jobOf(j_compress_ptr cinfo) { return reinterpret_cast<Job*>(cinfo); }

// libjpeg's errors are fatal to the compression, never to the program: keep the
// text and jump back to compress(), whose frame holds nothing to destroy.
void errorExit(j_common_ptr cinfo) {
  Job* job = jobOf(cinfo);
  (*cinfo->err->format_message)(cinfo, job->message);
  std::longjmp(job->escape, 1);
}

// Warnings and trace messages would go to stderr; the writer has no use for them.
void outputMessage(j_common_ptr) {}

void initDestination(j_compress_ptr cinfo) {
  Job* job = jobOf(cinfo);
  job->destination.next_output_byte = job->buffer;
  job->destination.free_in_buffer = kOutputBufferBytes;
}

// Nothing may be thrown through libjpeg's C frames: a stream that throws counts
// as a short write.
bool writeAll(cStream* out, const JOCTET* bytes, size_t count) noexcept {
  try {
    return out->write(bytes, unsigned(count)) == int(count);
  } catch (...) {
    return false;
  }
}

// libjpeg calls this with a full buffer (whatever free_in_buffer says).
boolean emptyOutputBuffer(j_compress_ptr cinfo) {
  Job* job = jobOf(cinfo);
  if (!writeAll(job->out, job->buffer, kOutputBufferBytes)) ERREXIT(cinfo, JERR_FILE_WRITE);
  initDestination(cinfo);
  return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
  Job* job = jobOf(cinfo);
  const size_t left = kOutputBufferBytes - job->destination.free_in_buffer;
  if (left > 0 && !writeAll(job->out, job->buffer, left)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

enum class Outcome { Written, RowsRefused, LibraryFailed };

// fillJpegRows with nothing thrown into compress(), which must not be left with
// the compressor alive; running out of memory for the error text refuses the rows.
bool fillRows(const BITMAPINFO* info, const void* pixels, int rowLength, uint8_t* const* rows,
              std::wstring* error) noexcept {
  try {
    return fillJpegRows(info, pixels, rowLength, rows, error);
  } catch (...) {
    return false;
  }
}

// The whole libjpeg conversation. Its only locals are plain values that do not
// change after setjmp, and it calls nothing that could leave a C++ object alive
// when libjpeg jumps back here (fillJpegRows runs between libjpeg calls and has
// returned before the next one starts).
Outcome compress(Job* job, const BITMAPINFO* info, const void* pixels, int quality, std::wstring* error) {
  job->cinfo.err = jpeg_std_error(&job->errors);
  job->errors.error_exit = errorExit;
  job->errors.output_message = outputMessage;
  job->message[0] = '\0';
  // jpeg_create_compress may fail before it has set the memory manager up.
  job->cinfo.mem = nullptr;
  if (setjmp(job->escape) != 0) {
    jpeg_destroy_compress(&job->cinfo);
    return Outcome::LibraryFailed;
  }
  jpeg_create_compress(&job->cinfo);

  job->destination.init_destination = initDestination;
  job->destination.empty_output_buffer = emptyOutputBuffer;
  job->destination.term_destination = termDestination;
  job->cinfo.dest = &job->destination;

  job->cinfo.image_width = JDIMENSION(info->bmiHeader.biWidth);
  job->cinfo.image_height = JDIMENSION(info->bmiHeader.biHeight);
  job->cinfo.input_components = 3;
  job->cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&job->cinfo);
  jpeg_set_quality(&job->cinfo, quality, TRUE);
  jpeg_start_compress(&job->cinfo, TRUE);

  const JDIMENSION rowBytes = job->cinfo.image_width * 3;
  JSAMPARRAY rows = (*job->cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&job->cinfo), JPOOL_IMAGE,
                                                    rowBytes, job->cinfo.image_height);
  // Depths without a conversion leave the rows untouched: black, not whatever the
  // allocator left there.
  for (JDIMENSION r = 0; r < job->cinfo.image_height; ++r) std::memset(rows[r], 0, rowBytes);

  if (!fillRows(info, pixels, int(rowBytes), rows, error)) {
    jpeg_abort_compress(&job->cinfo);
    jpeg_destroy_compress(&job->cinfo);
    return Outcome::RowsRefused;
  }
  jpeg_write_scanlines(&job->cinfo, rows, job->cinfo.image_height);
  jpeg_finish_compress(&job->cinfo);
  jpeg_destroy_compress(&job->cinfo);
  return Outcome::Written;
}

bool validInput(const BITMAPINFO* info, const void* pixels, int quality) {
  // Compared as unsigned, so a negative quality is refused too.
  return unsigned(quality) <= 100 && info != nullptr && pixels != nullptr && info->bmiHeader.biWidth > 0 &&
         info->bmiHeader.biHeight > 0;
}

// Input already checked, error not null. libjpeg's reason goes to *error as it stands.
Outcome writeTo(const BITMAPINFO* info, const void* pixels, int quality, cStream& out, std::wstring* error) {
  error->clear();
  std::unique_ptr<Job> job(new Job);
  job->out = &out;
  const Outcome outcome = compress(job.get(), info, pixels, quality, error);
  if (outcome == Outcome::LibraryFailed) *error = toWide(job->message);
  return outcome;
}

} // namespace

bool writeJpeg(const BITMAPINFO* info, const void* pixels, int quality, cStream& out, std::wstring* error) {
  if (error == nullptr) return false;
  if (!validInput(info, pixels, quality)) {
    *error = kInvalidInput;
    return false;
  }
  return writeTo(info, pixels, quality, out, error) == Outcome::Written && error->empty();
}

bool writeJpeg(const BITMAPINFO* info, const void* pixels, int quality, std::wstring path, std::wstring* error) {
  if (error == nullptr) return false;
  if (!validInput(info, pixels, quality) || path.empty()) {
    *error = kInvalidInput;
    return false;
  }
  std::unique_ptr<cReplacingFileStream> file;
  try {
    file.reset(new cReplacingFileStream(path, false));
  } catch (...) {
    *error = L"Cannot open " + path;
    return false;
  }
  const Outcome outcome = writeTo(info, pixels, quality, *file, error);
  if (outcome != Outcome::Written || !error->empty()) {
    file->discard();
    if (outcome == Outcome::LibraryFailed) *error = L"Cannot write " + path + L": " + *error;
    return false;
  }
  if (!file->commit()) {
    *error = L"Cannot write " + path + L": " + toWide(lastErrorMessage());
    return false;
  }
  return true;
}

bool fillJpegRows(const BITMAPINFO* info, const void* pixels, int rowLength, uint8_t* const* rows,
                  std::wstring* error) {
  if (info == nullptr || pixels == nullptr || rows == nullptr || rowLength <= 0 || info->bmiHeader.biWidth <= 0 ||
      info->bmiHeader.biHeight <= 0 || int64_t(info->bmiHeader.biWidth) * 3 > rowLength) {
    if (error != nullptr) *error = kInvalidInput;
    return false;
  }
  if (error != nullptr) error->clear();
  const size_t width = size_t(info->bmiHeader.biWidth);
  const size_t height = size_t(info->bmiHeader.biHeight);
  const uint8_t* bits = static_cast<const uint8_t*>(pixels);

  size_t stride = 0;
  switch (info->bmiHeader.biBitCount) {
  case 32:
    stride = width * 4;
    break;
  case 24:
    stride = (width * 3 + 3) & ~size_t(3);
    break;
  case 16:
    stride = ((width + 1) & ~size_t(1)) * 2;
    break;
  case 1:
  case 4:
  case 8:
    return true;
  default:
    if (error != nullptr) *error = kInvalidBitCount;
    return false;
  }

  for (size_t r = 0; r < height; ++r) {
    const uint8_t* src = bits + (height - 1 - r) * stride;
    uint8_t* dst = rows[r];
    switch (info->bmiHeader.biBitCount) {
    case 32:
      for (size_t x = 0; x < width; ++x, src += 4, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      }
      break;
    case 24:
      for (size_t x = 0; x < width; ++x, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      }
      break;
    default:  // 16
      for (size_t x = 0; x < width; ++x, src += 2, dst += 3) {
        const uint32_t bgr = expand555(uint16_t(src[0] | src[1] << 8));
        dst[0] = uint8_t(bgr >> 16);
        dst[1] = uint8_t(bgr >> 8);
        dst[2] = uint8_t(bgr);
      }
      break;
    }
  }
  return true;
}

} // namespace Engine
