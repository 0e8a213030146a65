#pragma once
// host::snd::VorbisStream: an Ogg Vorbis file held compressed in memory and
// decoded a little at a time into the mixer's output format, so a long track
// (music) starts at once and takes a few kilobytes of decoded samples instead of
// tens of megabytes. The sound kit feeds a voice from it on the audio thread.
// The bytes are outside data: a file whose headers are no Vorbis is refused at
// open; damage further on ends the stream early (silence), never more.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host::snd {

class VorbisStream {
public:
  using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

  // Opens the Vorbis headers of bytes for output in format (an SDL audio
  // format), channels and rate. Null when the bytes are no Vorbis file this
  // stream can play (error then says why).
  static std::unique_ptr<VorbisStream> open(Bytes bytes, uint16_t format, int channels, int rate,
                                            std::string& error);
  // SDL's native signed 16-bit format, the mixer's usual one.
  static uint16_t signed16();
  ~VorbisStream();
  VorbisStream(const VorbisStream&) = delete;
  VorbisStream& operator=(const VorbisStream&) = delete;

  // The track's length in seconds from its headers (0 when they do not say).
  double seconds() const { return seconds_; }

  // Writes the next length bytes of output to out; from the end of the track
  // on, silence (or, when loop is set, the track again from its start).
  void fill(uint8_t* out, int length, bool loop);
  // The track has been played out (or stopped at damage): only silence follows.
  bool ended() const { return ended_; }
  // The track stopped at damage before its end.
  bool damaged() const { return damaged_; }

  struct Decoder;  // libvorbisfile's state and SDL's converter (its file callbacks take it)

private:
  VorbisStream();
  // Decodes one block into the converter; false when nothing more can come.
  bool decodeMore(bool loop);

  std::unique_ptr<Decoder> decoder_;
  double seconds_ = 0.0;
  int frameBytes_ = 0;
  uint8_t silence_ = 0;
  bool decodedSinceStart_ = false;  // any sound since the last return to the start
  bool flushed_ = false;
  // Written on the audio thread, read by the kit on the main thread.
  std::atomic<bool> ended_{false};
  std::atomic<bool> damaged_{false};
};

} // namespace host::snd
