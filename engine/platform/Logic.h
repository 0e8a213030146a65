#pragma once
// Engine::cLogic: the frame core. frame() runs one frame of the program each time
// the message loop finds nothing to do: devices polled, the views' two update
// passes, fades, timed calls, the game's frame callback, and, when the frame
// timer asks for it, the drawing of the shown controls in depth order. It holds
// the paused and minimised states the window procedure sets and the mouse
// position on the virtual screen. Also here: the process-wide view sets it walks.

#include <boost/signals2/connection.hpp>
#include <cstdint>
#include <functional>
#include <vector>
#include <set>

#include "engine/core/Singleton.h"
#include "engine/core/Vector2.h"

namespace host {
class Window;
}

namespace Engine {

class cNetClient;
class cView;

// The draw set's order: depth (cView::getDeep) ascending, equal depth by the
// views' identities (cView::getIdentity: the order they were made in).
struct cDrawOrder {
  bool operator()(const cView* a, const cView* b) const;
};
using cViewSet = std::set<cView*>;
using cDrawSet = std::set<cView*, cDrawOrder>;

// The update set (views whose update() runs each frame) and the pre-update set
// (absoluteUpdate()). Joining a set a view is in, or leaving one it is not in,
// changes nothing. During the pass over a set its changes wait for the pass to
// end: a view that joins is first updated in the next frame, and one that leaves
// is not visited later in the pass, unless it joins again before its turn.
void addToUpdateList(cView* view);
void removeFromUpdateList(cView* view);
void addToPreUpdateList(cView* view);
void removeFromPreUpdateList(cView* view);

// The process-wide sets, built on first use and kept until the process ends.
// They hold plain view pointers and own nothing: a view must leave every set
// before it is deleted.
const cViewSet& getUpdateSet();
const cViewSet& getPreUpdateSet();
// Shown controls. The toolkit inserts a control when it is shown and erases it
// when it is hidden; the draw walk drops members that are no longer visible.
cDrawSet& getDrawSet();
// Views with a running fade, filled by the toolkit when a fade starts; the
// frame's fade pass erases those whose fade has ended. Only insertions may
// happen during that pass.
cViewSet& getFadingSet();

// Walks the draw set in order (lowest depth first, so deeper controls land on
// top) and hands every effectively visible control to draw; the others are
// erased from the set after the walk. draw must not change the draw set.
void drawViews(const std::function<void(cView*)>& draw);

class cLogic : public cSingleton<cLogic> {
public:
  using FrameCallback = std::function<void()>;

  // Key code of the screenshot key: the release of Print Screen.
  static constexpr int SCREENSHOT_KEY = 0xB7;
  // File name the screenshot key writes (in the data folder).
  static constexpr const wchar_t* SCREENSHOT_FILE = L"screenshot.jpg";

  // window: the program's window (not owned, may be null): the mouse position
  // is read over it and quit() closes it. Connects the screenshot key to the
  // input service when one exists. Throws "Object already exist." while another
  // frame core exists.
  explicit cLogic(host::Window* window = nullptr);
  // Disconnects the screenshot key and drops the frame callback.
  virtual ~cLogic();

  // While paused, a frame polls the devices and renders when the timer allows,
  // but runs no updates, fades, timed calls or frame callback.
  virtual void setPaused(bool paused) { paused_ = paused; }
  virtual bool isPaused() const { return paused_; }
  // One frame. Exceptions of views, handlers and the callback pass out; the
  // update passes still end properly, so the sets stay usable.
  virtual void frame();
  // The graphics device's frame around the draw walk.
  virtual void render();
  // The mouse on the virtual screen, as taken at the start of the last frame
  // that was not minimised; (0, 0) before the first.
  virtual const cVector2& getMousePosition() const { return mousePosition_; }
  // Closes the window synchronously: its default handling destroys it and posts
  // the quit, so the current frame runs to its end and the loop stops before
  // the next one. Nothing without a window.
  virtual void quit();
  // Called at the end of every frame that is not paused; may be empty.
  virtual void setFrameCallback(FrameCallback callback);
  // While minimised, a frame only deletes the views queued for deletion.
  virtual void setMinimised(bool minimised) { minimised_ = minimised; }
  virtual bool isMinimised() const { return minimised_; }

  // Unpaused frames per second, sampled about every 0.2 s of timer time; 0 at
  // start, and 0 from the first sample taken while paused.
  float getUpdateRate() const { return updateRate_; }
  // The controls whose sprite went to the device without a texture in the last
  // frame drawn: each shows as a flat box, a picture that resolved to nothing.
  const std::vector<const cView*>& getUntexturedDraws() const { return untexturedDraws_; }

  // Draws one control of the draw set: a particle effect only while it is
  // playing and not disabled itself (one in a disabled tree is held still
  // with it and stays on screen, frozen, as the tree's pictures do); any other
  // kind as a picture control.
  void drawView(cView* control);
  // Captures the whole drawing space into SCREENSHOT_FILE; nothing without a
  // graphics device.
  void takeScreenshot();

  // The network client served at the start of every frame; null (the default)
  // serves none. Not owned.
  void setNetClient(cNetClient* client) { netClient_ = client; }
  cNetClient* getNetClient() const { return netClient_; }

protected:
  // A position in window pixels mapped into the drawing space by the graphics
  // object (unchanged while there is none).
  virtual cVector2 screenToVirtual(const cVector2& point);
  // A playing particle effect drawView lets through: its record to the graphics object's
  // particle drawing (nothing without a record or a graphics object).
  virtual void drawParticleEffect(cView& effect);
  // A control of the toolkit (any other view draws nothing), with its render
  // type and the current texture frame of its content: its mesh record when
  // it shows a mesh; else each of its multi-sprites in order when MultiSprites
  // is set; else its sprite and, with DoubleAnimRender, the second sprite of
  // the frame cross-fade after it.
  virtual void drawControl(cView& control);

private:
  // Cursor on the desktop, minus the window's top-left, mapped to the virtual screen.
  void updateMousePosition();
  void fadePass();
  void sampleUpdateRate();

  host::Window* window_;
  float updateRate_ = 0.0f;
  boost::signals2::scoped_connection screenshotConnection_;
  FrameCallback frameCallback_;
  bool paused_ = false;
  bool minimised_ = false;
  cVector2 mousePosition_;
  float lastSampleTime_ = 0.0f;  // seconds of the frame timer's clock
  uint32_t updatesSinceSample_ = 0;
  cNetClient* netClient_ = nullptr;
  std::vector<const cView*> untexturedDraws_;
};

} // namespace Engine
