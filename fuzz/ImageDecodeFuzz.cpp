// Decodes arbitrary bytes as an image (PNG, JNG, JPEG, BMP, TGA, DDS, or the
// refused PowerVR form); whatever decodes must have the size it claims within
// the cap, and whatever fails must say why.
#include "host/Image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::image::Image image;
  std::string error;
  try {
    if (host::image::decode(data, size, image, error)) {
      if (image.width == 0 || image.height == 0 || image.width > host::image::kMaxDimension ||
          image.height > host::image::kMaxDimension ||
          image.argb.size() != size_t(image.width) * image.height || !error.empty())
        std::abort();
    } else if (error.empty() || !image.argb.empty()) {
      std::abort();
    }
  } catch (const std::bad_alloc&) {
    // A large image the fuzzer's memory limit refuses.
  }
  return 0;
}
