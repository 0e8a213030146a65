// Loads keyframe animations from arbitrary bytes and samples each one that
// loads at times and with bind poses taken from the input. A loaded animation
// must have a positive length and parents that are roots or track indices
// (sampling relies on both); sampling must give one matrix per track.
#include "engine/platform/Animation.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    Engine::cAnimation animation(data, size);
    const auto& tracks = animation.getTracks();
    check(animation.getLength() > 0.0f && std::isfinite(animation.getLength()));
    for (const auto& track : tracks) check(track.parent >= -1 && track.parent < int64_t(tracks.size()));

    // Bind poses and times from the input's last bytes, so they vary with it.
    std::vector<Engine::cMatrix> bind(size % 5);
    for (size_t b = 0; b < bind.size() && (b + 1) * 64 <= size; ++b)
      std::memcpy(bind[b].m, data + size - (b + 1) * 64, 64);
    float times[3] = {0.0f, -1.5f, animation.getLength() * 0.5f};
    if (size >= 4) std::memcpy(&times[0], data + size - 4, 4);
    for (float t : times) {
      animation.getMatrices(t, &bind);
      check(animation.matrices().size() == tracks.size());
    }
    animation.getMatrices(times[2], nullptr);
  } catch (const char* text) {
    const std::string t = text;
    check(t == "Unexpected end of source" || t == "Invalid resource format");
  }
  return 0;
}
