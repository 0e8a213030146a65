// Loaded into the game with LD_PRELOAD by the frame trial (FrameTrial.cpp):
// stands in for SDL's buffer swap and writes, for each frame, the moment its
// present returned (CLOCK_MONOTONIC, in microseconds) as a line of the file
// QUILLMOOR_FRAME_LOG names. The swap returns once the X server has the
// frame, on either GL binding, so the lines are the frames the player sees.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

struct SDL_Window;

extern "C" __attribute__((visibility("default"))) void SDL_GL_SwapWindow(SDL_Window* window) {
  using Swap = void (*)(SDL_Window*);
  static const Swap sdl = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
  static const int log = [] {
    const char* path = std::getenv("QUILLMOOR_FRAME_LOG");
    return path != nullptr ? ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
  }();
  if (sdl != nullptr) sdl(window);
  if (log < 0) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[32];
  const int length =
      std::snprintf(line, sizeof line, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000);
  if (length > 0) (void)!::write(log, line, size_t(length));
}
