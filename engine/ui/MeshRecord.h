#pragma once
// Engine::cMeshRecord: what a control showing a mesh hands to the device's mesh
// drawing. Filled by the control's rebuild; valid while the control lives.

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "engine/core/Matrix.h"
#include "engine/core/Resource.h"
#include "host/GfxTypes.h"

namespace Engine {

class cMesh;
class cAnimation;

struct cMeshRecord {
  boost::shared_ptr<cMesh> mesh;
  boost::shared_ptr<cAnimation> animation;  // may be empty
  boost::shared_ptr<cResource> texture;     // texture frame; may be empty
  boost::shared_ptr<cResource> texture2;    // always empty
  // Seconds in the animation's own length at which it is sampled.
  float animationTime = 0.0f;
  // Placement in the drawing space (row vectors: p x world).
  cMatrix world;
  uint32_t reserved = 0;
  // Diffuse, ambient, specular and emissive with their alpha times the fade alpha; power.
  host::gfx::Material material;
  bool lighting = false;
  // Index of the light configuration to use when lit.
  int32_t lightTable = 0;
  // Bone matrices of the pose being blended away from.
  std::vector<cMatrix> previousPose;
  // Weight of previousPose, 1 at the start of a blend down to 0; 0 or less: no blend.
  float blend = 0.0f;
  // The control's colour with alpha = fade alpha x colour alpha, A8R8G8B8.
  uint32_t packedColor = 0xFFFFFFFFu;
};

} // namespace Engine
