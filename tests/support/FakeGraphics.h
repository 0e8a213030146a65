#pragma once
// A graphics object with no device, for tests of the code around the graphics
// device: it records the frame, mode and capture calls in order ("begin",
// "end", "mode 1", "capture a.jpg 0 0 0 0") and answers the window rectangle
// the test gives it.

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Graphics.h"

namespace test {

class FakeGraphics : public Engine::cGraphics {
public:
  // journal, when given, receives every recorded call as well (not owned).
  explicit FakeGraphics(std::vector<std::string>* journal = nullptr) : journal_(journal) {}
  ~FakeGraphics() override {
    if (onDestroy) onDestroy();
  }

  host::fx::Library* getParticleLibrary() override { return nullptr; }
  void beginFrame() override { record("begin"); }
  void endFrame() override { record("end"); }
  int getHeight() const override { return 600; }
  int getWidth() const override { return 800; }
  void requestModeChange(bool request) override;
  bool isModeChangeRequested() const override { return modeChangeRequested; }
  uint32_t getReserveSpriteCount() const override { return 0; }
  void setReserveSpriteCount(uint32_t) override {}
  void addOverlayText(const std::wstring&) override {}
  // Writes windowRect and answers true while hasWindow; otherwise leaves rect
  // as it is and answers false.
  bool getWindowRect(float rect[4]) override;
  // Records "capture <file name> <left> <top> <right> <bottom>".
  void captureScreen(const std::wstring& fileName, float left, float top, float right,
                     float bottom) override;
  void setWireframe(bool) override {}
  void reservedOption(uint32_t) override {}
  bool isReservedOption() const override { return false; }
  bool windowFitsDesktop() const override { return true; }
  void drawParticles(Engine::cParticleRecord*) override { record("particles"); }
  void drawMesh(Engine::cMeshRecord*, uint32_t flags) override { record("mesh " + std::to_string(flags)); }
  void drawSprite(const Engine::cSprite&, boost::shared_ptr<Engine::cResource> texture, uint32_t flags) override {
    record(std::string("sprite ") + (texture ? "textured " : "") + std::to_string(flags));
  }
  void drawSpriteByName(const Engine::cSprite&, const std::string& texture, uint32_t flags) override {
    record("sprite " + texture + " " + std::to_string(flags));
  }
  // The window's mapping: points stay as they are.
  Engine::cVector2& screenToVirtual(const Engine::cVector2& point, Engine::cVector2& out) override {
    return out = point;
  }
  bool virtualToScreen(const Engine::cVector2& point, Engine::cVector2& out) override {
    out = point;
    return true;
  }
  // The window's matrices: all three the identity.
  const Engine::cMatrix& getScreenTransform() const override { return identity_; }
  const Engine::cMatrix& getProjection() const override { return identity_; }
  const Engine::cMatrix& getView() const override { return identity_; }

  std::vector<std::string> calls;
  bool modeChangeRequested = false;
  bool hasWindow = true;
  float windowRect[4] = {0.0f, 0.0f, 800.0f, 600.0f};
  std::function<void()> onDestroy;

private:
  void record(const std::string& call);

  std::vector<std::string>* journal_;
  const Engine::cMatrix identity_;
};

} // namespace test
