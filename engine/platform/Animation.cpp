// Keyframe animation: loading with whole-file checks, and sampling with
// interpolation, parent composition and inverse bind poses.
#include "engine/platform/Animation.h"

#include <cmath>
#include <cstring>

#include "engine/core/ByteReader.h"
#include "engine/core/FileSystem.h"

namespace Engine {

namespace {

const uint32_t kMagic = 0x716f7276;  // "vroq" read little-endian
const size_t kKeyBytes = 68;         // 16 matrix floats and the time
const size_t kTrackBytes = 12;       // key count, parent and the closing magic

// One buffer for every animation file, grown to the largest file read so far.
std::vector<uint8_t>& loadBuffer() {
  static std::vector<uint8_t> buffer;
  if (buffer.capacity() == 0) buffer.reserve(1 << 20);
  return buffer;
}

cMatrix readMatrix(cByteReader& reader) {
  float values[16];
  for (float& value : values) value = reader.readF32();
  return cMatrix(values);
}

} // namespace

cAnimation::cAnimation(const std::string& path) {
  const cFileSystem* files = getFileSystem();
  if (!files) throw std::string("File \"") + path + "\" not found.";
  std::vector<uint8_t>& buffer = loadBuffer();
  const size_t size = files->readAll(path, buffer);
  load(buffer.data(), size);
}

cAnimation::cAnimation(const uint8_t* data, size_t size) { load(data, size); }

void cAnimation::load(const uint8_t* data, size_t size) {
  cByteReader reader(data, size);
  if (!reader.readTag(kMagic)) throw "Invalid resource format";
  const uint32_t trackCount = reader.readU32();
  const float length = reader.readF32();
  // Every track takes at least its count, parent and closing magic, so the count
  // is checked against what is left before anything is sized by it.
  if (!reader.has(uint64_t(trackCount) * kTrackBytes)) throw "Unexpected end of source";

  std::vector<Track> tracks(trackCount);
  for (Track& track : tracks) {
    const uint32_t keyCount = reader.readU32();
    track.parent = reader.readI32();
    if (!reader.has(uint64_t(keyCount) * kKeyBytes + 4)) throw "Unexpected end of source";
    track.keys.resize(keyCount);
    for (Key& key : track.keys) {
      key.matrix = readMatrix(reader);
      key.time = reader.readF32();
    }
    if (!reader.readTag(kMagic)) throw "Invalid resource format";
  }

  // fmod by a zero, negative, infinite or NaN length gives no usable time.
  if (!(length > 0.0f) || !std::isfinite(length)) throw "Invalid resource format";
  tracks_.swap(tracks);
  length_ = length;
  checkParents();

  matrices_.assign(tracks_.size(), cMatrix());
  resolved_.assign(tracks_.size(), false);
}

void cAnimation::checkParents() const {
  const size_t count = tracks_.size();
  for (const Track& track : tracks_)
    if (track.parent < -1 || (track.parent >= 0 && size_t(track.parent) >= count))
      throw "Invalid resource format";
  // Walk each chain of parents once: 0 not seen, 1 on the chain being walked,
  // 2 known to end at a root. Meeting a 1 again is a cycle.
  std::vector<uint8_t> state(count, 0);
  std::vector<size_t> path;
  for (size_t start = 0; start < count; ++start) {
    path.clear();
    size_t t = start;
    for (;;) {
      if (state[t] == 2) break;
      if (state[t] == 1) throw "Invalid resource format";
      state[t] = 1;
      path.push_back(t);
      if (tracks_[t].parent < 0) break;
      t = size_t(tracks_[t].parent);
    }
    for (size_t done : path) state[done] = 2;
  }
}

void cAnimation::getMatrices(float time, const std::vector<cMatrix>* bindPoses) {
  if (!bindPoses) return;
  const std::vector<cMatrix>& bind = *bindPoses;
  if (sampled_ && time == lastTime_ && bind.size() == lastBindPoses_.size() &&
      (bind.empty() || std::memcmp(bind.data(), lastBindPoses_.data(), bind.size() * sizeof(cMatrix)) == 0))
    return;

  float w = std::fmod(time, length_);
  if (w < 0.0f) w += length_;
  lastTime_ = w;
  lastBindPoses_ = bind;
  sampled_ = true;

  const size_t count = tracks_.size();
  for (size_t i = 0; i < count; ++i) {
    resolved_[i] = false;
    sampleLocal(i, w);
  }
  for (size_t i = 0; i < count; ++i) resolveTrack(i);
  const size_t bound = bind.size() < count ? bind.size() : count;
  for (size_t i = 0; i < bound; ++i) {
    if (tracks_[i].keys.empty()) continue;  // a keyless track has no bone of its own
    cMatrix inverse = bind[i];
    inverse.invertAffine();
    matrices_[i] = inverse * matrices_[i];
  }
}

void cAnimation::sampleLocal(size_t i, float w) {
  const std::vector<Key>& keys = tracks_[i].keys;
  if (keys.empty()) {
    matrices_[i] = cMatrix();
    return;
  }
  size_t b = 0;
  while (b < keys.size() && !(keys[b].time > w)) ++b;
  if (b == keys.size()) {
    matrices_[i] = keys.back().matrix;  // at or after the last key: hold it
    return;
  }
  if (b == 0) {
    matrices_[i] = keys.front().matrix;  // before the first key: hold it
    return;
  }
  const Key& A = keys[b - 1];
  const Key& B = keys[b];
  // A.time <= w < B.time, so d > 0. Both weights are computed from their own end
  // so that each key's weight is exactly 1 at its own time.
  const float d = B.time - A.time;
  const float wA = 1.0f - (w - A.time) / d;
  const float wB = 1.0f - (B.time - w) / d;
  const std::array<float, 3> sA = A.matrix.getScale();
  const std::array<float, 3> sB = B.matrix.getScale();
  std::array<float, 3> s;
  for (int r = 0; r < 3; ++r) s[r] = sA[r] * wA + sB[r] * wB;
  // Entries are blended one by one; only the axis lengths are restored afterwards.
  cMatrix blended = A.matrix;
  blended *= wA;
  cMatrix second = B.matrix;
  second *= wB;
  blended += second;
  blended.setScale(s);
  matrices_[i] = blended;
}

void cAnimation::resolveTrack(size_t i) {
  chain_.clear();
  size_t t = i;
  while (!resolved_[t]) {
    chain_.push_back(t);
    const int parent = tracks_[t].parent;
    if (parent < 0) break;
    t = size_t(parent);
  }
  // The chain's top is a root or has a resolved parent; compose downwards.
  for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) {
    const size_t k = *it;
    const int parent = tracks_[k].parent;
    if (parent >= 0) matrices_[k] = matrices_[k] * matrices_[size_t(parent)];
    resolved_[k] = true;
  }
}

} // namespace Engine
