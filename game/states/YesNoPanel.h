#pragma once
// cYesNoPanel: the game's yes/no question, the view of CDialogState<cYesNoPanel>.
// Either answer first hides the panel (which pops its state), then runs the
// asker's handlers. Enter and Space answer Yes, Escape No (or, for a question
// whose No throws something away, only closes it), on release, and only while
// the panel is shown and enabled, so a panel answers once.

#include <functional>
#include <string>

#include <boost/signals2/connection.hpp>

#include "engine/ui/Composite.h"

namespace Engine {
class cMultiText;
class cTextAnimButton;
} // namespace Engine

class cYesNoPanel : public Engine::cComposite {
public:
  static constexpr const char* DEFAULT_LAYOUT = "Common/PanelYesNo.xml";

  // What the Escape key does.
  enum class EscapeKey {
    AnswersNo,
    // Hides the question and runs neither answer: a reflex key must not
    // answer a No that deletes the player's progress.
    Closes,
  };

  // Pushes the question's dialog state (popped when the panel hides) over the
  // top state and wires the answers; an empty no runs nothing but the hide.
  static void ask(const std::wstring& question, const std::function<void()>& yes,
                  const std::function<void()>& no = {}, EscapeKey escape = EscapeKey::AnswersNo);

  // An empty layout path reads DEFAULT_LAYOUT. The layout's "StyleCommon" is
  // required (the text "Style" is thrown without it); the document loader's
  // errors pass out.
  explicit cYesNoPanel(Engine::cView* parent, const std::string& layoutPath = std::string());
  ~cYesNoPanel() override;

  // The composite's keys from "StyleCommon", then the optional children
  // "YesButton", "NoButton" and "Text".
  void loadXML(const Engine::XmlNodePtr& node) override;

  // Adds the handler to the answer's click, behind the panel's own hide.
  void connectYes(const std::function<void()>& handler);
  void connectNo(const std::function<void()>& handler);
  // Sets the question, laid out at once.
  void setQuestion(const std::wstring& question);
  void setEscapeKey(EscapeKey escape) { escape_ = escape; }
  EscapeKey getEscapeKey() const { return escape_; }

  Engine::cTextAnimButton& getYesButton() const { return *yes_; }
  Engine::cTextAnimButton& getNoButton() const { return *no_; }
  Engine::cMultiText& getText() const { return *text_; }

private:
  // Shown and enabled: a panel that has answered stays hidden until it is
  // deleted at the frame's end, and its keys must not answer a second time.
  bool answerable() const { return isVisible() && isEnabled(); }
  // A key's answer: the button's click handlers, without its look or sound.
  void press(Engine::cTextAnimButton* button);
  void onEscapeKey();

  boost::signals2::scoped_connection enterKey_;
  boost::signals2::scoped_connection spaceKey_;
  boost::signals2::scoped_connection escapeKey_;
  Engine::cTextAnimButton* yes_;
  Engine::cTextAnimButton* no_;
  Engine::cMultiText* text_;
  EscapeKey escape_ = EscapeKey::AnswersNo;
};
