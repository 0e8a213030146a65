#pragma once
// Engine::cSprite: one textured, coloured quad as a control fills it and the
// sprite batch draws it. Corners are in drawing-space points (y down); corner 0
// to corner 1 is the texture's u direction, corner 0 to corner 2 its v direction,
// corner 3 lies opposite corner 0. Controls set corners, colours and texture
// coordinates; grid, vertex shader and shader constants keep their defaults
// unless a control has a shader of its own.

#include <cstdint>
#include <list>

#include "engine/ui/ShaderConstant.h"

namespace Engine {

class cVertexShader;

struct cSpriteCorner {
  float x = 0.0f;
  float y = 0.0f;
  uint32_t color = 0xFFFFFFFFu;  // A8R8G8B8
};

struct cSprite {
  // Top-left, top-right, bottom-left, bottom-right of the unturned quad.
  cSpriteCorner corner[4];
  // Subdivisions per side: grid x grid cells, (grid + 1)^2 vertices; 1 is a plain quad.
  uint32_t grid = 1;
  // Not owned; null draws with the fixed-function path.
  cVertexShader* vertexShader = nullptr;
  // Texture coordinates at corner 0 (start) and corner 3 (end); corner 1 has
  // (uEnd, vStart), corner 2 (uStart, vEnd).
  float uStart = 0.0f;
  float vStart = 0.0f;
  float uEnd = 1.0f;
  float vEnd = 1.0f;
  // Not owned; null sets no constants.
  std::list<cShaderConstant>* shaderConstants = nullptr;
};

} // namespace Engine
