// The level save's memory stream and field helpers.
#include "game/model/SaveStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "engine/core/ErrorReport.h"
#include "engine/core/FileSystem.h"
#include "game/model/SaveFormatError.h"
#include "host/Utf.h"

namespace {

std::string streamName(Engine::cStream& stream) {
  if (auto* save = dynamic_cast<cSaveStream*>(&stream)) return save->name();
  return "level save";
}

// Bytes from the position to the end, as far as the stream can tell.
uint64_t bytesLeft(Engine::cStream& stream) {
  const long size = stream.size();
  const long position = stream.seek(0, 1);
  return size > position && position >= 0 ? static_cast<uint64_t>(size - position) : 0;
}

[[noreturn]] void fail(Engine::cStream& stream, const std::string& detail) {
  throw cSaveFormatError(streamName(stream) + ": damaged level save: " + detail);
}

void readExactly(Engine::cStream& stream, void* buffer, unsigned count) {
  const int got = stream.read(buffer, count);
  if (got != static_cast<int>(count)) {
    fail(stream, "a field of " + std::to_string(count) + " bytes is cut short");
  }
}

uint32_t readU32(Engine::cStream& stream) {
  uint8_t bytes[4];
  readExactly(stream, bytes, 4);
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

} // namespace

cSaveStream::cSaveStream(std::vector<uint8_t> bytes, std::string name)
    : bytes_(std::move(bytes)), name_(std::move(name)) {}

cSaveStream cSaveStream::fromFile(const std::string& path) {
  Engine::cFileSystem* files = Engine::getFileSystem();
  if (files == nullptr) throw cSaveFormatError(path + ": no file system to read the level save");
  std::vector<uint8_t> bytes;
  size_t got = 0;
  try {
    got = files->readAll(path, bytes);
  } catch (...) {
    // Indexed, but gone or unreadable on disk since.
    throw cSaveFormatError(path + ": the level save cannot be read: " + Engine::currentExceptionText());
  }
  // The rest would read as zeros.
  if (got != bytes.size()) {
    throw cSaveFormatError(path + ": the level save cannot be read: " + std::to_string(got) + " of its " +
                           std::to_string(bytes.size()) + " bytes read");
  }
  return cSaveStream(std::move(bytes), path);
}

long cSaveStream::size() { return closed_ ? 0 : static_cast<long>(bytes_.size()); }

long cSaveStream::seek(long offset, int origin) {
  if (closed_) return 0;
  const long base = origin == 1 ? static_cast<long>(position_)
                    : origin == 2 ? static_cast<long>(bytes_.size()) : 0;
  long target = 0;
  if (__builtin_add_overflow(base, offset, &target) || target < 0) return -1;
  position_ = std::min(static_cast<size_t>(target), bytes_.size());
  return static_cast<long>(position_);
}

int cSaveStream::read(void* buffer, unsigned count) {
  if (closed_ || count == 0) return 0;
  const size_t left = bytes_.size() - position_;
  if (count > left) {
    throw cSaveFormatError(name_ + ": damaged level save: " + std::to_string(count) +
                           " bytes asked at offset " + std::to_string(position_) + ", " +
                           std::to_string(left) + " left");
  }
  std::memcpy(buffer, bytes_.data() + position_, count);
  position_ += count;
  return static_cast<int>(count);
}

int cSaveStream::write(const void* buffer, unsigned count) {
  if (closed_ || count == 0) return 0;
  if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
  std::memcpy(bytes_.data() + position_, buffer, count);
  position_ += count;
  return static_cast<int>(count);
}

void cSaveStream::close() { closed_ = true; }

int32_t cSaveStream::readInt(Engine::cStream& stream) { return static_cast<int32_t>(readU32(stream)); }

float cSaveStream::readFloat(Engine::cStream& stream) {
  const uint32_t bits = readU32(stream);
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

float cSaveStream::readFiniteFloat(Engine::cStream& stream, const std::string& what) {
  const float value = readFloat(stream);
  if (!std::isfinite(value)) refuse(stream, what + " is not a finite number");
  return value;
}

bool cSaveStream::readBool(Engine::cStream& stream) {
  uint8_t byte = 0;
  readExactly(stream, &byte, 1);
  return byte != 0;
}

void cSaveStream::refuse(Engine::cStream& stream, const std::string& detail) { fail(stream, detail); }

int32_t cSaveStream::readCount(Engine::cStream& stream, uint32_t entryBytes) {
  const int32_t count = readInt(stream);
  if (count < 0) fail(stream, "negative count " + std::to_string(count));
  const uint64_t left = bytesLeft(stream);
  if (static_cast<uint64_t>(count) * entryBytes > left) {
    fail(stream, "count " + std::to_string(count) + " of " + std::to_string(entryBytes) +
                     "-byte entries, " + std::to_string(left) + " bytes left");
  }
  return count;
}

std::wstring cSaveStream::readByteCountedText(Engine::cStream& stream) {
  const int32_t count = readCount(stream, 1);
  if (count % 2 != 0) fail(stream, "text of an odd count of bytes " + std::to_string(count));
  std::string bytes(static_cast<size_t>(count), '\0');
  if (count > 0) readExactly(stream, &bytes[0], static_cast<unsigned>(count));
  return host::utf16leToWide(bytes.data(), bytes.size() / 2);
}

void cSaveStream::writeByteCountedText(Engine::cStream& stream, const std::wstring& text) {
  const std::string bytes = host::wideToUtf16le(text);
  if (bytes.size() > 0x7FFFFFFF) throw std::length_error("cSaveStream: text too long for the level save");
  writeInt(stream, static_cast<int32_t>(bytes.size()));
  if (!bytes.empty()) stream.write(bytes.data(), static_cast<unsigned>(bytes.size()));
}

void cSaveStream::writeInt(Engine::cStream& stream, int32_t value) {
  stream.write4(static_cast<uint32_t>(value));
}

void cSaveStream::writeFloat(Engine::cStream& stream, float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  stream.write4(bits);
}

void cSaveStream::writeBool(Engine::cStream& stream, bool value) { stream.write1(value ? 1 : 0); }

void cSaveStream::writeVector(Engine::cStream& stream, const Engine::cVector2& value) {
  writeFloat(stream, value.x);
  writeFloat(stream, value.y);
}

void cSaveStream::writePoint(Engine::cStream& stream, const cPoint& cell) {
  writeInt(stream, cell.x);
  writeInt(stream, cell.y);
}

void cSaveStream::writeNarrowText(Engine::cStream& stream, const std::string& text) {
  writeInt(stream, static_cast<int32_t>(text.size()));
  if (!text.empty()) stream.write(text.data(), static_cast<unsigned>(text.size()));
}

std::string cSaveStream::readNarrowText(Engine::cStream& stream) {
  const int32_t size = readCount(stream, 1);
  std::string text(static_cast<size_t>(size), '\0');
  if (size > 0 && stream.read(&text[0], static_cast<unsigned>(size)) != size) refuse(stream, "a text is cut short");
  return text;
}
