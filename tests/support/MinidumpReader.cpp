// The tests' minidump reader; see MinidumpReader.h.
#include "support/MinidumpReader.h"

#include <fstream>
#include <stdexcept>

namespace test {
namespace {

constexpr uint32_t kThreadList = 3, kModuleList = 4, kMemoryList = 5, kException = 6, kSystemInfo = 7;
constexpr uint32_t kMiscInfo = 15;
constexpr uint32_t kLinuxMaps = 0x47670009;

std::string readAll(const std::string& path) {
  // Opening at the end lets tellg() give the file's size, which sizes the buffer before the seek
  // back to the start.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string bytes(size_t(in.tellg()), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), std::streamsize(bytes.size()))) throw std::runtime_error("cannot read " + path);
  return bytes;
}

uint64_t le(const std::string& bytes, uint64_t at, int size) {
  if (at + size > bytes.size()) throw std::runtime_error("read past the end");
  uint64_t value = 0;
  // Starts at the last byte, the most significant one: bytes 34 12 give 0x12, then 0x1234,
  // whatever the byte order of the machine. The cast to unsigned char keeps bytes from 0x80 up
  // from being sign-extended into the value.
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::string hex(const std::string& bytes) {
  std::string out;
  // The loop variable is unsigned so that c >> 4 stays within 0 to 15 as an index; byte 0xAF gives
  // "af".
  for (unsigned char c : bytes) {
    out += "0123456789abcdef"[c >> 4];
    out += "0123456789abcdef"[c & 0xf];
  }
  return out;
}

// Each branch puts the top bits in the lead byte and six bits in each byte after it. 0x20AC takes
// the third branch and becomes E2 82 AC.
void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xc0 | c >> 6);
    out += char(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += char(0xe0 | c >> 12);
    out += char(0x80 | ((c >> 6) & 0x3f));
    out += char(0x80 | (c & 0x3f));
  } else {
    out += char(0xf0 | c >> 18);
    out += char(0x80 | ((c >> 12) & 0x3f));
    out += char(0x80 | ((c >> 6) & 0x3f));
    out += char(0x80 | (c & 0x3f));
  }
}

} // namespace

// The header takes 32 bytes, so after this check the reads of its fields, up to the directory
// offset at 12, cannot fail. The signature is not compared here; signature() gives it to the test.
MinidumpReader::MinidumpReader(std::string bytes) : bytes_(std::move(bytes)) { need(0, 32); }

MinidumpReader MinidumpReader::fromFile(const std::string& path) { return MinidumpReader(readAll(path)); }

uint16_t MinidumpReader::u16(uint64_t at) const { return uint16_t(le(bytes_, at, 2)); }
uint32_t MinidumpReader::u32(uint64_t at) const { return uint32_t(le(bytes_, at, 4)); }
uint64_t MinidumpReader::u64(uint64_t at) const { return le(bytes_, at, 8); }

void MinidumpReader::need(uint64_t at, uint64_t size) const {
  // The sum is made in 64 bits, so two 32-bit fields from the file, such as 0xFFFFFFFF and 2,
  // cannot wrap round to a small number and pass.
  if (at + size > bytes_.size()) throw std::runtime_error("a piece lies outside the file");
}

std::string MinidumpReader::bytesAt(uint32_t offset, uint32_t size) const {
  need(offset, size);
  return bytes_.substr(offset, size);
}

std::vector<uint32_t> MinidumpReader::streamTypes() const {
  std::vector<uint32_t> types;
  // The header holds the number of streams at 8 and the directory's offset at 12. Each directory
  // entry is 12 bytes: type, size, offset.
  const uint32_t count = u32(8), directory = u32(12);
  for (uint32_t i = 0; i < count; ++i) types.push_back(u32(directory + 12ull * i));
  return types;
}

std::pair<uint32_t, uint32_t> MinidumpReader::streamPlace(uint32_t type) const { return stream(type); }

std::pair<uint32_t, uint32_t> MinidumpReader::stream(uint32_t type) const {
  const uint32_t count = u32(8), directory = u32(12);
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t entry = directory + 12ull * i;
    if (u32(entry) != type) continue;
    // The entry stores the size before the offset, but the returned pair has the offset first.
    // With several streams of one type the first wins, whereas streamTypes() lists them all.
    const uint32_t size = u32(entry + 4), offset = u32(entry + 8);
    need(offset, size);
    return {offset, size};
  }
  throw std::runtime_error("no stream of type " + std::to_string(type));
}

std::string MinidumpReader::stringAt(uint32_t offset) const {
  // The prefix counts bytes, not UTF-16 units, and leaves out the two-byte terminator; hence the 2
  // added to the range checked and the loop's step of 2.
  const uint32_t size = u32(offset);
  need(offset + 4, size + 2ull);
  std::string out;
  for (uint32_t i = 0; i < size; i += 2) {
    uint32_t c = u16(offset + 4 + i);
    if (c >= 0xd800 && c < 0xdc00 && i + 2 < size) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra step of i passes over the second half. A high half that ends the string is encoded
      // as it stands.
      c = 0x10000 + ((c - 0xd800) << 10) + (u16(offset + 6 + i) - 0xdc00);
      i += 2;
    }
    appendUtf8(out, c);
  }
  if (u16(offset + 4 + size) != 0) throw std::runtime_error("string without its terminator");
  return out;
}

MinidumpReader::Exception MinidumpReader::exception() const {
  const auto [at, size] = stream(kException);
  // 168 bytes are the thread id and its padding (8), the exception record (152) and the context's
  // size and offset (8), which is why the context is read at 160 and 164.
  if (size < 168) throw std::runtime_error("short exception stream");
  Exception e;
  e.threadId = u32(at);
  e.code = u32(at + 8);
  e.flags = u32(at + 12);
  e.address = u64(at + 24);
  e.contextSize = u32(at + 160);
  e.contextOffset = u32(at + 164);
  return e;
}

std::vector<MinidumpReader::Thread> MinidumpReader::threads() const {
  const auto [at, size] = stream(kThreadList);
  const uint32_t count = u32(at);
  // The entries follow the 4-byte count, 48 bytes each, so the second thread starts at at + 52.
  // The 48ull keeps a huge count from wrapping the product in 32 bits.
  if (4 + 48ull * count > size) throw std::runtime_error("short thread list");
  std::vector<Thread> list;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t t = at + 4 + 48ull * i;
    Thread thread;
    thread.id = u32(t);
    thread.stackStart = u64(t + 24);
    thread.stackSize = u32(t + 32);
    thread.stackOffset = u32(t + 36);
    thread.contextSize = u32(t + 40);
    thread.contextOffset = u32(t + 44);
    // Only the stack's place is checked here; context() checks the context's place when a test
    // asks for it.
    need(thread.stackOffset, thread.stackSize);
    list.push_back(thread);
  }
  return list;
}

MinidumpReader::Context MinidumpReader::context(uint32_t offset, uint32_t size) const {
  // 1232 bytes is the size of the whole x86-64 context record, so the three fixed offsets below
  // lie inside it.
  if (size < 1232) throw std::runtime_error("short x86-64 context");
  need(offset, size);
  Context c;
  c.flags = u32(offset + 48);
  c.sp = u64(offset + 152);
  c.ip = u64(offset + 248);
  return c;
}

std::vector<MinidumpReader::Module> MinidumpReader::modules() const {
  const auto [at, size] = stream(kModuleList);
  const uint32_t count = u32(at);
  if (4 + 108ull * count > size) throw std::runtime_error("short module list");
  std::vector<Module> list;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t m = at + 4 + 108ull * i;
    Module module;
    module.base = u64(m);
    module.size = u32(m + 8);
    // The entry holds only the offset of the name; the string itself lies elsewhere in the file.
    module.name = stringAt(u32(m + 20));
    const uint32_t cvSize = u32(m + 76), cvOffset = u32(m + 80);
    // A record too short for a signature leaves codeViewSignature 0 and buildId empty. One of 24
    // bytes gives the signature and a 20-byte id, so 40 hex digits.
    if (cvSize >= 4) {
      module.codeViewSignature = u32(cvOffset);
      module.buildId = hex(bytesAt(cvOffset + 4, cvSize - 4));
    }
    list.push_back(module);
  }
  return list;
}

std::vector<MinidumpReader::MemoryRange> MinidumpReader::memoryList() const {
  const auto [at, size] = stream(kMemoryList);
  const uint32_t count = u32(at);
  if (4 + 16ull * count > size) throw std::runtime_error("short memory list");
  std::vector<MemoryRange> list;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t d = at + 4 + 16ull * i;
    MemoryRange range{u64(d), u32(d + 8), u32(d + 12)};
    need(range.offset, range.size);
    list.push_back(range);
  }
  return list;
}

uint16_t MinidumpReader::processorArchitecture() const { return u16(stream(kSystemInfo).first); }
uint32_t MinidumpReader::platformId() const { return u32(stream(kSystemInfo).first + 20); }

uint32_t MinidumpReader::processId() const {
  const auto [at, size] = stream(kMiscInfo);
  // The stream states its own size in its first word; both that and the directory's size must
  // reach past the process id at 8. Bit 0 of the flags at 4 says whether the id is valid.
  if (size < 12 || u32(at) < 12) throw std::runtime_error("short misc-info stream");
  return (u32(at + 4) & 1) != 0 ? u32(at + 8) : 0;
}

std::string MinidumpReader::linuxMaps() const {
  const auto [at, size] = stream(kLinuxMaps);
  return bytes_.substr(at, size);
}

std::string elfFileBuildId(const std::string& path) {
  // Only the pieces needed: test programs with their debug information are large.
  std::ifstream in(path, std::ios::binary);
  // Reads exactly size bytes at a position or throws. As the first use asks for 64 bytes, a file
  // that cannot be opened or is shorter throws too, instead of giving an empty id.
  auto piece = [&in](uint64_t at, uint64_t size) {
    std::string bytes(size, '\0');
    in.clear();
    in.seekg(std::streamoff(at));
    if (!in.read(bytes.data(), std::streamsize(size))) throw std::runtime_error("short ELF file");
    return bytes;
  };
  const std::string header = piece(0, 64);
  // The literal is split because E is a hex digit and would otherwise join the \x7f escape. Byte 4
  // is the ELF class, where 2 means 64-bit; the offsets below hold only for that.
  if (header.compare(0, 4, "\x7f" "ELF") != 0 || header[4] != 2) return "";
  const uint64_t phoff = le(header, 0x20, 8), phentsize = le(header, 0x36, 2), phnum = le(header, 0x38, 2);
  const std::string table = piece(phoff, phentsize * phnum);
  for (uint64_t i = 0; i < phnum; ++i) {
    const uint64_t ph = i * phentsize;
    if (le(table, ph, 4) != 4) continue;  // PT_NOTE
    const std::string notes = piece(le(table, ph + 8, 8), le(table, ph + 32, 8));
    for (uint64_t p = 0; p + 12 <= notes.size();) {
      const uint64_t nameSize = le(notes, p, 4), descSize = le(notes, p + 4, 4), type = le(notes, p + 8, 4);
      // Name and descriptor are each padded to a multiple of 4. A name of 4 bytes puts the
      // descriptor at p + 16, and with 20 bytes in it the next note starts at p + 36.
      const uint64_t desc = p + 12 + ((nameSize + 3) & ~3ull);
      // Note types are numbered per owner, so type 3 is a build id only under the name GNU. The
      // explicit length 4 keeps the name's closing zero in the comparison.
      if (type == 3 && nameSize == 4 && notes.compare(p + 12, 4, std::string("GNU\0", 4)) == 0)
        return hex(notes.substr(desc, descSize));
      p = desc + ((descSize + 3) & ~3ull);
    }
  }
  return "";
}

} // namespace test
