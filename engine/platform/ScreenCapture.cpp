// Screen capture: back-buffer read-back, then the JPEG writer into a user file
// that only takes its place once complete.
#include "engine/platform/ScreenCapture.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "engine/core/FileSystem.h"
#include "engine/core/LogManager.h"
#include "engine/core/String.h"
#include "engine/platform/JpegWriter.h"
#include "engine/platform/LastError.h"
#include "host/GfxDevice.h"

namespace Engine {
namespace {

constexpr int kQuality = 80;

// A capture failure reaches no user; the "error" log is where it is seen. A log
// that cannot be opened is no reason to let anything escape the key's handler.
void logFailure(const std::wstring& path, const std::string& reason) {
  try {
    cLogManager::getInstance()
        ->getLog(L"error", false)
        ->printf("Screenshot \"%s\" was not written: %s", toNarrow(path).c_str(), reason.c_str());
  } catch (...) {
  }
}

// Truncation toward zero, as a float-to-int cast does, for values an int can
// hold; false for anything else (NaN, infinities, huge values).
bool truncated(float value, int& out) {
  if (!std::isfinite(value) || value <= -2147483648.0f || value >= 2147483648.0f) return false;
  out = static_cast<int>(value);
  return true;
}

std::string reasonOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::string& text) {
    return text;
  } catch (const std::wstring& text) {
    return toNarrow(text);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return lastErrorMessage();
  }
}

void capture(host::gfx::Device& device, const cCaptureMapping& mapping, const std::wstring& fileName, float left,
             float top, float right, float bottom) {
  if (left == 0.0f && top == 0.0f && right == 0.0f && bottom == 0.0f) {
    right = static_cast<float>(mapping.width);
    bottom = static_cast<float>(mapping.height);
  }
  float x = left, y = top, w = right - left, h = bottom - top;
  if (mapping.fullscreen) {
    x = left * mapping.scaleX + mapping.offsetX;
    y = top * mapping.scaleY + mapping.offsetY;
    w *= mapping.scaleX;
    h *= mapping.scaleY;
  }
  int pixelX = 0, pixelY = 0, width = 0, height = 0;
  const bool representable = truncated(x, pixelX) && truncated(y, pixelY) && truncated(w, width) && truncated(h, height);
  if (representable && (width <= 0 || height <= 0)) return;  // nothing to copy

  cFileSystem* files = getFileSystem();
  if (files == nullptr) {
    logFailure(fileName, "there is no file system");
    return;
  }
  const std::wstring path = files->getDataFolder() + fileName;

  std::vector<uint8_t> pixels;
  const host::gfx::Result read =
      representable ? device.readBack(pixelX, pixelY, width, height, pixels) : host::gfx::Result::InvalidCall;
  if (read != host::gfx::Result::Ok) {
    logFailure(path, std::string("the screen could not be read (") + host::gfx::errorName(read) + ")");
    return;
  }

  BITMAPINFO info;
  info.bmiHeader.biSize = 40;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // positive: bottom-up rows, as the read-back gives them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  info.bmiHeader.biSizeImage = uint32_t(width) * uint32_t(height) * 3u;

  std::unique_ptr<cReplacingFileStream> file;
  try {
    file.reset(files->createUserFile(toNarrow(fileName), true));
  } catch (...) {
    logFailure(path, reasonOf(std::current_exception()));
    return;
  }
  std::wstring error;
  if (!writeJpeg(&info, pixels.data(), kQuality, *file, &error)) {
    file->discard();
    logFailure(path, toNarrow(error));
    return;
  }
  if (!file->commit()) logFailure(path, lastErrorMessage());
}

} // namespace

void captureScreen(host::gfx::Device& device, const cCaptureMapping& mapping, const std::wstring& fileName,
                   float left, float top, float right, float bottom) {
  if (fileName.empty()) return;
  try {
    capture(device, mapping, fileName, left, top, right, bottom);
  } catch (...) {
    // Out of memory for the pixels, most likely: the game goes on without a picture.
    logFailure(fileName, reasonOf(std::current_exception()));
  }
}

} // namespace Engine
