// The composite: builds its four fixed groups of children; see Composite.h.
#include "engine/ui/Composite.h"

#include "engine/ui/MultiText.h"
#include "engine/ui/Pyro.h"
#include "engine/ui/Text.h"

namespace Engine {
namespace {

// Builds a T under owner for every child of the group element name, loads it, and
// enters it under its "Tag" when it has one (the first entry of a tag stays).
template <class T, class Table>
void loadGroup(cComposite& owner, const cXmlNode& node, const wchar_t* name, Table* table) {
  XmlNodePtr group;
  if (!node.getChild(name, group) || !group) return;
  const uint32_t count = group->getChildCount();
  for (uint32_t i = 0; i < count; ++i) {
    XmlNodePtr child;
    if (!group->getChildAt(i, child) || !child) continue;
    T* control = new T(&owner);
    control->loadXML(child);
    const std::wstring& tag = child->getAttribute(L"Tag");
    if (table != nullptr && !tag.empty()) table->emplace(tag, control);
  }
}

template <class T>
T* findIn(const std::map<std::wstring, T*>& table, const std::wstring& tag) {
  auto it = table.find(tag);
  return it == table.end() ? nullptr : it->second;
}

} // namespace

cComposite::cComposite(cView* parent) : cPicture(parent) {}

cComposite::cComposite(const cComposite& other) : cPicture(other) {}

cComposite& cComposite::operator=(const cComposite& other) {
  cPicture::operator=(other);
  return *this;
}

cComposite::~cComposite() = default;

void cComposite::loadXML(const XmlNodePtr& node) {
  cPicture::loadXML(node);
  if (!node) return;
  loadGroup<cPicture>(*this, *node, L"SubPictures", &pictures_);
  loadGroup<cText>(*this, *node, L"SubTexts", &texts_);
  loadGroup<cMultiText>(*this, *node, L"SubMultitexts", &multiTexts_);
  // Effects start at once with no life of their own, so their "LiveTime" applies.
  XmlNodePtr effects;
  if (node->getChild(L"SubPyro", effects) && effects) {
    const uint32_t count = effects->getChildCount();
    for (uint32_t i = 0; i < count; ++i) {
      XmlNodePtr child;
      if (!effects->getChildAt(i, child) || !child) continue;
      auto* effect = new cPyro(this, std::string());
      effect->loadXML(child);
      effect->play();
    }
  }
}

void cComposite::setAlpha(float alpha) {
  cPicture::setAlpha(alpha);
  setAlphaBelow(*this, alpha);
}

cMultiText* cComposite::findMultiText(const std::wstring& tag) const { return findIn(multiTexts_, tag); }
cText* cComposite::findText(const std::wstring& tag) const { return findIn(texts_, tag); }
cPicture* cComposite::findPicture(const std::wstring& tag) const { return findIn(pictures_, tag); }

} // namespace Engine
