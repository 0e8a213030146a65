#pragma once
// Engine::cGraphics: the engine's graphics object as drawing code sees it: the
// frame (beginFrame before any drawing, endFrame after it), the drawing space's
// size, the window and full-screen mode, the particle library and the screen
// capture, sprite, mesh and particle drawing and the coordinate mapping. One
// instance at a time (cGraphics::getInstance()); the implementation is
// cD3DGraphics.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include <boost/shared_ptr.hpp>

#include "engine/core/Matrix.h"
#include "engine/core/Singleton.h"
#include "engine/core/Vector2.h"

namespace host::fx {
class Library;
}

namespace Engine {

class cAlphaMask;
class cResource;
struct cMeshRecord;
struct cParticleRecord;
struct cSprite;

// The drawing space's size; (0, 0) while no graphics object exists.
cVector2 screenSize();

class cGraphics : public cSingleton<cGraphics> {
public:
  virtual ~cGraphics();

  // The particle library through which effects are loaded and drawn; it lives
  // as long as the graphics object, across device resets.
  virtual host::fx::Library* getParticleLibrary() = 0;

  // Presents the previous frame, recovers a lost device, carries out a pending
  // mode change, then opens the frame. While the device stays lost no frame is
  // opened, and the frame's drawing and endFrame do nothing.
  virtual void beginFrame() = 0;
  // Draws what the frame collected, the full-screen bars and the overlay text,
  // and ends the frame; presentation waits for the next beginFrame.
  virtual void endFrame() = 0;

  // The drawing space in points (800 x 600 unless the settings say otherwise).
  virtual int getHeight() const = 0;
  virtual int getWidth() const = 0;

  // A switch between window and full screen (the mode comes from the settings'
  // "graphics"/"fullscreen", written by the caller first); carried out by the
  // next beginFrame. Other pieces call this requestReset.
  virtual void requestModeChange(bool request) = 0;
  virtual bool isModeChangeRequested() const = 0;

  // Sprites the per-frame buffers hold. Setting it rebuilds the buffers, so it
  // must not be called between beginFrame and endFrame.
  virtual uint32_t getReserveSpriteCount() const = 0;
  virtual void setReserveSpriteCount(uint32_t count) = 0;

  // Appends text and a line break to the text drawn at the end of this frame
  // (top-left, red), above the statistics.
  virtual void addOverlayText(const std::wstring& text) = 0;

  // The window's rectangle on the desktop in pixels (left, top, right, bottom):
  // the whole window in full screen, the client area in a window. False, with
  // rect unchanged, when there is no window.
  virtual bool getWindowRect(float rect[4]) = 0;
  // Writes the rectangle (left, top, right, bottom in drawing-space points; all
  // four 0 for the whole drawing space) of what the last frame drew as the JPEG
  // user file fileName in the data folder, replacing it only when complete.
  // Failures are silent to the caller: logged to "error", no file changed.
  virtual void captureScreen(const std::wstring& fileName, float left, float top, float right, float bottom) = 0;
  // The device's draw calls in the last frame presented (the present comes
  // with the next beginFrame); 0 without a device.
  virtual uint32_t getDrawCallsOfLastFrame() const { return 0; }
  // Draws triangles as outlines (true) or filled (false).
  virtual void setWireframe(bool on) = 0;
  // Kept for callers of an option slot that has no effect.
  virtual void reservedOption(uint32_t value) = 0;
  virtual bool isReservedOption() const = 0;

  // Whether a window with the drawing space as its client area, frame
  // included, fits the desktop's work area. Other pieces call this
  // windowFitsWorkArea.
  virtual bool windowFitsDesktop() const = 0;

  // A point in window pixels (from the client area's top-left) into the
  // drawing space: unchanged in a window; in full screen through the 4:3 fit,
  // ((x - offsetX) / scaleX, (y - offsetY) / scaleY). Answers out.
  virtual cVector2& screenToVirtual(const cVector2& point, cVector2& out) = 0;
  // A drawing-space point onto the desktop: plus the window rectangle's
  // top-left (zeros when getWindowRect fails), then in full screen scaled by
  // the fit and offset. Answers what getWindowRect answered.
  virtual bool virtualToScreen(const cVector2& point, cVector2& out) = 0;
  // The map from the drawing space into device pixels (the full-screen fit,
  // or the identity in a window), the orthographic projection over the back
  // buffer and the view; valid while the graphics object lives.
  virtual const cMatrix& getScreenTransform() const = 0;
  virtual const cMatrix& getProjection() const = 0;
  virtual const cMatrix& getView() const = 0;
  // Image pixel readers (see cTextureLoader); they need no device. The image
  // file at path sets mask to its size, with a bit for every pixel whose alpha
  // is above 0; or sets pixels to its colours, row after row, and width and
  // height to its size. A file that is missing, empty or does not decode
  // leaves the outputs unchanged and writes one line to the "error" log.
  virtual void loadAlphaMask(const std::string& path, cAlphaMask& mask);
  virtual void loadImagePixels(const std::string& path, std::vector<cColor>& pixels, unsigned& width,
                               unsigned& height);

  // The frame's drawing, between beginFrame and endFrame. Sprites are
  // tessellated at once and merged into batches; everything is drawn by
  // endFrame in call order. The records must stay valid until endFrame.
  // A particle effect (drawn only inside a frame's batch draw); flags are 0.
  virtual void drawParticles(cParticleRecord* effect) = 0;
  // A mesh with the control's render flags (eRenderType).
  virtual void drawMesh(cMeshRecord* mesh, uint32_t flags) = 0;
  // A textured, coloured quad; texture is a texture resource (single image or
  // atlas frame), empty for colours only. Nothing is drawn outside a frame.
  virtual void drawSprite(const cSprite& sprite, boost::shared_ptr<cResource> texture, uint32_t flags) = 0;
  // The same with the texture named by its resource path (empty: none).
  virtual void drawSpriteByName(const cSprite& sprite, const std::string& texture, uint32_t flags) = 0;
};

} // namespace Engine
