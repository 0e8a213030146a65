// Plays arbitrary bytes as a streamed Vorbis track, as the sound kit's audio
// thread does for music: the headers are refused with a reason, or the stream
// hands out exactly the bytes asked for until it ends, looping or not.
#include "host/VorbisStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A mix of the mixer's size: 1,024 stereo 16-bit frames, and a stray odd tail.
constexpr int kMix = 4096;
constexpr int kMixes = 512;  // about 12 s of output, looped or not

void playOut(const std::shared_ptr<const std::vector<uint8_t>>& bytes, bool loop) {
  std::string error;
  const std::unique_ptr<host::snd::VorbisStream> stream =
      host::snd::VorbisStream::open(bytes, host::snd::VorbisStream::signed16(), 2, 44100, error);
  if (!stream) {
    if (error.empty()) std::abort();
    return;
  }
  std::vector<uint8_t> out(kMix + 2, 0xEE);
  for (int i = 0; i < kMixes && !stream->ended(); ++i) {
    stream->fill(out.data(), kMix + (i % 2) * 2, loop);
  }
  if (stream->damaged() && !stream->ended()) {
    // Damage always ends the stream once what was decoded before it is out.
    for (int i = 0; i < 64 && !stream->ended(); ++i) stream->fill(out.data(), kMix, loop);
    if (!stream->ended()) std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
  playOut(bytes, false);
  playOut(bytes, true);
  return 0;
}
