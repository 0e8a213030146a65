// The panel: builds its background groups; see Panel.h.
#include "engine/ui/Panel.h"

#include <cstdint>
#include <functional>

#include "engine/ui/MultiText.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Pyro.h"
#include "engine/ui/Text.h"

namespace Engine {
namespace {

using Builder = std::function<cView*(cView* parent, const XmlNodePtr& element)>;

// A builder that makes a T under the parent and runs its loader on the element.
template <class T>
Builder loaded() {
  return [](cView* parent, const XmlNodePtr& element) -> cView* {
    T* view = new T(parent);
    view->loadXML(element);
    return view;
  };
}

// Builds one view per child element of the group element name.
void loadGroup(cView& owner, const cXmlNode& node, const wchar_t* name, const Builder& build,
               std::set<cView*>& out) {
  XmlNodePtr group;
  if (!node.getChild(name, group) || !group) return;
  const uint32_t count = group->getChildCount();
  for (uint32_t i = 0; i < count; ++i) {
    XmlNodePtr element;
    if (group->getChildAt(i, element) && element) out.insert(build(&owner, element));
  }
}

} // namespace

cPanel::cPanel(cView* parent) : cView(parent) {}

cPanel::~cPanel() = default;

void cPanel::loadXML(const XmlNodePtr& node) {
  cView::loadXML(node);
  if (!node) return;
  loadGroup(*this, *node, L"Background", loaded<cPicture>(), backViews_);
  loadGroup(*this, *node, L"BackText", loaded<cText>(), backViews_);
  loadGroup(*this, *node, L"BackMultitext", loaded<cMultiText>(), backViews_);
  loadGroup(*this, *node, L"BackPyro", &cPyro::createPlaying, backViews_);
}

} // namespace Engine
