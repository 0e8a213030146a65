#pragma once
// Engine::cD3DGraphics: the engine's one graphics object, behind cGraphics and
// cGraphicsFactory. It owns the graphics device, chooses between a window and
// full screen (the drawing space mapped onto the largest 4:3 area of the
// desktop, black bars around it), runs the frame protocol (presentation
// deferred to the next beginFrame), recovers a lost device, carries out mode
// changes, owns the particle library, and reads the "graphics" settings and
// constants, writing the settings back when it is destroyed. It puts the 2D
// drawing states and matrices on the device, lights meshes, owns the sprite
// buffers and the overlay's system font, and makes the static buffers and
// vertex shaders of resources (cBufferFactory, cGraphicsFactory).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Matrix.h"
#include "engine/platform/BatchDraw.h"
#include "engine/platform/BufferFactory.h"
#include "engine/platform/ApplicationParams.h"
#include "engine/platform/Graphics.h"
#include "engine/platform/GraphicsFactory.h"
#include "engine/platform/SpriteBatch.h"
#include "host/Clock.h"
#include "host/FxDevice.h"
#include "host/GfxDevice.h"
#include "host/Window.h"

namespace Engine {

class cNullAtlas;
class cOverlayFont;
class cParticleDevice;

class cD3DGraphics : public cGraphics, public cGraphicsFactory, public cBufferFactory {
public:
  // One light of a light configuration, as the constants give it.
  struct Light {
    uint32_t type = 0;
    cColor diffuse;
    cColor specular;
    cColor ambient;
    float position[3] = {0.0f, 0.0f, 0.0f};
    // In the engine's frame: the constants' (x, y, z) becomes (x, -y, z), normalised.
    float direction[3] = {0.0f, 0.0f, 0.0f};
    float range = 0.0f;
    float falloff = 0.0f;
    float attenuation0 = 0.0f;
    float attenuation1 = 0.0f;
    float attenuation2 = 0.0f;
    float theta = 0.0f;
    float phi = 0.0f;
  };
  // The lights and ambient colour a mesh can be lit with, chosen by index.
  struct LightConfig {
    std::vector<Light> lights;
    cColor ambient;
  };

  // Errors thrown from construction (after the singleton texts):
  // - the depth-stencil text below when the device has neither 24-bit depth
  //   with 8-bit stencil nor 16-bit depth with 1-bit stencil;
  // - reportDirect3DError's text for "CreateDevice(...)" when the device cannot
  //   be made for another reason.
  static constexpr const char* kNoStencilText = "Default video card dosn't support stensil buffer.";
  // Depth range of the drawing space: meshes stand between these z values (the
  // batch draw brings deeper controls' meshes inside).
  static constexpr float kNearZ = -8000.0f;
  static constexpr float kFarZ = 8000.0f;

  // Draws with OpenGL in the window of params.window, which must point to the
  // application's host::Window (created, not owned, outliving this object).
  explicit cD3DGraphics(const cApplicationParams& params);
  // The same over the given device (not null; owned from here on), sleeping on
  // clock (which must outlive this object) while the device is lost.
  cD3DGraphics(const cApplicationParams& params, std::unique_ptr<host::gfx::Device> device,
               host::Clock& clock);
  // Destroys the particle library, writes the graphics settings back and
  // releases the device. Never throws.
  ~cD3DGraphics() override;

  host::fx::Library* getParticleLibrary() override { return particleLibrary_; }
  void beginFrame() override;
  void endFrame() override;
  int getHeight() const override { return height_; }
  int getWidth() const override { return width_; }
  void requestModeChange(bool request) override { modeChangePending_ = request; }
  bool isModeChangeRequested() const override { return modeChangePending_; }
  uint32_t getDrawCallsOfLastFrame() const override { return device_ ? device_->drawCallsOfLastFrame() : 0; }
  uint32_t getReserveSpriteCount() const override { return reserveSpriteCount_; }
  // Refused inside a frame (an error-log line, nothing changes): the open batch
  // points into the buffers until endFrame.
  void setReserveSpriteCount(uint32_t count) override;
  void addOverlayText(const std::wstring& text) override;
  bool getWindowRect(float rect[4]) override;
  // From the device's back buffer (see Engine::captureScreen), mapped onto the
  // full-screen fit area when in full screen.
  void captureScreen(const std::wstring& fileName, float left, float top, float right, float bottom) override;
  void setWireframe(bool on) override;
  void reservedOption(uint32_t) override {}
  bool isReservedOption() const override { return false; }
  bool windowFitsDesktop() const override;

  // --- Sprite batch and batch draw --------------------------------------------
  void drawParticles(cParticleRecord* effect) override;
  void drawMesh(cMeshRecord* mesh, uint32_t flags) override;
  void drawSprite(const cSprite& sprite, boost::shared_ptr<cResource> texture, uint32_t flags) override;
  void drawSpriteByName(const cSprite& sprite, const std::string& texture, uint32_t flags) override;
  // The frame's batches (after endFrame: the last frame's, until the next beginFrame).
  const cSpriteBatch& spriteBatch() const { return batch_; }

  // --- Render states, lights and matrices ---------------------------------
  cVector2& screenToVirtual(const cVector2& point, cVector2& out) override;
  bool virtualToScreen(const cVector2& point, cVector2& out) override;
  // Around every mesh of the batch draw: culling of counter-clockwise
  // triangles, depth test (greater passes; endFrame clears depth to 0) and
  // writes on; with lighting, configuration's ambient colour and lights, every
  // other light switched off. A configuration beyond the list draws unlit
  // (named once on the "error" log); a light of no known type stays off.
  void applyMeshLighting(unsigned configuration, bool lighting);
  // Back to the sprite states after a mesh: point magnification, the
  // material, the identity world, no lighting, culling or depth, the sprite
  // vertex format.
  void restoreSpriteStates();
  // The orthographic projection over the back buffer (y down, depth
  // -8000..8000), the identity view, the transposed view x projection that
  // vertex shaders take as c0..c3, and the map from the drawing space into
  // device pixels (the full-screen fit, or the identity in a window).
  const cMatrix& getProjection() const override { return projection_; }
  const cMatrix& getView() const override { return view_; }
  const cMatrix& getViewProjection() const { return viewProjection_; }
  const cMatrix& getScreenTransform() const override { return screenTransform_; }
  // The one material: diffuse, ambient, specular and emissive white, power 7.
  const host::gfx::Material& getMaterial() const { return material_; }

  // --- Buffers and vertex shaders -------------------------------------------
  // Static write-only buffers in the managed pool (CPU memory): std::bad_alloc
  // when the memory cannot be had, the device's error report
  // ("CreateIndexBuffer(...)", "CreateVertexBuffer(...)") for a size of 0 or
  // one past 4 GiB.
  std::unique_ptr<cDeviceBuffer> createIndexBuffer(uint32_t count) override;
  std::unique_ptr<cDeviceBuffer> createVertexBuffer(uint32_t count, uint32_t stride, uint32_t vertexFormat) override;
  host::gfx::Result createVertexShader(const uint8_t* text, size_t size, uint32_t& handle) override;
  host::gfx::Result deleteVertexShader(uint32_t handle) override;
  // The dynamic sprite buffers (null while the reserve count is 0) and what
  // they hold: 4 and 6 per reserved sprite.
  const std::shared_ptr<host::gfx::VertexBuffer>& spriteVertices() const { return spriteVertices_; }
  const std::shared_ptr<host::gfx::IndexBuffer>& spriteIndices() const { return spriteIndices_; }
  uint32_t vertexCapacity() const { return vertexCapacity_; }
  uint32_t indexCapacity() const { return indexCapacity_; }
  // Textures from images in memory, made on this object's device (see cTextureLoader).
  void createTextureFromMemory(const void* data, const unsigned& size, std::shared_ptr<host::gfx::Texture>& texture,
                               host::gfx::Pool pool, cImageInfo* info, unsigned width, unsigned height,
                               const std::string& sourceName = std::string()) override;

  // Reads the settings ("graphics": width, height, fullscreen,
  // reserve_sprite_count) and the constants ("graphics": show_triangles,
  // show_fps, show_cursor_pos, back_color; the light configurations). A missing
  // key keeps the current value; a width or height below 1 is ignored.
  void readSettings();
  // Reads the settings, forces full screen (and stores "fullscreen" as true)
  // when the window would not fit the desktop's work area, then places the
  // window and fills the present parameters for the mode. When the system
  // refuses full screen, the device goes on in a window and "fullscreen" is
  // stored as false.
  void setupPresentation();
  // Presentation set up again and the device reset, then its objects made
  // again. A mode that cannot be set is tried a few times; full screen then
  // falls back to a window. False when the device was lost again meanwhile
  // (the frame protocol tries again later); a window that cannot be set either
  // throws through reportDirect3DError with "Reset(...)".
  bool resetDevice();
  // Writes "graphics": width, height, fullscreen, reserve_sprite_count into the
  // settings store (when there is one).
  void saveSettings();

protected:
  // What the next layers of the graphics object fill in. Calls made by the
  // constructor and the destructor reach these definitions, not overrides.

  // The dynamic sprite buffers for count sprites (CPU memory): capacities
  // 4 x count vertices and 6 x count indices; then reserveSpriteCount is
  // count. The old buffers go first. std::bad_alloc when the memory cannot be
  // had (the old buffers are gone then, the capacities 0); count 0 leaves none.
  virtual void createSpriteBuffers(uint32_t count);
  // Releases what a device reset invalidates: the sprite buffers and the
  // system font's device objects.
  virtual void releaseDeviceObjects();
  // The device states and matrices for the current mode; last, the particle
  // library when there is none yet. The full-screen bars need no device
  // object: endFrame clears their rectangles.
  virtual void initDeviceStates();
  // The overlay's system font when there is none.
  virtual void createSystemFont();
  // Frame steps of the sprite batch: lock the sprite buffers, start with no
  // batches; unlock them, keep the open batch; draw the batches; zero the
  // frame's vertex and index counts.
  virtual void lockSpriteBuffers();
  virtual void clearBatches();
  virtual void unlockSpriteBuffers();
  virtual void closeBatch();
  virtual void drawBatches();
  virtual void resetFrameCounts();
  // Draws text (lines split at "\n") with the system font in rect, left and
  // top aligned, in 0xFFFF0000.
  virtual void drawOverlayText(const std::wstring& text, const host::Rect& rect);
  // The frame core's measured update rate and the mouse in the drawing space;
  // false while there is no frame core.
  virtual bool frameCoreStatistics(float& updateRate, float& mouseX, float& mouseY) const;
  // The particle kit's device calls (see cParticleDevice): a texture by
  // resource path (0: none), its release, and drawing quads in device pixels.
  // A handle keeps the texture view of its path (so the texture a device
  // reset makes again is found); the manager's exceptions pass out; 0 for an
  // empty path, no resource manager, an image without texture or an atlas
  // frame the description lacks.
  virtual host::fx::TextureHandle loadParticleTexture(const std::string& path);
  virtual void releaseParticleTexture(host::fx::TextureHandle texture);
  virtual void drawParticleQuads(host::fx::TextureHandle texture, host::fx::Blend blend,
                                 const host::fx::Quad* quads, size_t count);
  // What a texture resource lends a sprite: its device texture and the part
  // of it that the image covers; nothing (colours only) for an empty pointer
  // or a resource that holds no texture. Texture views (cNullAtlas, the
  // system font included) lend their atlas's texture and its u and v scales,
  // for whole images and frames of a description alike.
  virtual cSpriteBatch::TextureView textureView(const cResource* texture);
  // The texture resource of a path (the resource manager's texture view),
  // empty without a resource manager; the manager's exceptions pass out.
  virtual boost::shared_ptr<cResource> textureByName(const std::string& path);
  // The device texture of a particle texture handle (null: colours only).
  virtual std::shared_ptr<host::gfx::Texture> particleTexture(host::fx::TextureHandle texture);

  // Creates the particle library once (version 0x1010C, flags 0) with its
  // device adapter, and marks the device objects as recreated.
  void createParticleLibrary();
  // Shuts the particle library down, destroys it, then deletes its adapter.
  void destroyParticleLibrary();

  host::gfx::Device& device() { return *device_; }
  host::Window& window() { return *window_; }
  bool isFullscreen() const { return fullscreen_; }
  bool isInFrame() const { return inFrame_; }
  bool isDeviceRecreated() const { return deviceRecreated_; }
  uint32_t backColor() const { return backColor_; }
  host::gfx::DepthFormat depthFormat() const { return depthFormat_; }
  const host::gfx::PresentParams& presentParams() const { return presentParams_; }
  // The largest 4:3 area of the desktop and how the drawing space maps onto it.
  int fitWidth() const { return fitWidth_; }
  int fitHeight() const { return fitHeight_; }
  float scaleX() const { return scaleX_; }
  float scaleY() const { return scaleY_; }
  float offsetX() const { return offsetX_; }
  float offsetY() const { return offsetY_; }
  const host::Size& desktopMode() const { return desktopMode_; }
  const std::vector<LightConfig>& lightConfigs() const { return lightConfigs_; }
  float renderRate() const { return renderRate_; }

  // Approximate normalisation with one refinement step (length close to 1).
  static void fastNormalize(float v[3]);

private:
  friend class cParticleDevice;

  void construct(const cApplicationParams& params);
  void computeFit();
  // The mode's window placement and present parameters, without reading the settings.
  void applyPresentation();
  void fallBackToWindow();
  host::gfx::DepthFormat windowDepthFormat() const;
  void createDevice();
  // Up to kResetAttempts resets, 100 ms apart, each after setting up the
  // presentation again (from the settings when rereadSettings).
  host::gfx::Result resetWithRetries(bool rereadSettings);
  void drawBorders();
  std::wstring statisticsText() const;
  void readLightConfigs();

  // Device resets tried for one mode before giving it up.
  static constexpr int kResetAttempts = 3;

  host::fx::Library* particleLibrary_ = nullptr;
  std::unique_ptr<cParticleDevice> particleDevice_;
  bool deviceRecreated_ = false;
  host::Window* window_ = nullptr;
  // The frame around the client area at construction, for the fit test.
  host::Borders windowBorders_;
  std::unique_ptr<host::gfx::Device> device_;
  host::Clock& clock_;
  bool modeChangePending_ = false;
  host::gfx::PresentParams presentParams_;
  bool fullscreen_ = false;
  bool presented_ = true;
  bool inFrame_ = false;
  uint32_t backColor_ = 0xFF000000u;
  uint32_t reserveSpriteCount_ = 1024;
  uint32_t vertexCapacity_ = 0;
  uint32_t indexCapacity_ = 0;
  std::wstring overlayText_;
  host::Rect overlayRect_{0, 0, 800, 600};
  uint32_t trianglesThisFrame_ = 0;
  bool showTriangles_ = false;
  bool showFps_ = false;
  bool showCursorPos_ = false;
  bool wireframe_ = false;
  host::Size desktopMode_;
  host::gfx::DepthFormat depthFormat_ = host::gfx::DepthFormat::D24S8;
  host::gfx::DepthFormat fullscreenDepthFormat_ = host::gfx::DepthFormat::D24S8;
  int width_ = 800;
  int height_ = 600;
  int workAreaWidth_ = 0;
  int workAreaHeight_ = 0;
  int fitWidth_ = 0;
  int fitHeight_ = 0;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  float offsetX_ = 0.0f;
  float offsetY_ = 0.0f;
  std::vector<LightConfig> lightConfigs_;

  // Render states, lights and matrices; buffers and the system font.
  cMatrix projection_;
  cMatrix view_;
  cMatrix viewProjection_;
  cMatrix screenTransform_;
  host::gfx::Material material_;
  // Light configurations named beyond the list, each logged once.
  std::set<unsigned> missingLightConfigs_;
  std::shared_ptr<host::gfx::VertexBuffer> spriteVertices_;
  std::shared_ptr<host::gfx::IndexBuffer> spriteIndices_;
  std::unique_ptr<cOverlayFont> overlayFont_;

  // The sprite batch and its replay. The sprite buffers grow (doubling) when
  // a frame writes more than the reserve; a device reset makes them again at
  // the reserve's size.
  bool growSpriteBuffers(uint32_t vertices, uint32_t indices, cSpriteBatch::Storage& storage);
  cBatchDraw::Setup batchSetup();
  cSpriteBatch batch_;
  std::unique_ptr<cBatchDraw> batchDraw_;
  // The particle kit's textures by handle; handles count up from 1.
  cBatchDraw::QuadUv particleUv(host::fx::TextureHandle texture) const;
  std::map<host::fx::TextureHandle, boost::shared_ptr<cNullAtlas>> particleTextures_;
  host::fx::TextureHandle nextParticleTexture_ = 1;
  float lastRateTime_ = 0.0f;   // timer seconds
  float renderRate_ = 0.0f;     // frames a second
  uint32_t framesCounted_ = 0;
};

} // namespace Engine
