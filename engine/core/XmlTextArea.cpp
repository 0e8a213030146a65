// The chunks of a text area grow geometrically up to 64 KB, so a small document
// takes one small block, and a large one blocks the heap keeps and reuses (from
// 128 KB on it maps each block on its own, and first touches of fresh pages cost
// more than the whole build of the text in them).
#include "engine/core/XmlTextArea.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Engine {

namespace {
constexpr size_t kLargestChunk = size_t(1) << 14;  // characters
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

void* cXmlTextArea::allocate(size_t bytes, size_t alignment) {
  const auto aligned = [alignment](unsigned char* p) {
    const auto at = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<unsigned char*>((at + alignment - 1) & ~uintptr_t(alignment - 1));
  };
  unsigned char* at = nextByte_ ? aligned(nextByte_) : nullptr;
  if (at == nullptr || at > endByte_ || static_cast<size_t>(endByte_ - at) < bytes) {
    const size_t size = std::max(bytes, blockSize_);
    if (blockSize_ < kLargestChunk * sizeof(wchar_t)) blockSize_ *= 2;
    blocks_.emplace_back(new unsigned char[size]);
    at = blocks_.back().get();  // new[] aligns for any fundamental type
    endByte_ = at + size;
  }
  nextByte_ = at + bytes;
  return at;
}

void cXmlTextArea::keep(const boost::shared_ptr<const cXmlTextArea>& other) {
  if (!other || other.get() == this) return;
  for (const auto& kept : kept_)
    if (kept == other) return;
  kept_.push_back(other);
}

void cXmlTextArea::keepNode(const boost::shared_ptr<const void>& node) {
  if (node) keptNodes_.push_back(node);
}

std::wstring* cXmlTextArea::makeTexts(size_t count) {
  std::unique_ptr<std::wstring[]> texts(new std::wstring[count]);
  std::wstring* at = texts.get();
  const std::lock_guard<std::mutex> lock(textsLock_);
  texts_.push_back(std::move(texts));
  return at;
}

} // namespace Engine
