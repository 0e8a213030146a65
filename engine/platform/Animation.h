#pragma once
// Engine::cAnimation: a skeletal keyframe animation (".anim", resource type 7).
// One track per bone of a skinned mesh, each a list of full 4x4 matrix keys and
// the index of its parent track. Sampling at a play time gives one skinning
// matrix per track: the interpolated local matrix, composed with its parents'
// and preceded by the inverse of the mesh's bind pose for that bone.
//
// File (little-endian, no padding): "vroq", u32 track count, f32 length, then per
// track: u32 key count, i32 parent (-1 for a root), keys of 16 f32 (the matrix,
// row by row) and an f32 time, and "vroq" again. Bytes after the last track are
// ignored. A loaded animation is checked whole: every parent is -1 or a track
// index, parents never form a cycle, and the length is a positive finite number.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Matrix.h"
#include "engine/core/Resource.h"

namespace Engine {

class cAnimation : public cResource {
public:
  struct Key {
    cMatrix matrix;
    float time = 0.0f;
  };
  struct Track {
    std::vector<Key> keys;  // ascending by time, as in the file
    int parent = -1;        // index of the parent track; -1 for a root
  };

  // Loads path (lower-cased, of the virtual file system) through a read buffer
  // shared by every animation load. Throws the file system's exception for a
  // missing file (the std::string "File \"<path>\" not found." when there is no
  // file system), the narrow text "Unexpected end of source" (const char*) when
  // the file ends inside a field or its counts need more bytes than it has, and
  // "Invalid resource format" (const char*) for a wrong magic, a length that is
  // not positive, a parent out of range or a cycle of parents.
  explicit cAnimation(const std::string& path);
  // The same from the file's bytes in memory (not kept).
  cAnimation(const uint8_t* data, size_t size);

  int getType() const override { return eResourceAnimation; }

  // Samples every track at time (wrapped into [0, length)) for a mesh whose bind
  // poses are bindPoses (one per bone; null for a mesh without a skeleton, which
  // makes this do nothing). Sampling again at the same time with equal bind poses
  // recomputes nothing; other bind poses are sampled anew, so two skinned meshes
  // that share this animation each get their own matrices.
  void getMatrices(float time, const std::vector<cMatrix>* bindPoses);

  // One skinning matrix per track from the last sampling; identities before the first.
  const std::vector<cMatrix>& matrices() const { return matrices_; }
  // The wrapped time of the last sampling; -1 before the first.
  float lastTime() const { return lastTime_; }
  // The period of the animation, in the unit of the key times; always > 0.
  float getLength() const { return length_; }
  const std::vector<Track>& getTracks() const { return tracks_; }

private:
  void load(const uint8_t* data, size_t size);
  void checkParents() const;
  // Composes track i with its ancestors, parents first; no recursion, so a long
  // chain of bones cannot exhaust the stack.
  void resolveTrack(size_t i);
  void sampleLocal(size_t i, float w);

  float lastTime_ = -1.0f;
  // Key of the early return together with lastTime_: the bind poses of the last
  // sampling, compared by value (a mesh freed and another made at the same address
  // must not reuse the old matrices).
  bool sampled_ = false;
  std::vector<cMatrix> lastBindPoses_;
  std::vector<bool> resolved_;
  std::vector<cMatrix> matrices_;
  std::vector<Track> tracks_;
  float length_ = 1.0f;
  std::vector<size_t> chain_;  // scratch of resolveTrack
};

} // namespace Engine
