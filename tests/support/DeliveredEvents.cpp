/*
 * Records, through the X RECORD extension, the key presses and size changes the server sends for
 * one window, and lets a test wait for them. The constructor opens two connections, one to manage
 * the record context and one to carry its data, and hands the Recording to recording_ only once
 * the server has begun, so a non-null pointer means a live recording. Both public waits go through
 * waitFor, which pumps the data connection; the callback runs inside that call on the waiting
 * thread, so the lists need no lock. The lists are never emptied, so each wait looks at everything
 * since construction.
 */
#include "support/DeliveredEvents.h"

#include "support/HangGuard.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace test {

struct DeliveredEvents::Recording {
  Display* control = nullptr;  // makes the context
  Display* data = nullptr;     // receives what it records
  XRecordContext context = 0;
  unsigned long window = 0;
  bool started = false;           // the server records from now on
  std::vector<unsigned> pressed;  // the key codes of the presses, in order
  std::vector<std::pair<int, int>> sizes;  // the sizes it was given, in order

  ~Recording() {
    // The context is ended over control because data is taken up by the recording. XSync makes
    // sure the server has handled both requests before the connections close. This also cleans up
    // when the constructor gives up half way, hence the null checks.
    if (context != 0) {
      XRecordDisableContext(control, context);
      XRecordFreeContext(control, context);
      XSync(control, False);
    }
    if (data != nullptr) XCloseDisplay(data);
    if (control != nullptr) XCloseDisplay(control);
  }

  // Each event sent to a client comes as its wire form.
  static void take(XPointer self, XRecordInterceptData* intercepted) {
    auto& recording = *reinterpret_cast<Recording*>(self);
    if (intercepted->category == XRecordStartOfData) recording.started = true;
    // data_len counts four-byte units, so a 32-byte xEvent needs at least 8 of them.
    if (intercepted->category == XRecordFromServer && intercepted->data_len * 4 >= sizeof(xEvent)) {
      xEvent event;
      std::memcpy(&event, intercepted->data, sizeof event);
      // The top bit marks an event made by another client with SendEvent; without the mask such a
      // KeyPress would read 0x82 instead of 2.
      const int type = event.u.u.type & 0x7F;
      if (type == KeyPress && event.u.keyButtonPointer.event == recording.window)
        recording.pressed.push_back(event.u.u.detail);
      // This compares the window that was resized, not the one the event was reported on, so a
      // copy sent to a client watching the parent counts too. One change can thus be listed twice,
      // which waitForSizes tolerates.
      if (type == ConfigureNotify && event.u.configureNotify.window == recording.window)
        recording.sizes.emplace_back(event.u.configureNotify.width, event.u.configureNotify.height);
    }
    // The callback owns the data and must free it whatever its category.
    XRecordFreeData(intercepted);
  }
};

DeliveredEvents::DeliveredEvents(unsigned long window) {
  auto recording = std::make_unique<Recording>();
  recording->window = window;
  recording->control = XOpenDisplay(nullptr);
  recording->data = XOpenDisplay(nullptr);
  int major = 0, minor = 0;
  if (recording->control == nullptr || recording->data == nullptr) {
    why_ = "no X display";
    return;
  }
  if (!XRecordQueryVersion(recording->control, &major, &minor)) {
    why_ = "the X server has no RECORD extension";
    return;
  }
  XRecordRange* range = XRecordAllocRange();
  // A range has no gaps, so every event type between these two arrives as well and take() drops
  // the others.
  range->delivered_events.first = KeyPress;
  range->delivered_events.last = ConfigureNotify;
  XRecordClientSpec clients = XRecordAllClients;
  recording->context = XRecordCreateContext(recording->control, 0, &clients, 1, &range, 1);
  XFree(range);
  if (recording->context == 0) {
    why_ = "the X server made no record context";
    return;
  }
  // Requests on two connections have no order between them, so the context must exist at the
  // server before data names it.
  XSync(recording->control, False);
  // Returns without waiting; take() runs later, from XRecordProcessReplies. It is given the raw
  // Recording address, which stays valid when the unique_ptr is moved into recording_.
  if (!XRecordEnableContextAsync(recording->data, recording->context, &Recording::take,
                                 reinterpret_cast<XPointer>(recording.get()))) {
    why_ = "the X server did not start recording";
    return;
  }
  // The data connection takes no other request while it records. Events sent
  // after the start of data are recorded.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
  while (!recording->started && std::chrono::steady_clock::now() < giveUp) {
    XRecordProcessReplies(recording->data);
    if (!recording->started) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!recording->started) {
    why_ = "the X server did not start recording";
    return;
  }
  recording_ = std::move(recording);
}

DeliveredEvents::~DeliveredEvents() = default;

bool DeliveredEvents::waitForPresses(unsigned long keysym, int count) {
  if (!recording_) return false;
  // Events carry key codes, not symbols. A symbol on no key gives 0, which no press carries, so a
  // wait for one or more presses then runs out.
  const unsigned keycode = XKeysymToKeycode(recording_->control, keysym);
  return waitFor(
      [&] {
        int seen = 0;
        for (const unsigned pressed : recording_->pressed) seen += pressed == keycode ? 1 : 0;
        return seen >= count;
      },
      [] { return true; });
}

bool DeliveredEvents::waitForSizes(const std::vector<std::pair<int, int>>& sizes,
                                   const std::function<bool()>& going) {
  if (!recording_) return false;
  return waitFor(
      [&] {
        // Looks for sizes as a subsequence: with 800x600, 640x480, 1024x768 recorded, a wait for
        // 800x600 then 1024x768 succeeds. Each recorded size matches at most one wanted entry, so
        // a size listed twice must have been recorded twice.
        size_t next = 0;
        for (const auto& size : recording_->sizes)
          if (next < sizes.size() && size == sizes[next]) ++next;
        return next == sizes.size();
      },
      going);
}

bool DeliveredEvents::waitFor(const std::function<bool()>& done, const std::function<bool()>& going) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
  for (;;) {
    XRecordProcessReplies(recording_->data);
    // Checked before going() and the clock, so events already delivered still count when the
    // program has just ended or the time is up.
    if (done()) return true;
    if (!going() || std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

} // namespace test
