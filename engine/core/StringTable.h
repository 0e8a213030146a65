#pragma once
// Engine::cStringTable: translates the texts the game shows through sys/strings.xml.
// Untranslated texts show unchanged or, with the dump on, marked "!!!!!!!" and listed
// at exit in the user file strdubp.xml, in the strings file's format, to be translated.

#include <map>
#include <set>
#include <string>

#include "engine/core/Singleton.h"

namespace Engine {

class cStringTable : public cSingleton<cStringTable> {
public:
  // Reads the dump switch, constants "game"/"DumpStrings" (off when there is no
  // store or no key), and the entries of sys/strings.xml when the file exists:
  // every child of the root maps its child "text" to its child "translation" (a
  // missing child counts as the empty text); a later entry for the same text wins.
  // Throws "Object already exist." while another table exists, and passes on the
  // document loader's exception for a strings file that cannot be read.
  cStringTable();
  // Writes the dump file when the dump is on. Never throws: a dump that cannot be
  // written is logged to "error" and left in the last-error text.
  virtual ~cStringTable();

  // The text to show for text: the text itself when it is empty (the same
  // reference), its translation when the table has one, otherwise the text, or
  // with the dump on "!!!!!!!" + text (then recorded for the dump and entered in
  // the table). An untranslated answer lives in one shared string that the next
  // untranslated lookup overwrites: copy the result at once.
  virtual const std::wstring& translate(const std::wstring& text);
  virtual bool isDumpEnabled() const;
  virtual void setDumpEnabled(bool enabled);

  // Writes strdubp.xml into the data folder: UTF-16LE without a byte-order mark,
  // one "<s>" entry per recorded text in sorted order, each text its own
  // translation, escaped for XML. The old file stays when a write falls short.
  // Throws the file system's exceptions and the last-error text of a failed write.
  void writeDump() const;

private:
  std::map<std::wstring, std::wstring> translations_;
  // Texts asked for and not found while the dump was on.
  std::set<std::wstring> missing_;
  bool dump_ = false;
};

// The text to show for text: its translation through the table, or text itself
// when no table exists. A copy, safe to keep.
std::wstring translated(const std::wstring& text);

} // namespace Engine
