#pragma once
// Texture frames for toolkit tests: named frames with the geometry a test gives
// them, installed as the toolkit's frame source while the object lives. Also
// builds a layout node from XML text.

#include <map>
#include <set>
#include <string>

#include "engine/core/XmlNode.h"
#include "engine/ui/FrameSource.h"

namespace test {

class FakeFrameSource : public Engine::cFrameSource {
public:
  FakeFrameSource();
  ~FakeFrameSource() override;

  // Adds (or replaces) the frame of name; returns its handle.
  Engine::TextureFramePtr add(const std::string& name, const Engine::cFrameGeometry& geometry = {});
  // A plain image of width x height: the whole image, no trims.
  Engine::TextureFramePtr addImage(const std::string& name, float width, float height);

  // A name whose loadFrame throws as a missing file does (findFrame finds nothing).
  void addMissingFile(const std::string& name);

  Engine::TextureFramePtr findFrame(const std::string& name) override;
  // A known frame; throws "File \"<name>\" not found." for a missing file;
  // an empty handle otherwise.
  Engine::TextureFramePtr loadFrame(const std::string& name) override;
  Engine::cFrameGeometry getGeometry(const Engine::cResource& frame) override;
  // Lenient unless a test asks for the program's refusal of missing pictures.
  bool refusesMissingPictures() const override { return refuseMissing; }
  bool refuseMissing = false;

private:
  std::map<std::string, Engine::TextureFramePtr> frames_;
  std::set<std::string> missing_;
  Engine::cFrameSource* previous_;
};

// The root element of the XML text (UTF-8); fails the test on malformed text.
Engine::XmlNodePtr layout(const std::string& xml);

} // namespace test
