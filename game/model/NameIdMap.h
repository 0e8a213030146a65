#pragma once
// NameIdMap: turns the names that data files use (unit types, unit kinds,
// resources) into small dense ids, 0 to n-1, handed out in order of first lookup.
// An id never changes or goes away; lookups never fail.

#include <map>
#include <string>

class NameIdMap {
public:
  using Entries = std::map<std::wstring, int>;

  // The name's id; a name the table lacks is added first with the id equal to
  // the number of names held before. Case-sensitive.
  int getId(const std::wstring& name);
  // The name whose id this is, found by a linear walk; one shared empty text
  // when no name has that id.
  const std::wstring& getName(int id) const;

  int size() const { return static_cast<int>(entries_.size()); }
  // The entries (name, id) in name order (plain code-unit comparison).
  Entries::const_iterator begin() const { return entries_.begin(); }
  Entries::const_iterator end() const { return entries_.end(); }

private:
  Entries entries_;
};
