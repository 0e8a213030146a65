// The compressed track behind a streamed voice: libvorbisfile reads the bytes
// from memory, SDL's audio stream converts the decoded blocks to the mixer's
// rate and channels as they are pulled.
#include "host/VorbisStream.h"

#include <SDL.h>                // Required for: SDL_AudioStream
#include <vorbis/vorbisfile.h>  // Required for: ov_*

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace host::snd {

struct VorbisStream::Decoder {
  // Where libvorbisfile's reads stand in the bytes.
  Bytes bytes;
  size_t at = 0;
  OggVorbis_File file{};
  bool fileOpen = false;
  SDL_AudioStream* converter = nullptr;
  int sourceChannels = 0;
  long sourceRate = 0;

  ~Decoder() {
    if (converter != nullptr) SDL_FreeAudioStream(converter);
    if (fileOpen) ov_clear(&file);
  }
};

namespace {

// Bytes decoded at a time: about 46 ms of mono 22 kHz, a small part of one mix.
constexpr int kDecodeBlock = 4096;
// Holes (lost pages) skipped in a row before the stream counts as damaged.
constexpr int kMaxHoles = 64;
// What the converter accepts; anything else in a header is refused.
constexpr int kMaxSourceChannels = 8;
constexpr long kMinSourceRate = 1000;
constexpr long kMaxSourceRate = 192000;

size_t readBytes(void* into, size_t size, size_t count, void* source) {
  auto* reader = static_cast<VorbisStream::Decoder*>(source);
  if (size == 0) return 0;
  const std::vector<uint8_t>& bytes = *reader->bytes;
  if (reader->at >= bytes.size()) return 0;
  const size_t items = std::min(count, (bytes.size() - reader->at) / size);
  std::memcpy(into, bytes.data() + reader->at, items * size);
  reader->at += items * size;
  return items;
}

int seekBytes(void* source, ogg_int64_t offset, int whence) {
  auto* reader = static_cast<VorbisStream::Decoder*>(source);
  const auto size = static_cast<ogg_int64_t>(reader->bytes->size());
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(reader->at);
  else if (whence == SEEK_END) base = size;
  else if (whence != SEEK_SET) return -1;
  if (offset < -base || offset > size - base) return -1;
  reader->at = static_cast<size_t>(base + offset);
  return 0;
}

long tellBytes(void* source) { return static_cast<long>(static_cast<VorbisStream::Decoder*>(source)->at); }

const ov_callbacks kMemoryCallbacks = {readBytes, seekBytes, nullptr, tellBytes};

} // namespace

VorbisStream::VorbisStream() : decoder_(new Decoder()) {}
VorbisStream::~VorbisStream() = default;

uint16_t VorbisStream::signed16() { return AUDIO_S16SYS; }

std::unique_ptr<VorbisStream> VorbisStream::open(Bytes bytes, uint16_t format, int channels, int rate,
                                                 std::string& error) {
  std::unique_ptr<VorbisStream> stream(new VorbisStream());
  Decoder& d = *stream->decoder_;
  d.bytes = std::move(bytes);
  if (!d.bytes) {
    error = "no bytes";
    return nullptr;
  }
  const int opened = ov_open_callbacks(&d, &d.file, nullptr, 0, kMemoryCallbacks);
  if (opened < 0) {
    error = "no Ogg Vorbis headers (" + std::to_string(opened) + ")";
    return nullptr;
  }
  d.fileOpen = true;
  const vorbis_info* info = ov_info(&d.file, -1);
  if (info == nullptr || info->channels < 1 || info->channels > kMaxSourceChannels ||
      info->rate < kMinSourceRate || info->rate > kMaxSourceRate) {
    error = "unsupported channel count or rate";
    return nullptr;
  }
  d.sourceChannels = info->channels;
  d.sourceRate = info->rate;
  const ogg_int64_t frames = ov_pcm_total(&d.file, -1);
  if (frames > 0) stream->seconds_ = static_cast<double>(frames) / static_cast<double>(info->rate);
  d.converter = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(info->channels), static_cast<int>(info->rate),
                                   format, static_cast<Uint8>(channels), rate);
  if (d.converter == nullptr) {
    error = std::string("no converter: ") + SDL_GetError();
    return nullptr;
  }
  stream->silence_ = format == AUDIO_U8 ? 0x80 : 0;
  stream->frameBytes_ = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
  return stream;
}

bool VorbisStream::decodeMore(bool loop) {
  Decoder& d = *decoder_;
  char block[kDecodeBlock];
  int holes = 0;
  for (;;) {
    int link = 0;
    const long got = ov_read(&d.file, block, kDecodeBlock, SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0, 2, 1, &link);
    if (got == OV_HOLE && ++holes < kMaxHoles) continue;
    if (got < 0) {
      damaged_ = true;
      return false;
    }
    if (got == 0) {
      // A track that gave nothing since its start would loop for ever on nothing.
      if (!loop || !decodedSinceStart_) return false;
      if (ov_pcm_seek(&d.file, 0) != 0) {
        damaged_ = true;
        return false;
      }
      decodedSinceStart_ = false;
      continue;
    }
    // A chained file may change its shape between links; the converter cannot follow.
    const vorbis_info* info = ov_info(&d.file, link);
    if (info == nullptr || info->channels != d.sourceChannels || info->rate != d.sourceRate) {
      damaged_ = true;
      return false;
    }
    decodedSinceStart_ = true;
    if (SDL_AudioStreamPut(d.converter, block, static_cast<int>(got)) != 0) {
      damaged_ = true;
      return false;
    }
    return true;
  }
}

void VorbisStream::fill(uint8_t* out, int length, bool loop) {
  SDL_AudioStream* converter = decoder_->converter;
  // The converter hands out whole frames only; a stray tail is silence.
  const int wanted = length - length % std::max(frameBytes_, 1);
  while (!flushed_ && SDL_AudioStreamAvailable(converter) < wanted) {
    if (!decodeMore(loop)) {
      SDL_AudioStreamFlush(converter);
      flushed_ = true;
    }
  }
  int got = wanted > 0 ? SDL_AudioStreamGet(converter, out, wanted) : 0;
  if (got < 0) got = 0;
  if (got < length) std::memset(out + got, silence_, static_cast<size_t>(length - got));
  if (flushed_ && SDL_AudioStreamAvailable(converter) == 0) ended_ = true;
}

} // namespace host::snd
