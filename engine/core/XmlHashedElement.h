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
  // An empty node whose tables live in area (see cXmlAreaAllocator).
  explicit cXmlHashedElement(const std::shared_ptr<cXmlTextArea>& area) : cXmlElementBase(area) {}
  // Loads the document of path through the file system. Throws the narrow
  // Engine::cString "<reason> filename: <path>" when it cannot be read.
  explicit cXmlHashedElement(const std::string& path);

  int getType() const override { return eResourceHashedXml; }
};

} // namespace Engine
