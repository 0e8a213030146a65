// The chunks of a text area grow geometrically up to 1 MB, so a small document
// takes one small block and a large one a few dozen.
#include "engine/core/XmlTextArea.h"

#include <algorithm>
#include <cstring>

namespace Engine {

namespace {
constexpr size_t kLargestChunk = size_t(1) << 18;  // characters
}

wchar_t* cXmlTextArea::reserve(size_t count) {
  if (room() >= count) return next_;
  const size_t size = std::max(count, chunkSize_);
  if (chunkSize_ < kLargestChunk) chunkSize_ *= 2;
  chunks_.emplace_back(new wchar_t[size]);
  next_ = chunks_.back().get();
  end_ = next_ + size;
  return next_;
}

std::wstring_view cXmlTextArea::commit(size_t used) {
  const std::wstring_view text(next_, used);
  next_ += used;
  return text;
}

std::wstring_view cXmlTextArea::store(std::wstring_view text) {
  if (text.empty()) return std::wstring_view();
  wchar_t* at = reserve(text.size());
  std::memcpy(at, text.data(), text.size() * sizeof(wchar_t));
  return commit(text.size());
}

void cXmlTextArea::keep(const std::shared_ptr<const cXmlTextArea>& other) {
  if (!other || other.get() == this) return;
  for (const auto& kept : kept_)
    if (kept == other) return;
  kept_.push_back(other);
}

} // namespace Engine
