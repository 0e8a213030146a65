#pragma once
// Stand-ins for what the engine lends the particle kit: a byte source over a
// string and a device that records every call instead of drawing.

#include "host/FxDevice.h"
#include "host/FxFileIO.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace test {

// Reads a string, at most chunk bytes a call.
class MemoryFileIO : public host::fx::FileIO {
public:
  explicit MemoryFileIO(std::string bytes, int32_t chunk = 1 << 30) : bytes_(std::move(bytes)), chunk_(chunk) {}
  int32_t read(void* buffer, int32_t count) override {
    const size_t n = std::min({static_cast<size_t>(count), static_cast<size_t>(chunk_), bytes_.size() - pos_});
    std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return static_cast<int32_t>(n);
  }
  int32_t write(const void*, int32_t) override { return 0; }
  int32_t seek(int32_t, int32_t) override { return 0; }
  int32_t size() override { return 0; }

private:
  std::string bytes_;
  size_t pos_ = 0;
  int32_t chunk_;
};

class RecordingDevice : public host::fx::Device {
public:
  struct Draw {
    host::fx::TextureHandle texture;
    host::fx::Blend blend;
    std::vector<host::fx::Quad> quads;
  };

  // Paths for which loadTexture answers 0, and paths for which it throws.
  std::set<std::string> missing;
  std::set<std::string> failing;

  std::vector<std::string> events;  // "load <path>", "release <handle>", "draw <count>"
  std::vector<std::string> loaded;
  std::vector<host::fx::TextureHandle> released;
  std::vector<Draw> draws;

  host::fx::TextureHandle loadTexture(const std::string& path) override {
    events.push_back("load " + path);
    if (failing.count(path)) throw std::runtime_error("resource refused " + path);
    if (missing.count(path)) return 0;
    loaded.push_back(path);
    return static_cast<host::fx::TextureHandle>(100 + loaded.size());
  }
  void releaseTexture(host::fx::TextureHandle texture) override {
    events.push_back("release " + std::to_string(texture));
    released.push_back(texture);
  }
  void drawQuads(host::fx::TextureHandle texture, host::fx::Blend blend, const host::fx::Quad* quads,
                 size_t count) override {
    events.push_back("draw " + std::to_string(count));
    draws.push_back(Draw{texture, blend, std::vector<host::fx::Quad>(quads, quads + count)});
  }
};

} // namespace test
