#pragma once
// Engine::cYesNo: the confirmation dialog. A top-level popup panel with a
// question text and yes and no buttons, answered by click or by key (Enter or
// Space: yes, Escape: no, on release). The answer goes to plain function
// pointers, by default the remover, which queues the dialog for deletion. While
// enabled it keeps one view behind it disabled; it can hold the yes button back
// for a short pause after each showing.

#include <string>

#include <boost/signals2/connection.hpp>

#include "engine/ui/PopupPanel.h"

namespace Engine {

class cMultiText;
class cTextAnimButton;

class cYesNo : public cPopupPanel {
public:
  using Callback = void (*)(cYesNo* dialog);

  // The layout read when the constructor is given none.
  static constexpr const char* DEFAULT_LAYOUT = "UI/YesNo.xml";

  // behind (not owned, may be null) is kept disabled while the dialog is
  // enabled. layoutPath null means DEFAULT_LAYOUT; the document comes from the
  // resource manager (its exceptions pass out; without a manager nothing loads).
  explicit cYesNo(cView* behind = nullptr, const char* layoutPath = nullptr);
  cYesNo(const cYesNo&) = delete;
  cYesNo& operator=(const cYesNo&) = delete;
  // A dialog that still holds the view behind gives it back first.
  ~cYesNo() override;

  // The popup's step; keeps the view behind disabled; runs the yes pause.
  void update() override;
  // The popup's loader, "PauseYes" (seconds), then the children "YesButton",
  // "NoButton" and "Text" into their members; a missing child is skipped.
  void loadXML(const XmlNodePtr& node) override;
  // Each showing restarts the yes pause.
  void onShown() override;
  // Disables the view behind and connects the three keys.
  void onEnable() override;
  // Enables the view behind again and drops the key connections.
  void onDisable() override;

  // Null for none.
  void setYesCallback(Callback callback) { yesCallback_ = callback; }
  void setNoCallback(Callback callback) { noCallback_ = callback; }
  // Sets the question at once.
  void setText(const std::wstring& text);

  // Disables the dialog, starts its fade-out-and-delete, calls the yes callback.
  void onYes();
  // Disables and hides the dialog at once (not queued for deletion), calls the
  // no callback.
  void onNo();

  // The default callback: clears the dialog's own visible and enabled flags and
  // queues it for deletion.
  static void remove(cYesNo* dialog);

  // The children; owned through the view tree.
  cTextAnimButton& getYesButton() { return *yesButton_; }
  cTextAnimButton& getNoButton() { return *noButton_; }
  cMultiText& getTextControl() { return *text_; }
  cView* getViewBehind() const { return behind_; }
  float getPauseYes() const { return pauseYes_; }
  float getPauseTime() const { return pauseTime_; }

private:
  // Gives the view behind back (when it still lives) and drops the keys.
  void release();

  cTextAnimButton* yesButton_;
  cTextAnimButton* noButton_;
  cMultiText* text_;
  Callback yesCallback_ = &remove;
  Callback noCallback_ = &remove;
  cView* behind_;
  bool holdingBehind_ = false;  // the dialog disabled the view behind
  float pauseYes_ = 0.0f;       // seconds; 0: no pause
  float pauseTime_ = 0.0f;      // seconds of the pause left
  boost::signals2::scoped_connection enterKey_;
  boost::signals2::scoped_connection spaceKey_;
  boost::signals2::scoped_connection escapeKey_;
};

} // namespace Engine
