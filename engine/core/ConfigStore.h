#pragma once
// Engine::cConfigStore: the configuration texts of one document, addressed by group
// (an element name under the root) and key (an attribute name), read through ten
// typed getters. The base of the constants and settings stores; not used alone.

#include <map>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/FromString.h"

namespace Engine {

class cXmlElement;

class cConfigStore {
public:
  // Ordered unit by unit, case-sensitive: "Sound" and "sound" are two groups.
  using Keys = std::map<std::wstring, std::wstring>;
  using Groups = std::map<std::wstring, Keys>;

  virtual ~cConfigStore() = default;
  cConfigStore(const cConfigStore&) = delete;
  cConfigStore& operator=(const cConfigStore&) = delete;

  // Every getter: true when the group holds the key (whatever its text), out then
  // set from the text as described; a text that does not convert leaves out as it
  // was (the caller's default). A missing key is added to the store with an empty
  // text (the group too) and false returned, out unchanged. Never throws.

  // Hexadecimal 0xAARRGGBB; a text of at most 6 characters sets r, g, b only.
  virtual bool getColor(const std::wstring& group, const std::wstring& key, cColor& out);
  // The text itself (also when empty).
  virtual bool getWString(const std::wstring& group, const std::wstring& key, std::wstring& out);
  // The text in UTF-8 (also when empty).
  virtual bool getString(const std::wstring& group, const std::wstring& key, std::string& out);
  // Three floats, one separator character between them.
  virtual bool getVector3(const std::wstring& group, const std::wstring& key, FloatTriple& out);
  // The numeric getters read one decimal number after leading white space and stop
  // at the first character that cannot continue it ("0x1F" gives 0); a number out
  // of range fails. Long values are 32-bit.
  virtual bool getFloat(const std::wstring& group, const std::wstring& key, float& out);
  virtual bool getULong(const std::wstring& group, const std::wstring& key, unsigned long& out);
  virtual bool getLong(const std::wstring& group, const std::wstring& key, long& out);
  virtual bool getUInt(const std::wstring& group, const std::wstring& key, unsigned int& out);
  virtual bool getInt(const std::wstring& group, const std::wstring& key, int& out);
  // "0" is false, "1" is true; any other text fails.
  virtual bool getBool(const std::wstring& group, const std::wstring& key, bool& out);

  const std::string& getFileName() const { return fileName_; }
  const Groups& getGroups() const { return groups_; }

  // Adds every attribute of every child element of root to out: group = the child's
  // element name, key = the attribute's name. Later elements of one name win on a
  // repeated key; the root's own attributes and text and the children's text and
  // children are not read.
  static void readGroups(const cXmlElement& root, Groups& out);

protected:
  // Reads fileName as a name-keyed data document: through the resource manager (so
  // it may be a user copy and use templating), or directly while there is none.
  // The document loader's exceptions pass out.
  explicit cConfigStore(const char* fileName);

  // The stored text of group/key, or null after adding an empty one.
  const std::wstring* find(const std::wstring& group, const std::wstring& key);
  Groups& groups() { return groups_; }

private:
  std::string fileName_;
  Groups groups_;
};

} // namespace Engine
