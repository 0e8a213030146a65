#pragma once
// Engine::cComposite: a picture that builds pictures, texts, multi-line texts and
// particle effects from the fixed groups "SubPictures", "SubTexts",
// "SubMultitexts" and "SubPyro" of its layout node, and keeps the tagged pictures,
// texts and multi-line texts in lookup tables (which do not own them).

#include <map>
#include <string>

#include "engine/ui/Picture.h"

namespace Engine {

class cMultiText;
class cText;

class cComposite : public cPicture {
public:
  using MultiTexts = std::map<std::wstring, cMultiText*>;
  using Texts = std::map<std::wstring, cText*>;
  using Pictures = std::map<std::wstring, cPicture*>;

  explicit cComposite(cView* parent = nullptr);
  // The picture's copy; the copy has no children, so its tables start empty.
  cComposite(const cComposite& other);
  // The picture's assignment; the tables are left as they were.
  cComposite& operator=(const cComposite& other);
  ~cComposite() override;

  // The picture's loader, then each group's children in index order; a missing
  // group is skipped. Particle effects start at once and get no table. A child's
  // loader error propagates; controls built before it stay.
  void loadXML(const XmlNodePtr& node) override;
  // Stores the alpha (dirty when it changed), then gives it to every descendant,
  // changed or not.
  void setAlpha(float alpha) override;

  // The control first loaded under tag in its group, or null.
  cMultiText* findMultiText(const std::wstring& tag) const;
  cText* findText(const std::wstring& tag) const;
  cPicture* findPicture(const std::wstring& tag) const;
  const MultiTexts& getMultiTexts() const { return multiTexts_; }
  const Texts& getTexts() const { return texts_; }
  const Pictures& getPictures() const { return pictures_; }

protected:
  MultiTexts multiTexts_;
  Texts texts_;
  Pictures pictures_;
};

} // namespace Engine
