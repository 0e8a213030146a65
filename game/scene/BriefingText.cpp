// Speech bubble texts that type themselves out.
#include "game/scene/BriefingText.h"

#include <algorithm>

#include "engine/ui/Text.h"

namespace {

// Types a speech out by cutting each laid-out line to a head of its text. layout keeps the full
// lines, and reveal spends a budget of units over them in order, so layout has to run first. A
// character beyond U+FFFF costs two units even where one wchar_t holds it.
size_t unitsOf(wchar_t ch) { return static_cast<uint32_t>(ch) > 0xFFFFu ? 2 : 1; }

} // namespace

cBriefingText::cBriefingText(Engine::cView* parent) : Engine::cMultiText(parent) {}

cBriefingText::~cBriefingText() = default;

void cBriefingText::layout(float multiplier, float interlinear) {
  Engine::cMultiText::layout(multiplier, interlinear);
  lineTexts_.clear();
  for (const Engine::cText* line : getLines()) lineTexts_.push_back(line->getText());
}

void cBriefingText::reveal(size_t n) {
  const std::vector<Engine::cText*>& lines = getLines();
  for (size_t i = 0; i < lines.size() && i < lineTexts_.size(); ++i) {
    const std::wstring& full = lineTexts_[i];
    const size_t shown = std::min(n, unitLength(full));
    // The line already holds the final text: no second trip through the string table.
    lines[i]->setLocalized(false);
    lines[i]->setText(unitPrefix(full, shown));
    // With lines of 5 and 4 units, n = 7 shows 5 and then 2. shown is at most n, so the
    // subtraction cannot wrap.
    n -= shown;
  }
}

size_t cBriefingText::unitLength(const std::wstring& text) {
  size_t units = 0;
  for (wchar_t ch : text) units += unitsOf(ch);
  return units;
}

std::wstring cBriefingText::unitPrefix(const std::wstring& text, size_t units) {
  size_t used = 0;
  size_t count = 0;
  while (count < text.size() && used + unitsOf(text[count]) <= units) used += unitsOf(text[count++]);
  return text.substr(0, count);
}
