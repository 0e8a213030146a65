#pragma once
// Engine::cResource: the base of everything the resource manager hands out. Always
// owned through boost::shared_ptr; the first owner sets the link back to it.
// Also the table of resource type ids and the file-extension -> kind lookup.

#include <string>

#include <boost/enable_shared_from_this.hpp>

namespace Engine {

// Type ids answered by getType(); eResourceNone is the kind of an extension that
// names no resource and belongs to no class.
enum eResourceType : int {
  eResourceTexture = 0,
  eResourceXml = 1,
  eResourceHashedXml = 2,
  eResourceFont = 3,
  eResourceVertexShader = 4,
  eResourceSound = 5,
  eResourceMesh = 6,
  eResourceAnimation = 7,
  eResourceSystemFont = 8,
  eResourceNone = 9,
  eResourceAtlas = 10,
};

class cResource : public boost::enable_shared_from_this<cResource> {
public:
  virtual ~cResource() = default;
  virtual int getType() const = 0;
  // Frees data held by the graphics device; most kinds hold none.
  virtual void releaseDeviceData() {}
  virtual bool isXml() const { return false; }
  // The lower-cased path the resource manager built this resource under. Throws
  // boost::bad_weak_ptr when no shared pointer owns the resource and the narrow
  // text "Unknown resource." when the manager does not keep it.
  virtual const std::string& getName();
};

// Kind of a lower-cased file extension ("png" -> 0, "xml" -> 1, ...); 9 for
// anything else, the empty extension included. Whole-word comparison.
int kindByExtension(const std::string& extension);

} // namespace Engine
