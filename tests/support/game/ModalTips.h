#pragma once
// The modal tutorial state's view for tests whose level shows modal tips: made
// for the test (the play state makes it when it builds a level), read and
// closed by the test, and let go at its end. Needs "UI/ModalTutorView.xml".

#include <string>

namespace test {

class ModalTips {
public:
  ModalTips();
  // Pops every state still on the stack and lets the view go.
  ~ModalTips();
  ModalTips(const ModalTips&) = delete;
  ModalTips& operator=(const ModalTips&) = delete;

  // Whether a modal tip is up.
  bool isUp() const;
  // The text of the tip up, which is then closed by its OK button; empty when
  // none is up.
  std::wstring close();
};

} // namespace test
