#pragma once
// Engine::cSettings: the process-wide configuration the player and the program
// change at run time, read from its document (normally "sys/settings.xml") and
// written back, whole and sorted, to the user copy of that file when the store is
// destroyed at an orderly shutdown. Changes are not written at any other time.

#include <string>

#include "engine/core/ConfigStore.h"
#include "engine/core/Singleton.h"

namespace Engine {

class cSettings : public cSingleton<cSettings>, public cConfigStore {
public:
  // Throws the std::string "Object already exist." while another settings store
  // exists (before reading anything); the document loader's exceptions pass out.
  explicit cSettings(const char* fileName);
  // Saves; a save that fails is logged to the "error" channel and left as the
  // last-error text, and the file keeps its old bytes. Never throws.
  ~cSettings() override;

  // Each setter creates the group and key when missing and replaces the text.
  // "0x" and eight lower-case hexadecimal digits of 0xAARRGGBB; a channel of 1 or
  // more packs as 255, 0 or less as 0, otherwise as value * 255 + 0.5 truncated.
  virtual void setColor(const std::wstring& group, const std::wstring& key, const cColor& value);
  virtual void setWString(const std::wstring& group, const std::wstring& key, const std::wstring& value);
  virtual void setString(const std::wstring& group, const std::wstring& key, const std::string& value);
  // "x y z", each in the stream's default format (6 significant digits).
  virtual void setVector3(const std::wstring& group, const std::wstring& key, const FloatTriple& value);
  virtual void setFloat(const std::wstring& group, const std::wstring& key, float value);
  virtual void setULong(const std::wstring& group, const std::wstring& key, unsigned long value);
  virtual void setLong(const std::wstring& group, const std::wstring& key, long value);
  virtual void setUInt(const std::wstring& group, const std::wstring& key, unsigned int value);
  virtual void setInt(const std::wstring& group, const std::wstring& key, int value);
  // "1" or "0".
  virtual void setBool(const std::wstring& group, const std::wstring& key, bool value);

  // The settings file's text: the UTF-16 XML declaration, then "<main>", one empty
  // element per group with its keys as attributes (values escaped), all in map
  // order, then "</main>"; no line breaks.
  static std::wstring fileText(const Groups& groups);

private:
  // Writes fileText to the user copy of the file name; throws as writeTextFile does.
  void save();
};

} // namespace Engine
