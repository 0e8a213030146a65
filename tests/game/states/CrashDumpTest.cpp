// The crash-dump writer, run where it is meant to run: a child process
// installs a fatal-signal handler that calls it and then faults; the parent
// reads the dump back with its own reader and checks it against the child's
// program and libc files. Also: an unwritable folder, and a fault while writing.
#include "game/states/CrashDump.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>  // setgroups
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/Sys.h"
#include "support/HangGuard.h"
#include "support/MinidumpReader.h"
#include "support/TempDir.h"

namespace {

// How the child ends.
constexpr int kExitWritten = 40;
constexpr int kExitNotWritten = 41;
constexpr int kExitNoFault = 42;
constexpr int kExitStateLost = 43;
constexpr int kExitCannotSetUp = 77;

constexpr uintptr_t kNullFieldAddress = 0x38;  // a field of a struct at address 0
constexpr uint64_t kStackMarker = 0x5eed5eedc0ffee11ull;
const char kSaved[] = " An unhandled exception occurred. Dump saved to: Quillmoor.dmp\n";

enum class Fault { NullWrite, Abort, DivideByZero };

// When set, the handler passes this in place of its machine context.
const void* g_contextOverride = nullptr;

void onFatalSignal(int, siginfo_t* info, void* context) {
  const int before = errno;
  const int32_t written = writeCrashDump(info, g_contextOverride ? g_contextOverride : context);
  // The writer must leave errno and this handler in place.
  struct sigaction now {};
  sigaction(SIGSEGV, nullptr, &now);
  if (errno != before || now.sa_sigaction != onFatalSignal) _exit(kExitStateLost);
  _exit(written == 1 ? kExitWritten : written == 0 ? kExitNotWritten : kExitStateLost);
}

// The handler runs on a small stack of its own, as handlers that must survive
// a stack overflow do: the writer keeps its large pieces off the stack.
void installHandler() {
  static char handlerStack[16 * 1024];
  stack_t alternate {};
  alternate.ss_sp = handlerStack;
  alternate.ss_size = sizeof handlerStack;
  if (sigaltstack(&alternate, nullptr) != 0) _exit(kExitCannotSetUp);
  struct sigaction action {};
  action.sa_sigaction = onFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGSEGV, SIGABRT, SIGFPE}) sigaction(sig, &action, nullptr);
}

// The sanitizers would report these before the processor does.
__attribute__((noinline, no_sanitize("address", "undefined"))) void fault(Fault kind) {
  switch (kind) {
  case Fault::NullWrite: {
    volatile uintptr_t where = kNullFieldAddress;
    *reinterpret_cast<volatile int*>(where) = 1;
    break;
  }
  case Fault::Abort:
    abort();
  case Fault::DivideByZero: {
    // Both volatile: a known numerator lets the compiler replace the division.
    volatile int numerator = 7, zero = 0;
    volatile int quotient = numerator / zero;
    (void)quotient;
    break;
  }
  }
}

// A marker in this frame, above the faulting one, proves the stack's bytes are in the dump.
__attribute__((noinline)) void faultBelowMarker(Fault kind) {
  volatile uint64_t marker = kStackMarker;
  fault(kind);
  (void)marker;
}

struct ChildEnd {
  pid_t pid = 0;
  int exitCode = -1;   // -1: ended by a signal
  int signal = 0;
  std::string output;  // its standard output
};

// Runs body in a child process whose standard output goes to a file in folder.
ChildEnd runChild(const test::TempDir& folder, const std::function<void()>& body) {
  const std::string outputPath = folder.file("stdout.txt");
  const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  EXPECT_GE(out, 0);
  const pid_t child = fork();
  if (child == 0) {
    alarm(test::kHangGuardSeconds);  // a hung child ends as a failure, not a hung test
    if (dup2(out, STDOUT_FILENO) < 0) _exit(kExitCannotSetUp);
    body();
    _exit(kExitNoFault);
  }
  close(out);
  ChildEnd end;
  end.pid = child;
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  end.output = test::TempDir::read(outputPath);
  return end;
}

mode_t modeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The path of the mapped file whose name ends with suffix, from /proc/self/maps.
std::string mappedFile(const std::string& suffix) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.find('/');
    if (slash != std::string::npos && line.size() >= suffix.size() &&
        line.compare(line.size() - suffix.size(), suffix.size(), suffix) == 0)
      return line.substr(slash);
  }
  return "";
}

// The thread's stack bytes hold the marker its test left there, and the
// memory list names that range.
void expectStackHoldsTheMarker(const test::MinidumpReader& dump, const test::MinidumpReader::Thread& thread) {
  const std::string stack = dump.bytesAt(thread.stackOffset, thread.stackSize);
  const std::string marker(reinterpret_cast<const char*>(&kStackMarker), sizeof kStackMarker);
  EXPECT_NE(stack.find(marker), std::string::npos);
  bool stackListed = false;
  for (const auto& range : dump.memoryList()) {
    stackListed |= range.start == thread.stackStart && range.offset == thread.stackOffset;
  }
  EXPECT_TRUE(stackListed);
}

const test::MinidumpReader::Module* moduleNamed(const std::vector<test::MinidumpReader::Module>& modules,
                                                const std::string& name) {
  for (const auto& m : modules) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

TEST(CrashDump, FaultsLeaveADumpOfTheSignalTheThreadAndTheLoadedObjects) {
  const struct {
    const char* name;
    Fault fault;
    int signal;
    int code;
    bool addressIsIp;  // the kernel gives the faulting instruction
    uint64_t address;  // otherwise
    bool ipInProgram;  // else in libc
  } cases[] = {
      {"null write", Fault::NullWrite, SIGSEGV, SEGV_MAPERR, false, kNullFieldAddress, true},
      {"abort", Fault::Abort, SIGABRT, SI_TKILL, false, 0, false},
      {"divide by zero", Fault::DivideByZero, SIGFPE, FPE_INTDIV, true, 0, true},
  };
  const std::string program = host::exePath();
  const std::string libc = mappedFile("/libc.so.6");
  ASSERT_FALSE(program.empty());
  ASSERT_FALSE(libc.empty());
  const std::string programId = test::elfFileBuildId(program), libcId = test::elfFileBuildId(libc);
  ASSERT_FALSE(programId.empty());
  ASSERT_FALSE(libcId.empty());

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir temp;
    // An old dump readable by all: the new one must not inherit that.
    const std::string dumpPath = temp.write("Quillmoor.dmp", "an old dump");
    ASSERT_EQ(chmod(dumpPath.c_str(), 0644), 0);

    const ChildEnd end = runChild(temp, [&] {
      if (chdir(temp.path().c_str()) != 0) _exit(kExitCannotSetUp);
      installHandler();
      faultBelowMarker(c.fault);
    });
    ASSERT_EQ(end.exitCode, kExitWritten) << "signal " << end.signal << ", output: " << end.output;
    EXPECT_EQ(end.output, kSaved);
    EXPECT_EQ(modeOf(dumpPath), 0600u);

    const test::MinidumpReader dump = test::MinidumpReader::fromFile(dumpPath);
    EXPECT_EQ(dump.signature(), 0x504d444du);  // "MDMP"
    EXPECT_EQ(dump.version() & 0xffff, 0xa793u);
    EXPECT_EQ(dump.processorArchitecture(), 9u);  // x86-64
    EXPECT_EQ(dump.platformId(), 0x8201u);        // Linux
    EXPECT_EQ(dump.processId(), uint32_t(end.pid));

    const auto exception = dump.exception();
    EXPECT_EQ(exception.code, uint32_t(c.signal));
    EXPECT_EQ(int32_t(exception.flags), c.code);
    const auto threads = dump.threads();
    ASSERT_EQ(threads.size(), 1u);
    const auto& thread = threads[0];
    EXPECT_EQ(thread.id, exception.threadId);
    EXPECT_EQ(thread.id, uint32_t(end.pid));  // the child's one thread
    EXPECT_EQ(thread.contextOffset, exception.contextOffset);
    const auto registers = dump.context(thread.contextOffset, thread.contextSize);
    EXPECT_EQ(registers.flags & 0x10000f, 0x10000fu);
    EXPECT_EQ(exception.address, c.addressIsIp ? registers.ip : c.address);

    // The stack pointer lies in the stack's range, whose bytes hold the marker.
    EXPECT_GE(registers.sp, thread.stackStart);
    EXPECT_LT(registers.sp, thread.stackStart + thread.stackSize);
    expectStackHoldsTheMarker(dump, thread);

    // The program and libc, with the build ids their files carry; the
    // instruction pointer inside the one that faulted.
    const auto modules = dump.modules();
    const auto* programModule = moduleNamed(modules, program);
    const auto* libcModule = moduleNamed(modules, libc);
    ASSERT_NE(programModule, nullptr);
    ASSERT_NE(libcModule, nullptr);
    EXPECT_EQ(programModule->codeViewSignature, 0x4270454cu);
    EXPECT_EQ(programModule->buildId, programId);
    EXPECT_EQ(libcModule->buildId, libcId);
    const auto* faulted = c.ipInProgram ? programModule : libcModule;
    EXPECT_GE(registers.ip, faulted->base);
    EXPECT_LT(registers.ip, faulted->base + faulted->size);

    EXPECT_NE(dump.linuxMaps().find(program + "\n"), std::string::npos);
  }
}

// Each frame of the descent holds the marker; it ends only with the stack.
volatile bool g_descend = true;
__attribute__((noinline, no_sanitize("address", "undefined"))) int descend(int depth) {
  volatile uint64_t frame[32];
  for (volatile uint64_t& word : frame) word = kStackMarker;
  if (!g_descend) return depth;
  return descend(depth + 1) + int(frame[depth % 32]);
}

// A stack overflow faults with the stack pointer in the guard gap below the
// stack, in no readable mapping: the dump keeps the stack just above it.
TEST(CrashDump, StackOverflowKeepsTheStackAboveTheStackPointer) {
  test::TempDir temp;
  const std::string dumpPath = temp.file("Quillmoor.dmp");
  const ChildEnd end = runChild(temp, [&] {
    if (chdir(temp.path().c_str()) != 0) _exit(kExitCannotSetUp);
    // A small stack overflows soon.
    struct rlimit limit {};
    if (getrlimit(RLIMIT_STACK, &limit) != 0) _exit(kExitCannotSetUp);
    limit.rlim_cur = 1024 * 1024;
    if (setrlimit(RLIMIT_STACK, &limit) != 0) _exit(kExitCannotSetUp);
    installHandler();
    descend(0);
  });
  if (end.exitCode == kExitCannotSetUp) GTEST_SKIP() << "cannot cap the stack here";
  ASSERT_EQ(end.exitCode, kExitWritten) << "signal " << end.signal << ", output: " << end.output;
  EXPECT_EQ(end.output, kSaved);

  const test::MinidumpReader dump = test::MinidumpReader::fromFile(dumpPath);
  EXPECT_EQ(dump.exception().code, uint32_t(SIGSEGV));
  const auto threads = dump.threads();
  ASSERT_EQ(threads.size(), 1u);
  const auto& thread = threads[0];
  const auto registers = dump.context(thread.contextOffset, thread.contextSize);
  ASSERT_GT(thread.stackSize, 0u) << "no stack in the dump";
  // The fault comes from a push below the stack's lowest page: the stack pointer
  // lies in the guard gap, or (as the sanitizers' frames fall) right on that page.
  EXPECT_LE(registers.sp, thread.stackStart);
  EXPECT_LT(thread.stackStart - registers.sp, 64u * 1024) << "the stack starts right above the fault";
  EXPECT_EQ(thread.stackSize, 256u * 1024) << "capped as any stack";
  expectStackHoldsTheMarker(dump, thread);
}

TEST(CrashDump, AnUnwritableFolderIsReportedAndGivesZero) {
  test::TempDir temp;
  const std::string folder = temp.file("locked");
  ASSERT_TRUE(host::makeDirs(folder, 0555));
  if (geteuid() == 0) {  // let the unprivileged account reach the folder
    ASSERT_EQ(chmod(temp.path().c_str(), 0755), 0);
  }

  const ChildEnd end = runChild(temp, [&] {
    // The superuser may write anywhere: drop to the unprivileged account.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      _exit(kExitCannotSetUp);
    if (chdir(folder.c_str()) != 0 || access(".", W_OK) == 0) _exit(kExitCannotSetUp);
    _exit(writeCrashDump(nullptr, nullptr) == 0 ? kExitNotWritten : kExitWritten);
  });
  if (end.exitCode == kExitCannotSetUp) GTEST_SKIP() << "cannot make the folder unwritable here";
  EXPECT_EQ(end.exitCode, kExitNotWritten);
  EXPECT_EQ(end.output, " An unhandled exception occurred. Error on creating dump file: Quillmoor.dmp. "
                        "Linux error 0xd: Permission denied\n");
  EXPECT_EQ(modeOf(folder + "/Quillmoor.dmp"), 0u);
}

TEST(CrashDump, AFaultWhileWritingEndsTheWritingWithZero) {
  test::TempDir temp;
  const ChildEnd end = runChild(temp, [&] {
    if (chdir(temp.path().c_str()) != 0) _exit(kExitCannotSetUp);
    // A machine context on a page that is gone: reading it faults inside the
    // handler, where SIGSEGV is blocked.
    void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED || munmap(page, 4096) != 0) _exit(kExitCannotSetUp);
    g_contextOverride = page;
    installHandler();
    fault(Fault::NullWrite);
  });
  EXPECT_EQ(end.exitCode, kExitNotWritten) << "signal " << end.signal;
  EXPECT_EQ(end.output, " An unhandled exception occurred. Error saving dump file: Quillmoor.dmp. "
                        "Linux error 0xe: Bad address\n");
}

} // namespace
