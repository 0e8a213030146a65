#pragma once
// cTooltipView: one tooltip panel of the level: a picture with tagged texts and
// pictures and two resource icon lists (what a unit costs or consumes, what it
// produces). It opens beside a point toward the screen's middle, mirroring its
// panel, and moves back when it would leave the screen.

#include <map>
#include <string>

#include "engine/core/Vector2.h"
#include "engine/ui/Picture.h"
#include "game/model/GameResources.h"

namespace Engine {
class cMultiText;
}
class cResourceIconList;

class cTooltipView : public Engine::cPicture {
public:
  explicit cTooltipView(Engine::cView* parent = nullptr);
  cTooltipView(const cTooltipView&) = delete;
  cTooltipView& operator=(const cTooltipView&) = delete;
  // Hides and disables the view; the children go with the view tree.
  ~cTooltipView() override;

  // "ShowDelayTime" (kept, never applied), the lists "in_res" and "out_res",
  // "Panel" (the view's own picture keys and "Offset"), the tagged "Texts" and
  // "Pics" (the first of one tag keeps it); then hides the view.
  void loadXML(const Engine::XmlNodePtr& node) override;
  // Moves the view back beside its centre plus Offset when it sticks out of the
  // screen, then the picture's update.
  void update() override;
  // The view's alpha, then the same alpha on every direct child.
  void setAlpha(float alpha) override;

  // Beside point, toward the screen's middle (right of and below the exact
  // middle), Offset away from it, the panel mirrored to match.
  void placeAt(const Engine::cVector2& point);
  void showTip();
  void hideTip();
  // in against the stock, out against itself.
  void setResources(cGameResources in, cGameResources out, cGameResources stock);

  // Tag access; an unknown tag changes nothing (getters answer null).
  Engine::cMultiText* getText(const std::wstring& tag) const;
  void setText(const std::wstring& tag, const std::wstring& text);
  void showText(const std::wstring& tag, bool show);
  Engine::cPicture* getPicture(const std::wstring& tag) const;
  void setPicture(const std::wstring& tag, const std::string& path);
  void showPicture(const std::wstring& tag);
  void hidePicture(const std::wstring& tag);

  const Engine::cVector2& getOffset() const { return offset_; }
  float getShowDelayTime() const { return showDelayTime_; }
  cResourceIconList& getInRes() const { return *inRes_; }
  cResourceIconList& getOutRes() const { return *outRes_; }

private:
  Engine::cVector2 offset_;
  float showDelayTime_ = 0.0f;
  std::map<std::wstring, Engine::cMultiText*> texts_;  // children: owned by the view tree
  std::map<std::wstring, Engine::cPicture*> pictures_;
  cResourceIconList* inRes_;
  cResourceIconList* outRes_;
};
