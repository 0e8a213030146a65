#pragma once
// Engine::cProfiles: the typed property registry - process-wide named values of
// 13 types keyed by the 32-bit name hash - and the text form of its properties
// in a profile's property file. The registry works with or without a store and
// never reports failure: missing names read as zero, unreadable texts give zero.

#include <cstdint>
#include <string>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"

namespace Engine {

class cProfiles {
public:
  // ---- Typed property registry ------------------------------------------------
  // The 13 value types, in the order the property file lists them, with the type
  // names stored in the file:
  //   float "Float", double "Double", int "Int", unsigned int "UInt",
  //   long "Long", unsigned long "ULong", long long "LongLong", cColor "DXColor",
  //   bool "Bool", unsigned short "UInt16", cVector2 "Vector2",
  //   std::string "String" (UTF-8), std::wstring "WString".
  // Long and ULong keep their own C++ types (distinct from Int/UInt and from
  // LongLong); the values read from a file must fit 32 bits, as in the files
  // written by the Windows build. Note that int64_t is `long` here: a 64-bit
  // property is `long long`. Any other T fails to link.
  //
  // Each type has its own table, so the same name in two types gives two
  // independent values; within a type the key alone selects the value, so two
  // names with the same hash share one value.

  // The name hash of the name's UTF-16 units.
  static uint32_t getPropKey(const wchar_t* name);

  // The value stored under the name's key. A missing key is first inserted with
  // the zero value of T; the name is not recorded, so a property that is only
  // read is never written to the property file.
  template <class T>
  static T getProp(const wchar_t* name);

  // Stores the value under the name's key and records the name for saving.
  // The reference stays valid until the next clearProps().
  template <class T>
  static T& setProp(const std::wstring& name, const T& value);

  // out := the value under key and true when the key is present; otherwise out
  // is left unchanged and nothing is inserted.
  template <class T>
  static bool findProp(uint32_t key, T& out);

  // Parses text as the type named typeName (exact, case-sensitive) and sets the
  // property, starting from the zero value: an empty or unreadable text, and a
  // Long or ULong that does not fit 32 bits, give the zero value. A type name
  // that matches none of the 13 is ignored.
  static void setPropFromText(const std::wstring& typeName, const std::wstring& name,
                              const std::wstring& text);

  // Empties the values and the recorded names of all 13 types.
  static void clearProps();

  // The type name stored in the property file for T ("Float", ..., "WString").
  template <class T>
  static const std::wstring& propTypeName();

  // Appends one element per recorded name of type T, in ascending name order:
  //   <prop Name="NAME" Val="VALUE" Type="TYPE" />
  // with NAME and VALUE escaped for XML and no line breaks between elements.
  template <class T>
  static void appendPropElements(std::wstring& out);

  // Appends the elements of all 13 types in type order: the content of the
  // property file's <Props> root.
  static void appendAllPropElements(std::wstring& out);
};

} // namespace Engine
