#pragma once
// Engine::cPackArchive: one zip pack kept open for its pack streams. They borrow its
// one minizip handle in turn, so reading an entry costs no open of the pack and no
// search for its directory; a stream that finds the handle lent out opens one of its own.
// Thread-safe.

#include <mutex>
#include <string>

namespace Engine {

class cPackArchive {
public:
  explicit cPackArchive(std::wstring path);
  ~cPackArchive();
  cPackArchive(const cPackArchive&) = delete;
  cPackArchive& operator=(const cPackArchive&) = delete;

  const std::wstring& path() const { return path_; }

  // A minizip handle (unzFile) on the pack, or null when the pack cannot be opened.
  void* borrow();
  // Takes a handle from borrow back: its open entry is closed; a handle of its own
  // is closed too.
  void giveBack(void* zip);

private:
  std::wstring path_;
  std::mutex mutex_;
  void* shared_ = nullptr;  // opened on the first borrow
  bool lent_ = false;
};

} // namespace Engine
