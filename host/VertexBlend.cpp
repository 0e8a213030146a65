// CPU vertex blending; see VertexBlend.h.
#include "host/VertexBlend.h"

#include <array>
#include <cmath>
#include <cstring>   // memcpy

namespace host {
namespace gfx {
namespace {

// The 3x3 that takes a row-vector normal through m: the inverse transpose of
// m's upper 3x3. A singular matrix keeps its own 3x3 (the normal is then as
// degenerate as the surface).
void normalMatrix(const Matrix& m, float out[3][3]) {
  const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
  const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
  const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
  const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
  const float det = a * A + b * B + c * C;
  if (!(std::fabs(det) > 1e-30f)) {
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k) out[r][k] = m.m[r][k];
    return;
  }
  const float s = 1.0f / det;
  // inverse transpose = cofactor matrix / det
  out[0][0] = A * s;
  out[0][1] = B * s;
  out[0][2] = C * s;
  out[1][0] = -(b * i - c * h) * s;
  out[1][1] = (a * i - c * g) * s;
  out[1][2] = -(a * h - b * g) * s;
  out[2][0] = (b * f - c * e) * s;
  out[2][1] = -(a * f - c * d) * s;
  out[2][2] = (a * e - b * d) * s;
}

} // namespace

void blendVertices(const uint8_t* vertices, uint32_t stride, const VertexLayout& layout, uint32_t count,
                   const BlendSetup& setup, float* positions, float* normals) {
  const uint32_t weights = setup.weights < layout.weights ? setup.weights : layout.weights;
  const bool indexed = setup.indexed && layout.blendIndices >= 0;
  const bool withNormals = normals != nullptr && layout.normal >= 0;
  // Normal matrices are made once per draw, for the matrices actually used.
  std::array<bool, kWorldMatrixCount> made{};
  std::array<float[3][3], kWorldMatrixCount> normalMatrices;

  for (uint32_t v = 0; v < count; ++v) {
    const uint8_t* vertex = vertices + size_t(v) * stride;
    float p[3], w[4] = {0, 0, 0, 0};
    std::memcpy(p, vertex, sizeof p);
    float sum = 0.0f;
    for (uint32_t k = 0; k < weights; ++k) {
      std::memcpy(&w[k], vertex + 12 + 4 * k, sizeof(float));
      sum += w[k];
    }
    w[weights] = 1.0f - sum;
    uint8_t bones[4] = {0, 1, 2, 3};
    if (indexed) std::memcpy(bones, vertex + layout.blendIndices, 4);
    float n[3] = {0, 0, 0};
    if (withNormals) std::memcpy(n, vertex + layout.normal, sizeof n);

    float outP[3] = {0, 0, 0}, outN[3] = {0, 0, 0};
    for (uint32_t k = 0; k <= weights; ++k) {
      const uint32_t bone = bones[k];
      if (bone >= setup.matrixCount || bone >= kWorldMatrixCount) continue;   // skipped, see the header
      const Matrix& m = setup.matrices[bone];
      for (int c = 0; c < 3; ++c)
        outP[c] += w[k] * (p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c]);
      if (withNormals) {
        if (!made[bone]) {
          normalMatrix(m, normalMatrices[bone]);
          made[bone] = true;
        }
        const float(&nm)[3][3] = normalMatrices[bone];
        for (int c = 0; c < 3; ++c) outN[c] += w[k] * (n[0] * nm[0][c] + n[1] * nm[1][c] + n[2] * nm[2][c]);
      }
    }
    std::memcpy(positions + size_t(v) * 3, outP, sizeof outP);
    if (withNormals) std::memcpy(normals + size_t(v) * 3, outN, sizeof outN);
  }
}

} // namespace gfx
} // namespace host
