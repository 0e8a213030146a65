#pragma once
// Engine::cForm: a picture that builds every child element of its layout node
// into a control of the type the element names (through the control factory) and
// keeps the tagged ones in a lookup table. The controls are its children in the
// view tree; the table does not own them.

#include <map>
#include <string>

#include "engine/ui/Picture.h"

namespace Engine {

class cForm : public cPicture {
public:
  using SubViews = std::map<std::wstring, cControl*>;

  explicit cForm(cView* parent = nullptr);
  // The picture's copy; the copy has no children, so its table starts empty.
  cForm(const cForm& other);
  // The picture's assignment; the table is left as it was.
  cForm& operator=(const cForm& other);
  ~cForm() override;

  // The picture's loader, then one control per child element: the type comes from
  // "Class" (else "class"), lower-cased, or else from the element's own name as
  // the document stores it. Elements of no registered type are skipped silently.
  // A child's loader error propagates; controls built before it stay.
  void loadXML(const XmlNodePtr& node) override;
  // Stores the alpha (dirty when it changed), then gives it to every descendant,
  // changed or not.
  void setAlpha(float alpha) override;

  // The control first loaded under tag, or null.
  cControl* findSubView(const std::wstring& tag) const;
  const SubViews& getSubViews() const { return subViews_; }

protected:
  SubViews subViews_;
};

} // namespace Engine
