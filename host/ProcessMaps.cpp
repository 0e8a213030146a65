// The process's memory mappings; see ProcessMaps.h.
#include "host/ProcessMaps.h"

#include <cerrno>
#include <cstring>   // memcmp
#include <fcntl.h>   // open
#include <unistd.h>  // read, close

namespace host {
namespace {

// A game with its GL, sound and font libraries maps a few hundred areas; the
// storage leaves room for ten times that.
constexpr size_t kTextCapacity = 512 * 1024;
constexpr size_t kMaxMappings = 8192;

char g_text[kTextCapacity];
size_t g_textSize = 0;
ProcessMaps::Mapping g_mappings[kMaxMappings];
size_t g_count = 0;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads hex digits at *p; false when there are none.
bool readHex(const char*& p, const char* end, uint64_t& value) {
  value = 0;
  const char* first = p;
  for (int d; p < end && (d = hexDigit(*p)) >= 0; ++p) value = value << 4 | uint64_t(d);
  return p != first;
}

bool expect(const char*& p, const char* end, char c) {
  if (p >= end || *p != c) return false;
  ++p;
  return true;
}

void skipBlanks(const char*& p, const char* end) {
  while (p < end && *p == ' ') ++p;
}

// One line: "start-end perms offset major:minor inode   path".
bool parseLine(const char* p, const char* end, ProcessMaps::Mapping& out) {
  uint64_t major = 0, minor = 0;
  if (!readHex(p, end, out.start) || !expect(p, end, '-') || !readHex(p, end, out.end)) return false;
  if (!expect(p, end, ' ') || end - p < 4) return false;
  out.readable = p[0] == 'r';
  p += 4;
  if (!expect(p, end, ' ') || !readHex(p, end, out.offset) || !expect(p, end, ' ')) return false;
  if (!readHex(p, end, major) || !expect(p, end, ':') || !readHex(p, end, minor)) return false;
  out.device = major << 32 | minor;
  if (!expect(p, end, ' ')) return false;
  out.inode = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) out.inode = out.inode * 10 + uint64_t(*p - '0');
  skipBlanks(p, end);
  out.path = p;
  out.pathLength = size_t(end - p);
  return out.start < out.end;
}

void parseAll() {
  g_count = 0;
  const char* p = g_text;
  const char* end = g_text + g_textSize;
  while (p < end && g_count < kMaxMappings) {
    const char* lineEnd = p;
    while (lineEnd < end && *lineEnd != '\n') ++lineEnd;
    ProcessMaps::Mapping mapping;
    if (parseLine(p, lineEnd, mapping)) g_mappings[g_count++] = mapping;
    p = lineEnd + 1;
  }
}

} // namespace

bool ProcessMaps::load() {
  g_textSize = 0;
  g_count = 0;
  const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The kernel hands the table out a page or so at a time.
  while (g_textSize < kTextCapacity) {
    const ssize_t got = read(fd, g_text + g_textSize, kTextCapacity - g_textSize);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    g_textSize += size_t(got);
  }
  close(fd);
  // A full buffer may end inside a line: keep whole lines only.
  if (g_textSize == kTextCapacity) {
    while (g_textSize > 0 && g_text[g_textSize - 1] != '\n') --g_textSize;
  }
  parseAll();
  return true;
}

const char* ProcessMaps::text() const { return g_text; }
size_t ProcessMaps::textSize() const { return g_textSize; }
size_t ProcessMaps::count() const { return g_count; }
const ProcessMaps::Mapping& ProcessMaps::at(size_t index) const { return g_mappings[index]; }

const ProcessMaps::Mapping* ProcessMaps::find(uint64_t address) const {
  for (size_t i = 0; i < g_count; ++i) {
    if (address >= g_mappings[i].start && address < g_mappings[i].end) return &g_mappings[i];
  }
  return nullptr;
}

bool ProcessMaps::isReadable(uint64_t address, uint64_t size) const {
  if (size == 0) return true;
  if (address + size < address) return false;
  while (size > 0) {
    const Mapping* m = find(address);
    if (!m || !m->readable) return false;
    const uint64_t here = m->end - address < size ? m->end - address : size;
    address += here;
    size -= here;
  }
  return true;
}

bool ProcessMaps::sameFile(const Mapping& a, const Mapping& b) {
  return a.device == b.device && a.inode == b.inode && a.pathLength == b.pathLength &&
         memcmp(a.path, b.path, a.pathLength) == 0;
}

} // namespace host
