#pragma once
// ViewState: one state node of a unit view description, parsed on first use into
// hidden prototype buttons that a unit view copies its look from: a single
// control, alternatives by id, controls by angle, direction controls (with
// mirrored gaps), named groups and composites whose parts the view carries.
// Prototypes have no parent and go through the views' deferred deletion.

#include <map>
#include <string>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "engine/core/Vector2.h"
#include "engine/core/XmlNode.h"
#include "engine/ui/Button.h"

class cUnitView;

class ViewState : public boost::enable_shared_from_this<ViewState> {
public:
  using ButtonPtr = boost::shared_ptr<Engine::cButton>;
  using Ptr = boost::shared_ptr<ViewState>;
  using SubStates = std::map<std::wstring, Ptr>;

  // With parseNow the node is parsed at once and kept only for a "ById" state;
  // otherwise it waits for the first query.
  void setNode(const Engine::XmlNodePtr& node, bool parseNow);
  // Parses node; false for a "ById" state (its node stays, its alternatives are
  // built on request), true for every other kind. Button loaders' exceptions
  // pass out.
  bool loadXML(const Engine::XmlNodePtr& node);

  // Queries that parse a waiting node first.
  // The only prototype whatever the index, else the one under index, else none.
  ButtonPtr getControl(int index);
  // posOffset for a single prototype, else the offset under index, else (0, 0).
  Engine::cVector2 getControlOffset(int index);
  // The prototype for a unit turned to angle degrees: the nearest "Angle" key
  // (truncated angle, no wrap, the smaller key on a tie) or the direction of
  // angleToDirection. None without prototypes (a named group, an all-composite
  // "ByAngles" state).
  ButtonPtr getControlForAngle(float angle);
  // The offset belonging to getControlForAngle's choice; (0, 0) without prototypes.
  Engine::cVector2 getOffsetForAngle(float angle);
  // This state when it has no sub-states; else the one named name, else the
  // first-named one, else none.
  Ptr getSubState(const std::wstring& name);
  bool isComplex();
  bool isRotate();
  bool isPlayCycles();
  const SubStates& getSubStates();

  // Fields as parsed so far.
  bool isById() const { return byId_; }
  bool isPlayBack() const { return playBack_; }
  const Engine::cVector2& getPosOffset() const { return posOffset_; }
  float getDeepOffset() const { return deepOffset_; }
  unsigned getStartFrame() const { return startFrame_; }
  int getAngle() const { return angle_; }

  // The alternative whose "Id" equals id exactly, built from the first such
  // child on the first request and kept (with the visibility its node gives).
  // Throws the std::wstring "ViewState::getById(): undefined state id: " + id.
  ButtonPtr getById(const std::wstring& id);

  // Gives view the composite's look at (0, 0), depth 0, with every part shown
  // at its offset and depth as the view's child; the view puts itself back.
  void applyComplex(cUnitView& view);
  // Applies the composite child of a "ByAngles" state whose "Angle" is exactly
  // angle at the view's present place and depth; false when there is none.
  bool applyAngleComplex(int angle, cUnitView& view);

  // Level clean-up: composite parts lose their parent and hide, and so do the
  // prototypes of the sub-states (one level down).
  void detachViews();
  // Hides every prototype and alternative.
  void hideViews();
  // Lets every prototype go, here and in all sub-states, and forgets the
  // sub-states; offsets, flags and the node stay.
  void release();
  bool hasControlsAndSubStates() const { return !controls_.empty() && !subStates_.empty(); }

  int cyclesMin = 0;
  int cyclesMax = 0;
  std::string soundId;  // the first word of "sound_id"

private:
  void parseIfWaiting();
  bool loadSingle(const Engine::XmlNodePtr& node);
  bool loadByAngles(const Engine::XmlNodePtr& node, const Engine::XmlNodeList& children);
  bool loadDirections(const Engine::XmlNodePtr& node, const Engine::XmlNodeList& children);
  bool loadGroup(const Engine::XmlNodePtr& node, const Engine::XmlNodeList& children);
  // The key of controls_ that the angle picks; false without prototypes.
  bool keyForAngle(float angle, int& key) const;
  // The look a composite child of a "ByAngles" state gives: its composite
  // control, or its single control when it has no parts; none otherwise.
  ButtonPtr angleLook() const;

  int angle_ = -1;
  bool angleChild_ = false;  // a composite child of a "ByAngles" state
  std::map<int, ButtonPtr> controls_;
  std::map<int, Engine::cVector2> posOffsets_;
  std::map<int, float> deepOffsets_;
  std::map<std::wstring, ButtonPtr> byIdControls_;
  bool rotate_ = false;
  bool byAngles_ = false;
  bool byId_ = false;
  bool playCycles_ = false;
  bool playBack_ = false;
  bool complex_ = false;
  ButtonPtr complexControl_;
  SubStates subStates_;
  std::wstring firstName_;
  Engine::cVector2 posOffset_;
  Engine::XmlNodePtr node_;
  float deepOffset_ = 0.0f;
  unsigned startFrame_ = 0;
};

using ViewStatePtr = ViewState::Ptr;
