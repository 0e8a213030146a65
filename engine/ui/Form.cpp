// The form: builds its children through the control factory; see Form.h.
#include "engine/ui/Form.h"

#include <cstdint>
#include <iterator>

#include "engine/core/TextUtils.h"
#include "engine/core/XmlHashedElement.h"
#include "engine/ui/ControlFactory.h"

namespace Engine {
namespace {

// The hash of "Class" (else "class") with A-Z lower-cased; 0 when both are empty.
uint32_t classKey(const cXmlNode& element) {
  std::wstring name = element.getAttribute(L"Class");
  if (name.empty()) name = element.getAttribute(L"class");
  if (name.empty()) return 0;
  for (wchar_t& c : name) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return hashString(name);
}

} // namespace

cForm::cForm(cView* parent) : cPicture(parent) {}

cForm::cForm(const cForm& other) : cPicture(other) {}

cForm& cForm::operator=(const cForm& other) {
  cPicture::operator=(other);
  return *this;
}

cForm::~cForm() = default;

void cForm::loadXML(const XmlNodePtr& node) {
  cPicture::loadXML(node);
  if (!node) return;
  // A hash-keyed document keeps only the hashes of element names; they are the
  // keys as stored. A name-keyed one hands out the names themselves.
  const auto* hashed = dynamic_cast<const cXmlHashedElement*>(node.get());
  auto hashedIt = hashed ? hashed->childrenBegin() : cXmlHashedElement::ChildIterator();
  const uint32_t count = node->getChildCount();
  for (uint32_t i = 0; i < count; ++i) {
    XmlNodePtr child;
    std::wstring elementName;
    uint32_t elementKey = 0;
    if (hashed) {
      elementKey = hashedIt->first;
      child = hashed->childAt(hashedIt);
      ++hashedIt;
    } else {
      if (!node->getChildAt(i, child, &elementName)) break;
      elementKey = hashString(elementName);
    }
    if (!child) continue;
    uint32_t key = classKey(*child);
    if (key == 0) key = elementKey;
    cControl* control = cControlFactory::instance().create(key, this);
    if (control == nullptr) continue;
    control->loadXML(child);
    const std::wstring& tag = child->getAttribute(L"Tag");
    if (!tag.empty()) subViews_.emplace(tag, control);
  }
}

void cForm::setAlpha(float alpha) {
  cPicture::setAlpha(alpha);
  setAlphaBelow(*this, alpha);
}

cControl* cForm::findSubView(const std::wstring& tag) const {
  auto it = subViews_.find(tag);
  return it == subViews_.end() ? nullptr : it->second;
}

} // namespace Engine
