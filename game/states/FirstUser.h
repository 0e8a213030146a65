#pragma once
// cFirstUser: the dialog that asks the very first player's name. It lets only
// name characters through, keeps OK disabled while the name is empty, takes
// Enter as OK while shown and enabled, and hands the name, without the spaces
// around it, to its owner after hiding itself (which closes its dialog state
// first).

#include <functional>
#include <string>

#include <boost/signals2/connection.hpp>

#include "engine/ui/Composite.h"
#include "engine/ui/TextAnimButton.h"
#include "engine/ui/TextBox.h"

class cFirstUser : public Engine::cComposite {
public:
  static constexpr const char* LAYOUT = "MainMenu/FirstUser.xml";

  using Callback = std::function<void(const std::wstring&)>;

  // Loads LAYOUT ("NameEdit" and "OkButton" optional), then hides and disables
  // itself.
  explicit cFirstUser(Engine::cView* parent);
  ~cFirstUser() override;

  void loadXML(const Engine::XmlNodePtr& node) override;
  void onEnable() override;
  void onDisable() override;

  void setCallback(const Callback& callback) { callback_ = callback; }
  // Backspace always; ASCII punctuation but the hyphen, the numero sign,
  // U+00A0..U+00BF and U+0084, U+0093..U+0096 never; anything else when the
  // name box can draw it. Never changes ch.
  bool filterChar(wchar_t& ch) const;
  // OK is enabled while the typed name is not empty.
  void updateOkButton();
  // Nothing while the typed name is empty; else hides the dialog, then the
  // callback with that name.
  void onOk();

  Engine::cTextBox& getNameEdit() { return *nameEdit_; }
  Engine::cTextAnimButton& getOkButton() { return *okButton_; }

private:
  // The box's text without the spaces around it (cSelectProfile::trimmedName).
  std::wstring typedName() const;

  boost::signals2::scoped_connection enter_;
  Engine::cTextBox* nameEdit_;
  Engine::cTextAnimButton* okButton_;
  Callback callback_;
};
