// The user-facing message box over SDL, with stderr as the fallback; see MessageBox.h.
#include "host/MessageBox.h"

#include <SDL.h>

#include "host/DisplayLoss.h"

#include <cstdio>
#include <cstdlib>   // getenv

namespace host {

void showMessageBox(const std::string& title, const std::string& text) {
  // SDL opens the display itself when video is not started yet, and answers
  // non-zero when there is none. On X11 it shows the box in a forked copy of
  // this process, which must end, not linger, when the display goes.
  if (std::getenv("QUILLMOOR_HEADLESS") == nullptr) catchDisplayLoss();
  if (std::getenv("QUILLMOOR_HEADLESS") == nullptr &&
      SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), text.c_str(), nullptr) == 0)
    return;
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  std::fflush(stderr);
}

} // namespace host
