#pragma once
// Engine::cXmlHashedElement: the hash-keyed data-document node (resource type 2).
// Attributes and children are keyed by the name hash of their names, which are not
// kept; the path constructor loads as cXmlElement's does.

#include <string>

#include "engine/core/XmlElementBase.h"

namespace Engine {

class cXmlHashedElement : public cXmlElementBase<cXmlHashKeys> {
public:
  cXmlHashedElement() = default;
  // Shallow: the copy shares every child with other.
  cXmlHashedElement(const cXmlHashedElement& other) = default;
  // For the loaders: an empty node, or a shallow copy of other, placed in area
  // (see cXmlElementBase).
  explicit cXmlHashedElement(cXmlTextArea& area) : cXmlElementBase(area) {}
  cXmlHashedElement(cXmlTextArea& area, const cXmlHashedElement& other) : cXmlElementBase(area, other) {}
  // Loads the document of path through the file system. Throws the narrow
  // Engine::cString "<reason> filename: <path>" when it cannot be read.
  explicit cXmlHashedElement(const std::string& path);

  int getType() const override { return eResourceHashedXml; }
};

} // namespace Engine
