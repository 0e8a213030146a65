#pragma once
// cUnitProgress: the progress bar over a working unit: a toolkit progress bar
// with an optional background picture ("Substrate") that mirrors with it, and
// a reversed mode that shows what is left (maximum - progress) instead of what
// is done. Progress is in the creator's units, at most the maximum.

#include "engine/ui/Picture.h"
#include "engine/ui/ProgressFloat.h"

class cUnitProgress : public Engine::cProgressFloat {
public:
  cUnitProgress(Engine::cView* parent, bool reversed);
  cUnitProgress(const cUnitProgress&) = delete;
  cUnitProgress& operator=(const cUnitProgress&) = delete;

  // The bar's keys, then the optional child "Substrate" into the background;
  // reversed, the loaded value v becomes maximum - v.
  void loadXML(const Engine::XmlNodePtr& node) override;
  // Mirrors the bar and its background alike.
  void setInverceX(bool inverce) override;

  // Values above the maximum count as the maximum; below 0 pass unchanged.
  void setProgress(float value);
  float getProgress() const;
  // Keeps the progress, pulled down to the new maximum when it lies above it.
  void setMaxProgress(float maximum);

  bool isReversed() const { return reversed_; }
  const Engine::cPicture& getSubstrate() const { return substrate_; }

private:
  Engine::cPicture substrate_;
  bool reversed_;
};
