#pragma once
// Engine::cParticleRecord: what a particle-effect control hands to the
// graphics device's particle drawing. The control owns it and the effect, sets
// changed when it moves or scales, and advances the effect itself; the device
// only places the effect (when changed or after its objects were made again),
// renders it and clears changed.

namespace host::fx {
class Instance;
}

namespace Engine {

struct cParticleRecord {
  // Effect position in the drawing space.
  float x = 0.0f;
  float y = 0.0f;
  // Used by the control when it advances the effect.
  float z = 0.0f;
  // Added to the position when the effect is placed (scaled with it in full screen).
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  // Third coordinate handed to the effect when it is placed.
  float depth = 0.0f;
  float scale = 1.0f;
  // Used by the control.
  float time = 0.0f;
  // Position or scale changed since the effect was last placed.
  bool changed = true;
  // The effect to render; not owned, may be null (nothing is drawn).
  host::fx::Instance* effect = nullptr;
};

} // namespace Engine
