#pragma once
// cBriefingText: the text of a briefing's speech bubble. It remembers the full
// text of every laid-out line so the speech can type itself out line by line.
// Lengths count UTF-16 units, so a character beyond U+FFFF counts as two.

#include <string>
#include <vector>

#include "engine/ui/MultiText.h"

class cBriefingText : public Engine::cMultiText {
public:
  explicit cBriefingText(Engine::cView* parent = nullptr);
  ~cBriefingText() override;

  // The multi-line layout, then the full text of each line is kept.
  void layout(float multiplier, float interlinear) override;
  // Shows the first n units over the lines in order: a line shows up to its
  // whole length and n shrinks by what it showed; later lines show nothing.
  void reveal(size_t n);
  const std::vector<std::wstring>& getLineTexts() const { return lineTexts_; }

  // The length of text in UTF-16 units.
  static size_t unitLength(const std::wstring& text);
  // The longest head of text of at most units UTF-16 units.
  static std::wstring unitPrefix(const std::wstring& text, size_t units);

private:
  std::vector<std::wstring> lineTexts_;
};
