#pragma once
// Reads an effect file (UTF-8 XML, format in README "Data formats") into checked
// emitter parameters. Every count and number is bounded; anything else is refused
// with an Exception naming the line, the emitter and the attribute.

#include "host/FxEmitter.h"

#include <cstddef>
#include <vector>

namespace host::fx {

constexpr size_t kMaxEffectFileBytes = 1024 * 1024;
constexpr int kMaxEmitters = 64;
constexpr int kMaxParticles = 10000;   // larger "max" values are capped to this

// At least one emitter, names unique. Throws Exception.
std::vector<EmitterParams> readEffect(const char* bytes, size_t size);

} // namespace host::fx
