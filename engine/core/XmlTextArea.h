#pragma once
// Engine::cXmlTextArea: append-only storage for the wide texts of data-document
// nodes (names, attribute values, own texts) and, through cXmlAreaAllocator, for
// the nodes and their tables. Nodes share ownership of it, so a tree costs a few
// large blocks instead of several per node; nothing is given back before the end.

#include <cstddef>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

class cXmlTextArea {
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
  // Views into other are kept by nodes of this area: other lives as long as it.
  void keep(const std::shared_ptr<const cXmlTextArea>& other);
  // Room for bytes with at most 16-byte alignment; never freed on its own.
  void* allocate(size_t bytes, size_t alignment);

private:
  std::vector<std::unique_ptr<wchar_t[]>> chunks_;
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
  unsigned char* nextByte_ = nullptr;
  unsigned char* endByte_ = nullptr;
  size_t blockSize_ = 4096;
  wchar_t* next_ = nullptr;
  wchar_t* end_ = nullptr;
  size_t chunkSize_ = 256;
  std::vector<std::shared_ptr<const cXmlTextArea>> kept_;
};

// Allocates from an area, or from the ordinary heap when there is none. Owner
// false: the container's node keeps the area alive (tables inside a node); owner
// true: the allocator keeps it alive itself (a node's own block and count).
template <class T, bool Owner = false>
class cXmlAreaAllocator {
public:
  using value_type = T;
  using Handle = typename std::conditional<Owner, std::shared_ptr<cXmlTextArea>, cXmlTextArea*>::type;
  template <class U>
  struct rebind {
    using other = cXmlAreaAllocator<U, Owner>;
  };

  cXmlAreaAllocator() = default;
  explicit cXmlAreaAllocator(Handle area) : area_(std::move(area)) {}
  template <class U>
  cXmlAreaAllocator(const cXmlAreaAllocator<U, Owner>& other) : area_(other.area()) {}

  T* allocate(size_t count) {
    if (area_) return static_cast<T*>(area_->allocate(count * sizeof(T), alignof(T)));
    return static_cast<T*>(::operator new(count * sizeof(T)));
  }
  void deallocate(T* p, size_t) {
    if (!area_) ::operator delete(p);
  }
  const Handle& area() const { return area_; }

  template <class U>
  bool operator==(const cXmlAreaAllocator<U, Owner>& other) const { return area_ == other.area(); }
  template <class U>
  bool operator!=(const cXmlAreaAllocator<U, Owner>& other) const { return area_ != other.area(); }

private:
  Handle area_{};
};

} // namespace Engine
