// The multi-line text: paragraphs, wrapping, lines cloned from the prototype,
// growing and shrinking to fit the box, vertical alignment; see MultiText.h.
#include "engine/ui/MultiText.h"

#include <algorithm>
#include <cmath>

#include "engine/core/FromString.h"
#include "engine/core/StringTable.h"
#include "engine/core/TextUtils.h"
#include "engine/ui/Text.h"

namespace Engine {
namespace {

// Bisections stop when the parameter is known this closely, or when a fitting
// trial leaves less than this many points of the box unused.
constexpr float kTolerance = 0.015f;
constexpr float kSlack = 5.0f;

// Clamps a channel to 0..1 and rounds it to the nearest of 256 steps: 0.5 gives 127.5, rounded to
// 128, so 128/255.
float toByte(float channel) { return std::round(std::min(std::max(channel, 0.0f), 1.0f) * 255.0f) / 255.0f; }

bool isBlank(wchar_t ch) { return ch == L' ' || ch == L'\t'; }

// text without its leading and trailing spaces and tabs; a text made only of
// those stays as it is.
std::wstring trimmed(const std::wstring& text) {
  size_t first = 0;
  while (first < text.size() && isBlank(text[first])) ++first;
  if (first == text.size()) return text;
  size_t last = text.size();
  while (last > first && isBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

} // namespace

cMultiText::cMultiText(cView* parent) : cControl(parent), baseSize_(size_) {
  prototype_ = new cText(this);
  const cColor& c = prototype_->getColor();
  lineColor_ = cColor(toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
}

cMultiText::~cMultiText() {
  // The lines and the prototype are children: the view tree deletes them.
  lines_.clear();
  prototype_ = nullptr;
}

void cMultiText::onShown() { cView::onShown(); }
void cMultiText::onHidden() { cView::onHidden(); }

void cMultiText::update() {
  cControl::update();
  // Several setText calls between two updates cost one rebuild, because they only set the flag.
  if (relayoutPending_) rebuildLines();
}

void cMultiText::setAlpha(float alpha) {
  if (alpha != color_.a) {
    color_.a = alpha;
    dirty_ = true;
  }
  // The lines get the alpha even when the control's own is unchanged. Lines made later take
  // color_.a in makeLine.
  for (cText* line : lines_) line->setAlpha(alpha);
}

// --- loading and the text ----------------------------------------------------

void cMultiText::loadXML(const XmlNodePtr& node) {
  cView::loadXML(node);
  if (const auto* parent = dynamic_cast<const cControl*>(getParent())) position_ = parent->getPosition();

  prototype_->loadXML(node);
  // The loaded scale is kept apart because each layout trial overwrites the prototype's
  // multiplier.
  baseMultiplier_ = prototype_->getMultiplier();
  // Stored directly: the prototype is a child and must not be moved again.
  position_ = prototype_->getPosition();
  prototype_->setText(std::wstring());
  prototype_->hide();
  // storeText translates the whole string before it is split, so localization is turned off on the
  // prototype that the lines are copied from.
  prototype_->setLocalized(false);

  std::wstring text;
  XmlNodePtr textNode;
  if (node->getChild(L"Text", textNode))
    text = textNode->asWString();
  else
    fromString(text, node->getAttribute(L"String"));

  fromString(size_, node->getAttribute(L"size"));
  baseSize_ = size_;
  fromString(maxSize_, node->getAttribute(L"maxSize"));
  // One side over the limit replaces both: size 300 x 100 with maxSize 400 x 50 gives maxSize 300
  // x 100, and the box then has no room to grow.
  if (size_.x > maxSize_.x || size_.y > maxSize_.y) maxSize_ = size_;

  fromString(localized_, node->getAttribute(L"Localized"));
  fromString(interlinear_, node->getAttribute(L"Interlinear"));
  fromString(minInterlinear_, node->getAttribute(L"MinInterlinear"));
  fromString(minMultiplier_, node->getAttribute(L"MinMultiplier"));
  fromString(wrapText_, node->getAttribute(L"WrapText"));
  // Reset first, so that loading again without the attribute gives the default and not the value
  // of the earlier load.
  verticalAlign_ = VALIGN_FIRST;
  fromString(verticalAlign_, node->getAttribute(L"VerticalAlign"));
  wrapStyle_ = WRAP_WORDS;
  fromString(wrapStyle_, node->getAttribute(L"WrapStyle"));

  const cColor& c = prototype_->getColor();
  lineColor_ = cColor(toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
  storeText(text);
  rebuildLines();
}

void cMultiText::storeText(const std::wstring& text) {
  std::wstring stored = text;
  // Done before the translation, so the string looked up already holds real line breaks.
  replaceAll(stored, L"/n", L"\n");
  if (localized_) {
    stored = translated(stored);
  }
  text_ = std::move(stored);
}

void cMultiText::setText(const std::wstring& text, bool now) {
  const std::wstring before = text_;
  storeText(text);
  // Compares the stored forms, after line breaks and translation, so a different argument that
  // ends as the same text builds nothing.
  if (text_ == before) return;
  if (now)
    rebuildLines();
  else
    relayoutPending_ = true;
}

// --- rebuild -----------------------------------------------------------------

void cMultiText::rebuildLines() {
  const float m0 = prototype_->getMultiplier();
  const float i0 = interlinear_;
  float m = m0;
  float i = i0;
  prototype_->setSize(size_);
  // The first trial uses the box at its present size, which an earlier rebuild may have grown. The
  // later stages run only if its lines are too tall.
  layout(m, i);
  float total = static_cast<float>(lines_.size()) * i;

  if (size_.y < total) {
    if (!(size_ == maxSize_)) {
      float lo = 0.0f, hi = 1.0f;
      do {
        const float t = (lo + hi) / 2.0f;
        size_ = baseSize_ + cVector2((maxSize_.x - baseSize_.x) * t, (maxSize_.y - baseSize_.y) * t);
        prototype_->setSize(size_);
        layout(m0, i0);
        total = static_cast<float>(lines_.size()) * i0;
        if (size_.y > total) {
          hi = t;
          if (size_.y - total < kSlack) break;
        } else {
          lo = t;
        }
      } while (hi - lo > kTolerance);
    }
    // Reached with lines too tall when the box could not grow or the last growth trial did not
    // fit. The box takes its full maximum before anything shrinks.
    if (size_.y < total) {
      size_ = maxSize_;
      prototype_->setSize(size_);
      if ((minInterlinear_ > 0.0f && i0 > minInterlinear_) || (minMultiplier_ > 0.0f && m0 > minMultiplier_)) {
        // An unset minimum takes the value in use, so the line distance holds still while only the
        // scale shrinks. It stays stored for later rebuilds.
        if (minInterlinear_ == 0.0f) minInterlinear_ = i0;
        if (minMultiplier_ == 0.0f) minMultiplier_ = m0;
        // Here t = 1 is the full size, so a fitting trial raises lo to seek larger text. With
        // distances 20 to 40, four lines and a box height of 133, t = 0.5 gives 120, which fits;
        // 0.75 gives 140, too tall; 0.625 gives 130, which leaves 3 unused and stops.
        float lo = 0.0f, hi = 1.0f;
        do {
          const float t = (lo + hi) / 2.0f;
          m = minMultiplier_ + (baseMultiplier_ - minMultiplier_) * t;
          i = minInterlinear_ + (interlinear_ - minInterlinear_) * t;
          layout(m, i);
          total = static_cast<float>(lines_.size()) * i;
          if (size_.y > total) {
            lo = t;
            if (size_.y - total < kSlack) break;
          } else {
            hi = t;
          }
        } while (hi - lo > kTolerance);
      }
    }
  }

  alignVertically(i);
  currentInterlinear_ = i;
  currentMultiplier_ = m;
  // Lines that still do not fit stretch the box to their total height, even past maxSize_.
  if (total > size_.y) size_.y = total;
}

void cMultiText::alignVertically(float interlinear) {
  const float n = static_cast<float>(lines_.size());
  const float h = size_.y;
  float dy = 0.0f;
  switch (verticalAlign_) {
    case VALIGN_CENTER: dy = (interlinear - n * interlinear) / 2.0f; break;
    case VALIGN_TOP: dy = interlinear / 2.0f - h / 2.0f; break;
    case VALIGN_BOTTOM: dy = h / 2.0f - n * interlinear + interlinear / 2.0f; break;
    default: break;
  }
  if (dy == 0.0f) return;
  for (cText* line : lines_) line->moveBy(cVector2(0.0f, dy));
}

void cMultiText::layout(float multiplier, float interlinear) {
  // Deletion is deferred, but lines_ is emptied at once, so its size counts this trial's lines
  // only.
  for (cText* line : lines_) deleteLater(line);
  lines_.clear();
  prototype_->setMultiplier(multiplier);

  size_t start = 0;
  // An empty paragraph between two breaks still gets a line, while a break at the very end adds
  // none. An empty text has no lines.
  while (start < text_.size()) {
    size_t end = text_.find(L'\n', start);
    if (end == std::wstring::npos) end = text_.size();
    const std::wstring paragraph = text_.substr(start, end - start);
    cText* line = makeLine(lines_.size(), interlinear);
    line->setText(paragraph);
    if (wrapText_) {
      if (wrapStyle_ == WRAP_WORDS)
        wrapWords(line, paragraph, interlinear);
      else
        fillFromBack(line, paragraph, interlinear);
    }
    start = end + 1;
  }
  relayoutPending_ = false;
}

cText* cMultiText::makeLine(size_t index, float interlinear) {
  cText* line = new cText(*prototype_);
  line->setParent(this);
  line->setPosition(position_.x, position_.y + static_cast<float>(index) * interlinear);
  line->show();
  line->enable();
  line->setColor(lineColor_);
  // Must follow setColor, as the control's alpha replaces the one in lineColor_.
  line->setAlpha(color_.a);
  lines_.push_back(line);
  return line;
}

// --- wrapping ----------------------------------------------------------------

void cMultiText::wrapWords(cText* line, const std::wstring& p, float interlinear) {
  const float box = size_.x;
  auto width = [&](size_t from, size_t to) { return line->measureText(p.data() + from, to - from).x; };
  // acc is the width of the text from lineStart to breakPos, the last space that fitted. Each
  // piece is measured from breakPos, so it includes that space. With a box of 100, "aa" at 40 and
  // " bb" at 50 are accepted; " cc" at 50 would make 140, so "aa bb" is one line and "cc" the
  // next.
  size_t lineStart = 0, breakPos = 0, search = 0;
  float acc = 0.0f;
  for (;;) {
    size_t k = p.find(L' ', search);
    // A run of spaces is skipped by the search but stays in the measured text.
    while (k != std::wstring::npos && k == search) k = p.find(L' ', ++search);
    if (k == std::wstring::npos) break;
    const float w = width(breakPos, k);
    if (acc + w <= box) {
      breakPos = k;
      acc += w;
      search = k + 1;
    } else if (acc > 0.0f) {
      // search stays where it is, so the word that did not fit is found again and measured from
      // the start of the new line.
      line->setText(p.substr(lineStart, breakPos - lineStart));
      line = makeLine(lines_.size(), interlinear);
      lineStart = breakPos + 1;
      breakPos = lineStart;
      acc = 0.0f;
    } else {
      // One word wider than the box stands alone on its line.
      line->setText(p.substr(lineStart, k - lineStart));
      line = makeLine(lines_.size(), interlinear);
      lineStart = breakPos = search = k + 1;
    }
  }
  for (;;) {
    const float w = width(breakPos, p.size());
    // With acc at 0 the rest has no earlier break to use and is taken whatever its width. A split
    // sets acc to 0, so this loop runs at most twice.
    if (acc + w <= box || acc == 0.0f) {
      line->setText(p.substr(lineStart));
      return;
    }
    line->setText(p.substr(lineStart, breakPos - lineStart));
    line = makeLine(lines_.size(), interlinear);
    lineStart = breakPos = breakPos + 1;
    acc = 0.0f;
  }
}

void cMultiText::fillFromBack(cText* line, const std::wstring& paragraph, float interlinear) {
  const float box = size_.x;
  std::wstring b = paragraph;
  // Each test leaves the tried head in the line, so after a success the line already holds its
  // final text.
  auto fits = [&](size_t count) {
    line->setText(b.substr(0, count));
    return line->getTextWidth() <= box;
  };
  line->setText(b);
  if (line->getTextWidth() <= box) return;
  for (;;) {
    // The longest head that ends before a space; a head is never empty.
    size_t cut = std::wstring::npos;
    for (size_t k = b.size(); k-- > 1;) {
      if (b[k] == L' ' && fits(k)) {
        cut = k;
        break;
      }
    }
    if (cut == std::wstring::npos) {
      // No space gives a fitting head: the longest prefix that fits.
      long p = 0;
      // Steps halve on the way up, and a step back is at least 1. With 8 characters of which 5
      // fit, p goes 0, 4, 6, 5 and stops there, as the step has reached 0.
      long step = static_cast<long>(b.size() / 2);
      for (;;) {
        if (fits(static_cast<size_t>(p))) {
          if (step < 1) break;
          p += step;
        } else {
          step = std::max(step, 1L);
          p -= step;
          if (p <= 0) {
            p = 0;
            break;
          }
        }
        step /= 2;
      }
      // Even a character wider than the box takes a line of its own, so every
      // line consumes at least one character and the wrapping ends.
      cut = std::min(static_cast<size_t>(std::max(p, 1L)), b.size());
      line->setText(b.substr(0, cut));
    }
    const std::wstring rest = b.substr(cut);
    if (rest.empty()) return;
    line = makeLine(lines_.size(), interlinear);
    // A rest cut at a space begins with that space, which would otherwise indent the next line.
    b = trimmed(rest);
    line->setText(b);
    if (line->getTextWidth() <= box) return;
  }
}

} // namespace Engine
