// Test texture frames and layouts; see FakeFrameSource.h.
#include "support/FakeFrameSource.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "engine/core/String.h"
#include "engine/core/XmlElement.h"
#include "engine/core/XmlLoader.h"

namespace test {
namespace {

// The handle carries its own geometry, so one obtained before add replaced its name still answers
// with the old values.
class FakeFrame : public Engine::cResource {
public:
  explicit FakeFrame(const Engine::cFrameGeometry& geometry) : geometry(geometry) {}
  int getType() const override { return Engine::eResourceTexture; }
  const Engine::cFrameGeometry geometry;
};

} // namespace

// The destructor installs again what install returned here, so objects whose lives overlap must
// end in reverse order of creation.
FakeFrameSource::FakeFrameSource() : previous_(Engine::cFrameSource::install(this)) {}

FakeFrameSource::~FakeFrameSource() { Engine::cFrameSource::install(previous_); }

Engine::TextureFramePtr FakeFrameSource::add(const std::string& name, const Engine::cFrameGeometry& geometry) {
  Engine::TextureFramePtr frame = boost::make_shared<FakeFrame>(geometry);
  frames_[name] = frame;
  return frame;
}

// right and bottom are the last pixel inside the image: a width of 64 gives right 63.
Engine::TextureFramePtr FakeFrameSource::addImage(const std::string& name, float width, float height) {
  Engine::cFrameGeometry geometry;
  geometry.textureWidth = width;
  geometry.textureHeight = height;
  geometry.right = width - 1.0f;
  geometry.bottom = height - 1.0f;
  geometry.sourceWidth = width;
  geometry.sourceHeight = height;
  return add(name, geometry);
}

Engine::TextureFramePtr FakeFrameSource::findFrame(const std::string& name) {
  auto found = frames_.find(name);
  return found != frames_.end() ? found->second : Engine::TextureFramePtr();
}

void FakeFrameSource::addMissingFile(const std::string& name) { missing_.insert(name); }

// The missing names are checked first, so a name that was also added throws here while findFrame
// still returns its frame.
Engine::TextureFramePtr FakeFrameSource::loadFrame(const std::string& name) {
  if (missing_.count(name) != 0) throw Engine::cString<std::string>("File \"" + name + "\" not found.");
  return findFrame(name);
}

// The cast is unchecked: frame must be a handle made by add.
Engine::cFrameGeometry FakeFrameSource::getGeometry(const Engine::cResource& frame) {
  return static_cast<const FakeFrame&>(frame).geometry;
}

// EXPECT_TRUE records the failure without leaving the function, so the caller gets a document
// handle, never null, even for malformed text.
Engine::XmlNodePtr layout(const std::string& xml) {
  auto document = boost::make_shared<Engine::cXmlElement>();
  std::string error;
  EXPECT_TRUE(Engine::buildDocument(*document, xml.data(), xml.size(), error)) << error;
  return document;
}

} // namespace test
