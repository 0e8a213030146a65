#pragma once
// Engine::cXmlTextArea: append-only storage for the wide texts of data-document
// nodes (names, attribute values, own texts) and, through cXmlAreaAllocator, for
// the nodes and their tables. A loaded tree lives in one area: the nodes placed
// in it are never destroyed one by one, the area gives everything back at once
// when the last pointer to it or to one of its nodes goes. Always owned through
// boost::shared_ptr, so nodes can be handed out as pointers sharing its count.

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

namespace Engine {

class cXmlTextArea : public boost::enable_shared_from_this<cXmlTextArea> {
public:
  cXmlTextArea() = default;
  cXmlTextArea(const cXmlTextArea&) = delete;
  cXmlTextArea& operator=(const cXmlTextArea&) = delete;

  // Room for up to count characters at free(); stored texts never move.
  wchar_t* reserve(size_t count);
  // Takes used characters at free() (after reserve) as one text.
  std::wstring_view commit(size_t used);
  std::wstring_view store(std::wstring_view text);
  // Where the next text begins: a text ending here can grow in place.
  const wchar_t* free() const { return next_; }
  size_t room() const { return static_cast<size_t>(end_ - next_); }
  // Nodes of this area point into other (views, children): other lives as long as it.
  void keep(const boost::shared_ptr<const cXmlTextArea>& other);
  // A node of another tree that nodes of this area hold without a count of their own.
  void keepNode(const boost::shared_ptr<const void>& node);
  // Room for bytes with at most 16-byte alignment; never freed on its own.
  void* allocate(size_t bytes, size_t alignment);
  // count empty texts that live as long as the area (the node texts handed out by
  // reference); safe to call from several readers at once.
  std::wstring* makeTexts(size_t count);

private:
  std::vector<std::unique_ptr<wchar_t[]>> chunks_;
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
  unsigned char* nextByte_ = nullptr;
  unsigned char* endByte_ = nullptr;
  size_t blockSize_ = 4096;
  wchar_t* next_ = nullptr;
  wchar_t* end_ = nullptr;
  size_t chunkSize_ = 256;
  std::vector<boost::shared_ptr<const cXmlTextArea>> kept_;
  std::vector<boost::shared_ptr<const void>> keptNodes_;
  std::mutex textsLock_;
  std::vector<std::unique_ptr<std::wstring[]>> texts_;
};

// Allocates from an area, or from the ordinary heap when there is none. The
// container's node keeps the area alive.
template <class T>
class cXmlAreaAllocator {
public:
  using value_type = T;
  using Handle = cXmlTextArea*;
  template <class U>
  struct rebind {
    using other = cXmlAreaAllocator<U>;
  };

  cXmlAreaAllocator() = default;
  explicit cXmlAreaAllocator(Handle area) : area_(area) {}
  template <class U>
  cXmlAreaAllocator(const cXmlAreaAllocator<U>& other) : area_(other.area()) {}

  T* allocate(size_t count) {
    if (area_) return static_cast<T*>(area_->allocate(count * sizeof(T), alignof(T)));
    return static_cast<T*>(::operator new(count * sizeof(T)));
  }
  void deallocate(T* p, size_t) {
    if (!area_) ::operator delete(p);
  }
  const Handle& area() const { return area_; }

  template <class U>
  bool operator==(const cXmlAreaAllocator<U>& other) const { return area_ == other.area(); }
  template <class U>
  bool operator!=(const cXmlAreaAllocator<U>& other) const { return area_ != other.area(); }

private:
  Handle area_{};
};

} // namespace Engine
