#pragma once
// A program spawned with one of its output streams on a pipe, read to the end:
// the start-up benchmarks time fresh processes from their spawn. A child that
// is still running at the time limit (stuck at a dialog, or waiting for a focus
// another window took) is killed, and the run says so.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

inline int64_t monotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct SpawnedRun {
  bool ok = false;        // spawned and exited with 0
  bool stuck = false;     // still running at the time limit: killed
  int64_t startNs = 0;    // monotonicNs just before the spawn
  std::string output;     // all the stream carried
};

constexpr int64_t kSpawnLimitNs = int64_t(60) * 1000000000;

// stream: the child's STDOUT_FILENO or STDERR_FILENO, which goes to the pipe.
// renew, when given, is asked at each time limit whether to wait one more
// limit instead of the kill (a test's hang guard that waits on while the
// child waits for a core); the benchmarks keep the plain limit.
inline SpawnedRun spawnAndRead(char* const argv[], char* const envp[], int stream,
                               int64_t limitNs = kSpawnLimitNs,
                               const std::function<bool(pid_t child)>& renew = nullptr) {
  SpawnedRun run;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], stream);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  pid_t child = 0;
  run.startNs = monotonicNs();
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  int64_t deadline = run.startNs + limitNs;
  char buffer[4096];
  while (spawned == 0) {
    const int64_t left = deadline - monotonicNs();
    pollfd readable{pipeEnds[0], POLLIN, 0};
    if (left <= 0 || poll(&readable, 1, int(left / 1000000) + 1) == 0) {
      if (renew && renew(child)) {
        deadline = monotonicNs() + limitNs;
        continue;
      }
      run.stuck = true;
      kill(child, SIGKILL);
      break;
    }
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    run.output.append(buffer, size_t(got));
  }
  int status = 0;
  const bool reaped = spawned == 0 && waitpid(child, &status, 0) == child;
  if (run.stuck) {
    // What it wrote before the kill may not have been read yet, and its last
    // lines tell where it stood. Only what is there: a process it started may
    // hold the pipe open and go on writing, so at most a pipe's capacity.
    pollfd readable{pipeEnds[0], POLLIN, 0};
    for (size_t drained = 0; drained < 65536 && poll(&readable, 1, 0) > 0;) {
      const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
      if (got <= 0) break;
      run.output.append(buffer, size_t(got));
      drained += size_t(got);
    }
  }
  close(pipeEnds[0]);
  run.ok = reaped && !run.stuck && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}
