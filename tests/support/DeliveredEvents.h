#pragma once
// What the X server delivers to one window, recorded from the outside (the X
// record extension) as it is sent: a test learns that the server's
// auto-repeat has sent a held key again, or that the window took new sizes,
// whether or not the program owning the window has read it yet (it may be
// stopped).

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test {

class DeliveredEvents {
public:
  // Records from now on, on $DISPLAY; ready() is false (and why() says why)
  // without a display or without the extension.
  explicit DeliveredEvents(unsigned long window);
  ~DeliveredEvents();
  DeliveredEvents(const DeliveredEvents&) = delete;
  DeliveredEvents& operator=(const DeliveredEvents&) = delete;

  bool ready() const { return recording_ != nullptr; }
  const std::string& why() const { return why_; }

  // Until the server has delivered count presses of the key with that X key
  // symbol to the window since the recording began, within the hang guard.
  bool waitForPresses(unsigned long keysym, int count);
  // Until the window has been given each of sizes (width, height), in that
  // order, since the recording began; false within the hang guard, or at
  // once when going() turns false (the program that would size it ended).
  bool waitForSizes(const std::vector<std::pair<int, int>>& sizes, const std::function<bool()>& going);

private:
  bool waitFor(const std::function<bool()>& done, const std::function<bool()>& going);

  struct Recording;
  std::unique_ptr<Recording> recording_;
  std::string why_;
};

} // namespace test
