#pragma once
// cCheats: the developer's character listener on the level map. It subscribes to
// the typed characters but keeps none, so nothing it could match ever arrives;
// match is the word test a developer build would use.

#include <string>

#include <boost/signals2/connection.hpp>

class cCheats {
public:
  // The one listener, made on first use and kept to the program's end.
  static cCheats& instance();

  cCheats();
  virtual ~cCheats();
  cCheats(const cCheats&) = delete;
  cCheats& operator=(const cCheats&) = delete;

  // True when the buffer ends with word (the buffer's side lower-cased, so word
  // must be lower case); the buffer is then cleared.
  bool match(const std::wstring& word);

  // For developers and tests: what the buffer holds.
  std::wstring& buffer() { return buffer_; }

private:
  void onChar(char16_t ch);

  boost::signals2::scoped_connection charConnection_;
  std::wstring buffer_;
};
