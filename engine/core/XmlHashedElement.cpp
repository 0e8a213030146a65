// Hash-keyed data-document node: the loading constructor.
#include "engine/core/XmlHashedElement.h"

#include "engine/core/XmlLoader.h"

namespace Engine {

cXmlHashedElement::cXmlHashedElement(const std::string& path) { loadDocumentFile(*this, path); }

} // namespace Engine
