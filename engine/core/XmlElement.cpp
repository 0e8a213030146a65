// Name-keyed data-document node: the loading constructor.
#include "engine/core/XmlElement.h"

#include "engine/core/XmlLoader.h"

namespace Engine {

cXmlElement::cXmlElement(const std::string& path) { loadDocumentFile(*this, path); }

} // namespace Engine
