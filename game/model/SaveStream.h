#pragma once
// cSaveStream: the level save held in memory, a cStream over the file's bytes.
// A read asking for more bytes than are left throws cSaveFormatError naming the
// file and moves nothing; writes go in at the position and grow the bytes. The
// static helpers read and write the save's little-endian fields on any stream.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Stream.h"
#include "engine/core/Vector2.h"
#include "game/model/Point.h"

class cSaveStream : public Engine::cStream {
public:
  // name only labels errors (normally the save's path).
  explicit cSaveStream(std::vector<uint8_t> bytes = {}, std::string name = "level save");
  // The whole file read through the file system; throws as cFileSystem::readAll.
  static cSaveStream fromFile(const std::string& path);

  long size() override;
  // origin 1 = current, 2 = end, else start; a target past the end stops there, a
  // negative one gives -1 and moves nothing.
  long seek(long offset, int origin) override;
  // Either count bytes or cSaveFormatError; 0 once closed.
  int read(void* buffer, unsigned count) override;
  int write(const void* buffer, unsigned count) override;
  void close() override;

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  const std::string& name() const { return name_; }

  // Field readers: exactly the field's bytes or cSaveFormatError (also over a
  // stream that reports a short read by returning fewer bytes).
  static int32_t readInt(Engine::cStream& stream);
  static float readFloat(Engine::cStream& stream);
  // A float that must be a number: cSaveFormatError "<what> is not a finite
  // number" for an infinity or NaN.
  static float readFiniteFloat(Engine::cStream& stream, const std::string& what);
  static bool readBool(Engine::cStream& stream);
  // A count of entries that take at least entryBytes each: cSaveFormatError when it
  // is negative or the bytes left cannot hold that many, checked before anyone
  // allocates for it.
  static int32_t readCount(Engine::cStream& stream, uint32_t entryBytes);

  // A text as an int32 count of bytes, then that many bytes of UTF-16LE units
  // (surrogate pairs beyond U+FFFF, no terminator). Unlike the unit-counted texts
  // of documents, the count is in bytes: an odd count, or one the bytes left
  // cannot hold, is cSaveFormatError.
  static std::wstring readByteCountedText(Engine::cStream& stream);
  static void writeByteCountedText(Engine::cStream& stream, const std::wstring& text);

  // cSaveFormatError naming the stream's file and the damage found.
  [[noreturn]] static void refuse(Engine::cStream& stream, const std::string& detail);

  static void writeInt(Engine::cStream& stream, int32_t value);
  static void writeFloat(Engine::cStream& stream, float value);
  static void writeBool(Engine::cStream& stream, bool value);
  // A point or vector as two floats, a cell as two int32s.
  static void writeVector(Engine::cStream& stream, const Engine::cVector2& value);
  static void writePoint(Engine::cStream& stream, const cPoint& cell);
  // A narrow text as an int32 count of bytes, then the bytes; a text the bytes
  // left cannot hold is cSaveFormatError.
  static void writeNarrowText(Engine::cStream& stream, const std::string& text);
  static std::string readNarrowText(Engine::cStream& stream);

private:
  std::vector<uint8_t> bytes_;
  std::string name_;
  size_t position_ = 0;
  bool closed_ = false;
};
