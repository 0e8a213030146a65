#pragma once
// Engine::cXmlTextArea: append-only storage for the wide texts of data-document
// nodes (names, attribute values, own texts). Nodes hold views into it and share
// ownership of it, so a tree's texts cost a few large blocks instead of one each.

#include <cstddef>
#include <memory>
#include <string_view>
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

private:
  std::vector<std::unique_ptr<wchar_t[]>> chunks_;
  wchar_t* next_ = nullptr;
  wchar_t* end_ = nullptr;
  size_t chunkSize_ = 256;
  std::vector<std::shared_ptr<const cXmlTextArea>> kept_;
};

} // namespace Engine
