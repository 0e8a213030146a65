// The crash-dump writer; see CrashDump.h. It records x86-64 machine contexts;
// elsewhere it makes the file and reports that it cannot fill it (ENOSYS).
// Every record has the published minidump layout.
#include "host/CrashDump.h"

#include <atomic>
#include <cerrno>
#include <cstring>       // strlen, strerrordesc_np
#include <fcntl.h>       // open
#include <initializer_list>
#include <sched.h>       // sched_getaffinity
#include <sys/stat.h>    // fchmod
#include <sys/utsname.h> // uname
#include <time.h>        // clock_gettime
#include <ucontext.h>
#include <unistd.h>      // write, close, unlink, gettid

#include "host/FaultGuard.h"
#include "host/MinidumpFile.h"
#include "host/ProcessMaps.h"

#if defined(__x86_64__)
#include <cpuid.h>       // __get_cpuid
#endif

namespace host {
namespace {

// Stream types of the format; the last is the customary Linux extension that
// carries /proc/self/maps as text.
constexpr uint32_t kThreadListStream = 3;
constexpr uint32_t kModuleListStream = 4;
constexpr uint32_t kMemoryListStream = 5;
constexpr uint32_t kExceptionStream = 6;
constexpr uint32_t kSystemInfoStream = 7;
constexpr uint32_t kMiscInfoStream = 15;
constexpr uint32_t kLinuxMapsStream = 0x47670009;
constexpr uint32_t kStreamCount = 7;

constexpr uint16_t kArchitectureAmd64 = 9;
constexpr uint32_t kPlatformLinux = 0x8201;
constexpr uint32_t kContextAmd64Full = 0x100000 | 0x1 | 0x2 | 0x4 | 0x8;  // control, integer, segments, floating point
constexpr size_t kContextSize = 1232;
constexpr uint32_t kCodeViewElf = 0x4270454c;  // "BpEL": a CodeView record holding an ELF build id as is
constexpr uint32_t kNoteGnuBuildId = 3;

// How much of the stack is kept: below the stack pointer the ABI's red zone,
// above it up to the end of its mapping (after an overflow, of the mapping
// above the guard gap), at most kStackLimit bytes in all.
constexpr uint64_t kRedZone = 128;
constexpr uint64_t kStackLimit = 256 * 1024;
// Code kept on either side of the instruction pointer, for disassembly.
constexpr uint64_t kCodeAround = 128;
constexpr size_t kMaxModules = 1024;
constexpr size_t kMaxBuildId = 64;

constexpr char kUnhandled[] = " An unhandled exception occurred. ";

std::atomic<bool> g_busy{false};

// A line for standard output, built in fixed storage.
class Message {
public:
  Message& text(const char* s) { return text(s, strlen(s)); }
  Message& text(const char* s, size_t n) {
    for (size_t i = 0; i < n && used_ < sizeof buffer_; ++i) buffer_[used_++] = s[i];
    return *this;
  }
  // The C library's "%#x": 0 alone, otherwise 0x and lower-case digits.
  Message& hex(uint32_t value) {
    if (value == 0) return text("0");
    char digits[8];
    size_t n = 0;
    for (; value != 0; value >>= 4) digits[n++] = "0123456789abcdef"[value & 0xf];
    text("0x");
    while (n > 0) text(&digits[--n], 1);
    return *this;
  }
  void send() {
    text("\n");
    for (size_t done = 0; done < used_;) {
      const ssize_t n = write(STDOUT_FILENO, buffer_ + done, used_ - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      done += size_t(n);
    }
  }

private:
  char buffer_[512];
  size_t used_ = 0;
};

// "<text>. Linux error <code>: <the system's text for it>" (the system's
// untranslated text: the translated one may need the heap).
void report(const char* what, const char* fileName, int code) {
  const char* description = strerrordesc_np(code);
  Message()
      .text(kUnhandled).text(what).text(fileName).text(". Linux error ").hex(uint32_t(code)).text(": ")
      .text(description ? description : "Unknown error")
      .send();
}

// Always a new file: an old dump (or whatever has its name) goes first, so the
// new one never inherits an old file's mode or owner and never follows a link.
int createDumpFile(const char* fileName) {
  if (unlink(fileName) != 0 && errno != ENOENT) return -1;
  const int fd = open(fileName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd >= 0 && fchmod(fd, 0600) != 0) {
    const int code = errno;
    close(fd);
    errno = code;
    return -1;
  }
  return fd;
}

#if defined(__x86_64__)

struct DumpJob {
  int fd;
  const siginfo_t* info;
  const ucontext_t* context;
  FaultGuard* guard;
};

// What the dump needs of the machine context, read once.
struct Registers {
  uint64_t ip = 0, sp = 0;
  DumpRecord<kContextSize> context;
};

void readRegisters(FaultGuard& guard, const ucontext_t* uc, Registers& r) {
  r.ip = r.sp = 0;
  DumpRecord<kContextSize>& c = r.context;
  for (uint8_t& byte : c.bytes) byte = 0;
  c.u32(48, kContextAmd64Full);
  if (!uc) return;
  const greg_t* g = uc->uc_mcontext.gregs;
  const uint64_t segments = uint64_t(g[REG_CSGSFS]);  // cs, gs, fs, ss: 16 bits each
  c.u16(56, uint16_t(segments));
  c.u16(62, uint16_t(segments >> 32));
  c.u16(64, uint16_t(segments >> 16));
  c.u16(66, uint16_t(segments >> 48));
  c.u32(68, uint32_t(g[REG_EFL]));
  const int order[] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                       REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15, REG_RIP};
  for (size_t i = 0; i < sizeof order / sizeof order[0]; ++i) c.u64(120 + 8 * i, uint64_t(g[order[i]]));
  r.ip = uint64_t(g[REG_RIP]);
  r.sp = uint64_t(g[REG_RSP]);
  // The floating-point state is the processor's 512-byte save area, as in the record.
  if (uc->uc_mcontext.fpregs && guard.copy(c.bytes + 256, uc->uc_mcontext.fpregs, 512)) {
    for (size_t i = 0; i < 4; ++i) c.bytes[52 + i] = c.bytes[256 + 24 + i];  // MXCSR
  } else {
    for (size_t i = 0; i < 512; ++i) c.bytes[256 + i] = 0;
  }
}

// The processor and the kernel.
void writeSystemInfo(MinidumpFile& file) {
  DumpRecord<56> s;
  s.u16(0, kArchitectureAmd64);
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
    s.u32(32, ebx);
    s.u32(36, edx);
    s.u32(40, ecx);
  }
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    const unsigned family = (eax >> 8) & 0xf, model = (eax >> 4) & 0xf;
    const unsigned fullFamily = family == 0xf ? family + ((eax >> 20) & 0xff) : family;
    const unsigned fullModel = family == 0x6 || family == 0xf ? model | ((eax >> 16) & 0xf) << 4 : model;
    s.u16(2, uint16_t(fullFamily));
    s.u16(4, uint16_t(fullModel << 8 | (eax & 0xf)));
    s.u32(44, eax);
    s.u32(48, edx);
  }
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) {
    const int n = CPU_COUNT(&cpus);
    s.u8(6, uint8_t(n > 255 ? 255 : n));
  }
  s.u32(20, kPlatformLinux);
  struct utsname names {};
  if (uname(&names) == 0) {
    // "6.1.0-18-amd64": major, minor and the third number.
    const char* p = names.release;
    for (size_t field = 0; field < 3; ++field) {
      uint32_t value = 0;
      for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + uint32_t(*p - '0');
      s.u32(8 + 4 * field, value);
      if (*p == '.') ++p;
      else break;
    }
  }
  // The kernel's full name as the service-pack text, written before the record
  // that points at it.
  char version[sizeof names.sysname + sizeof names.release + sizeof names.version + sizeof names.machine + 4];
  size_t used = 0;
  for (const char* part : {names.sysname, names.release, names.version, names.machine}) {
    if (used > 0) version[used++] = ' ';
    for (const char* c = part; *c && used + 1 < sizeof version; ++c) version[used++] = *c;
  }
  s.u32(24, file.appendString(version, used).offset);
  file.addStream(kSystemInfoStream, file.append(s));
}

// The GNU build id of the ELF object mapped at base (its file's first byte),
// read from the loaded program headers and notes; 0 when there is none.
size_t readBuildId(FaultGuard& guard, const ProcessMaps& maps, uint64_t base, uint8_t (&id)[kMaxBuildId]) {
  uint8_t header[64];
  if (!maps.isReadable(base, sizeof header) || !guard.copy(header, reinterpret_cast<const void*>(base), sizeof header))
    return 0;
  if (header[0] != 0x7f || header[1] != 'E' || header[2] != 'L' || header[3] != 'F' || header[4] != 2) return 0;
  auto le = [](const uint8_t* p, size_t n) {
    uint64_t v = 0;
    for (size_t i = n; i-- > 0;) v = v << 8 | p[i];
    return v;
  };
  const uint64_t phoff = le(header + 0x20, 8);
  const uint64_t phentsize = le(header + 0x36, 2), phnum = le(header + 0x38, 2);
  if (phentsize < 56 || phnum == 0 || phnum > 256) return 0;
  // The load bias: where the segment that starts at file offset 0 ended up.
  uint64_t bias = base;
  uint8_t ph[56];
  for (uint64_t pass = 0; pass < 2; ++pass) {
    for (uint64_t i = 0; i < phnum; ++i) {
      const uint64_t at = base + phoff + i * phentsize;
      if (!maps.isReadable(at, sizeof ph) || !guard.copy(ph, reinterpret_cast<const void*>(at), sizeof ph)) return 0;
      const uint32_t type = uint32_t(le(ph, 4));
      const uint64_t offset = le(ph + 8, 8), vaddr = le(ph + 16, 8), size = le(ph + 32, 8);
      if (pass == 0) {
        if (type == 1 /* PT_LOAD */ && offset == 0) {
          bias = base - vaddr;
          break;
        }
        continue;
      }
      if (type != 4 /* PT_NOTE */) continue;
      static uint8_t notes[4096];  // static: a handler may run on a small signal stack
      const uint64_t n = size < sizeof notes ? size : sizeof notes;
      if (!maps.isReadable(bias + vaddr, n) || !guard.copy(notes, reinterpret_cast<const void*>(bias + vaddr), n)) continue;
      for (uint64_t p = 0; p + 12 <= n;) {
        const uint64_t nameSize = le(notes + p, 4), descSize = le(notes + p + 4, 4), noteType = le(notes + p + 8, 4);
        const uint64_t name = p + 12, desc = name + ((nameSize + 3) & ~uint64_t(3));
        const uint64_t next = desc + ((descSize + 3) & ~uint64_t(3));
        if (next > n || next <= p) break;
        if (noteType == kNoteGnuBuildId && nameSize == 4 && notes[name] == 'G' && notes[name + 1] == 'N' &&
            notes[name + 2] == 'U' && notes[name + 3] == 0 && descSize > 0 && descSize <= kMaxBuildId) {
          for (uint64_t k = 0; k < descSize; ++k) id[k] = notes[desc + k];
          return size_t(descSize);
        }
        p = next;
      }
    }
  }
  return 0;
}

// Every ELF object mapped from a file: its range, path and build id.
void writeModuleList(FaultGuard& guard, const ProcessMaps& maps, MinidumpFile& file) {
  struct Module {
    uint64_t base, size;
    MinidumpFile::Location name, codeView;
  };
  static Module modules[kMaxModules];
  size_t count = 0;
  for (size_t i = 0; i < maps.count() && count < kMaxModules; ++i) {
    const ProcessMaps::Mapping& first = maps.at(i);
    if (first.offset != 0 || first.inode == 0 || first.pathLength == 0 || first.path[0] != '/') continue;
    // Device memory is not read: a read may act on the device.
    if (first.pathLength > 5 && memcmp(first.path, "/dev/", 5) == 0) continue;
    uint8_t id[kMaxBuildId];
    uint8_t header[4];
    if (!maps.isReadable(first.start, 4) || !guard.copy(header, reinterpret_cast<const void*>(first.start), 4) ||
        header[0] != 0x7f || header[1] != 'E' || header[2] != 'L' || header[3] != 'F') {
      continue;
    }
    uint64_t end = first.end;
    while (i + 1 < maps.count() && ProcessMaps::sameFile(maps.at(i + 1), first)) end = maps.at(++i).end;
    const size_t idSize = readBuildId(guard, maps, first.start, id);
    Module& m = modules[count++];
    m.base = first.start;
    m.size = end - first.start;
    m.name = file.appendString(first.path, first.pathLength);
    DumpRecord<4 + kMaxBuildId> cv;
    cv.u32(0, kCodeViewElf);
    for (size_t k = 0; k < idSize; ++k) cv.u8(4 + k, id[k]);
    m.codeView = idSize > 0 ? file.append(cv.bytes, 4 + idSize) : MinidumpFile::Location{};
  }
  DumpRecord<4> head;
  head.u32(0, uint32_t(count));
  MinidumpFile::Location list = file.append(head);
  for (size_t i = 0; i < count; ++i) {
    DumpRecord<108> entry;
    entry.u64(0, modules[i].base);
    entry.u32(8, uint32_t(modules[i].size));
    entry.u32(20, modules[i].name.offset);
    entry.u32(76, modules[i].codeView.size);
    entry.u32(80, modules[i].codeView.offset);
    // Entries follow the count directly: the list is packed.
    file.appendPacked(entry.bytes, entry.size());
  }
  list.size = uint32_t(4 + 108 * count);
  file.addStream(kModuleListStream, list);
}

// A memory range with its place in the file, as the thread and memory lists name it.
struct MemoryRange {
  uint64_t start = 0;
  MinidumpFile::Location where;
};

// The mapping of the stack that sp points into. An overflow leaves sp in the
// guard gap below the stack (no mapping, or an unreadable guard page): then the
// first mapping above it, when that one is readable.
const ProcessMaps::Mapping* stackMapping(const ProcessMaps& maps, uint64_t sp) {
  const ProcessMaps::Mapping* m = maps.find(sp);
  if (m != nullptr && m->readable) return m;
  const ProcessMaps::Mapping* above = nullptr;
  for (size_t i = 0; i < maps.count(); ++i) {
    const ProcessMaps::Mapping& candidate = maps.at(i);
    if (candidate.start > sp && (above == nullptr || candidate.start < above->start)) above = &candidate;
  }
  return above != nullptr && above->readable ? above : nullptr;
}

// The stack from just below the stack pointer to the end of its mapping, capped.
MemoryRange writeStack(FaultGuard& guard, const ProcessMaps& maps, MinidumpFile& file, uint64_t sp) {
  MemoryRange range;
  const ProcessMaps::Mapping* m = stackMapping(maps, sp);
  if (!m) return range;
  range.start = (sp - kRedZone) & ~uint64_t(15);
  if (range.start < m->start || range.start > sp) range.start = m->start;
  const uint64_t end = m->end - range.start > kStackLimit ? range.start + kStackLimit : m->end;
  range.where = file.appendMemory(guard, range.start, size_t(end - range.start));
  return range;
}

// The code around the instruction pointer, as far as it is readable.
MemoryRange writeCode(FaultGuard& guard, const ProcessMaps& maps, MinidumpFile& file, uint64_t ip) {
  MemoryRange range;
  const ProcessMaps::Mapping* m = maps.find(ip);
  if (!m || !m->readable) return range;
  range.start = ip - m->start > kCodeAround ? ip - kCodeAround : m->start;
  const uint64_t end = m->end - ip > kCodeAround ? ip + kCodeAround : m->end;
  range.where = file.appendMemory(guard, range.start, size_t(end - range.start));
  return range;
}

void putMemoryDescriptor(uint8_t* at, const MemoryRange& range) {
  DumpRecord<16> d;
  d.u64(0, range.start);
  d.u32(8, range.where.size);
  d.u32(12, range.where.offset);
  for (size_t i = 0; i < 16; ++i) at[i] = d.bytes[i];
}

bool writeStreams(void* context) {
  const DumpJob& job = *static_cast<DumpJob*>(context);
  FaultGuard& guard = *job.guard;
  ProcessMaps maps;
  // Without the table the dump still holds the signal and the registers.
  maps.load();
  MinidumpFile file(job.fd, kStreamCount);
  const pid_t thread = gettid();

  writeSystemInfo(file);

  DumpRecord<24> misc;  // only the process id is given
  misc.u32(0, misc.size());
  misc.u32(4, 1);
  misc.u32(8, uint32_t(getpid()));
  file.addStream(kMiscInfoStream, file.append(misc));

  static Registers registers;  // static, as the other large pieces: the signal stack may be small
  readRegisters(guard, job.context, registers);
  const MinidumpFile::Location threadContext = file.append(registers.context);

  DumpRecord<168> exception;
  exception.u32(0, uint32_t(thread));
  if (job.info) {
    const int sig = job.info->si_signo;
    exception.u32(8, uint32_t(sig));
    exception.u32(12, uint32_t(job.info->si_code));
    // Only faults the kernel raised carry an address; for a signal one process
    // sent another the field holds the sender.
    const bool carriesAddress = job.info->si_code > 0 &&
        (sig == SIGSEGV || sig == SIGBUS || sig == SIGILL || sig == SIGFPE || sig == SIGTRAP);
    if (carriesAddress) exception.u64(24, reinterpret_cast<uint64_t>(job.info->si_addr));
  }
  exception.u32(160, threadContext.size);
  exception.u32(164, threadContext.offset);
  file.addStream(kExceptionStream, file.append(exception));

  const MemoryRange stack = writeStack(guard, maps, file, registers.sp);
  const MemoryRange code = writeCode(guard, maps, file, registers.ip);

  DumpRecord<4 + 48> threads;
  threads.u32(0, 1);
  threads.u32(4, uint32_t(thread));
  putMemoryDescriptor(threads.bytes + 4 + 24, stack);
  threads.u32(4 + 40, threadContext.size);
  threads.u32(4 + 44, threadContext.offset);
  file.addStream(kThreadListStream, file.append(threads));

  DumpRecord<4 + 2 * 16> memory;
  uint32_t ranges = 0;
  for (const MemoryRange* r : {&stack, &code}) {
    if (r->where.size > 0) putMemoryDescriptor(memory.bytes + 4 + 16 * ranges++, *r);
  }
  memory.u32(0, ranges);
  file.addStream(kMemoryListStream, file.append(memory.bytes, 4 + 16 * ranges));

  writeModuleList(guard, maps, file);
  file.addStream(kLinuxMapsStream, file.append(maps.text(), maps.textSize()));

  timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  return file.finish(uint32_t(now.tv_sec));
}

bool writeDump(int fd, const siginfo_t* info, const void* context) {
  FaultGuard guard;
  DumpJob job{fd, info, static_cast<const ucontext_t*>(context), &guard};
  return guard.run(writeStreams, &job);
}

#else

bool writeDump(int, const siginfo_t*, const void*) {
  errno = ENOSYS;
  return false;
}

#endif

} // namespace

int32_t writeCrashDump(const char* fileName, const siginfo_t* info, const void* context) {
  const int savedErrno = errno;
  int32_t result = 0;
  // A second thread that crashes meanwhile finds the file held, as a file
  // opened for no sharing would be.
  if (g_busy.exchange(true)) {
    report("Error on creating dump file: ", fileName, EBUSY);
    errno = savedErrno;
    return 0;
  }
  const int fd = createDumpFile(fileName);
  if (fd < 0) {
    report("Error on creating dump file: ", fileName, errno);
  } else {
    if (writeDump(fd, info, context)) {
      Message().text(kUnhandled).text("Dump saved to: ").text(fileName).send();
      result = 1;
    } else {
      report("Error saving dump file: ", fileName, errno);
    }
    close(fd);
  }
  g_busy.store(false);
  errno = savedErrno;
  return result;
}

} // namespace host
