#pragma once
// Engine::cXmlElement: the name-keyed data-document node (resource type 1). The
// path constructor builds a whole document from XML or its binary form; see
// XmlLoader.h for the rules and the exception it throws.

#include <string>

#include "engine/core/XmlElementBase.h"

namespace Engine {

class cXmlElement : public cXmlElementBase<cXmlNameKeys> {
public:
  cXmlElement() = default;
  // Shallow: the copy shares every child with other.
  cXmlElement(const cXmlElement& other) = default;
  // For the loaders: an empty node, or a shallow copy of other, placed in area
  // (see cXmlElementBase).
  explicit cXmlElement(cXmlTextArea& area) : cXmlElementBase(area) {}
  cXmlElement(cXmlTextArea& area, const cXmlElement& other) : cXmlElementBase(area, other) {}
  // Loads the document of path through the file system. Throws the narrow
  // Engine::cString "<reason> filename: <path>" when it cannot be read.
  explicit cXmlElement(const std::string& path);

  int getType() const override { return eResourceXml; }
};

} // namespace Engine
