#pragma once
// Engine::cPanel: the base of screens and dialogs that are plain views. Its
// loader builds decorative children straight from four optional groups of its
// layout node: "Background" pictures, "BackText" texts, "BackMultitext"
// multi-line texts and "BackPyro" particle effects that start playing at once.

#include <set>

#include "engine/ui/View.h"

namespace Engine {

class cPanel : public cView {
public:
  explicit cPanel(cView* parent = nullptr);
  ~cPanel() override;

  // The view's loader, then one new child per element of each group, in the
  // node's order. The children are owned as any child is; they are only listed.
  void loadXML(const XmlNodePtr& node) override;

  // The views the loader built (not owned here).
  const std::set<cView*>& getBackViews() const { return backViews_; }

private:
  std::set<cView*> backViews_;
};

} // namespace Engine
