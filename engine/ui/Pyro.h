#pragma once
// Engine::cPyro: a control that shows one particle effect of the particle kit at
// its position. Effect files are loaded once per run through a shared cache; each
// control plays its own instance of the file's first emitter, simulated from the
// scaled frame time in slices of at most 0.05 s, and at the end of a finite run
// notifies, replays, replaces itself by a fresh copy or deletes itself.

#include <string>

#include "engine/core/Vector2.h"
#include "engine/ui/Control.h"
#include "engine/ui/ParticleRecord.h"

namespace host::fx {
class EffectFile;
class Instance;
} // namespace host::fx

namespace Engine {

class cPyro : public cControl {
public:
  // Called when a finite run ends, with the argument given to play.
  using EndCallback = void (*)(void*);

  // Longest slice the simulation advances by in one step, seconds.
  static constexpr float kMaxStep = 0.05f;

  // With a layout path, the document of that path comes from the resource
  // manager and loadXML runs on its root (its exceptions pass out).
  explicit cPyro(cView* parent = nullptr, const std::string& layoutPath = std::string());
  // A stopped copy with its own instance of the same emitter, at the source's
  // emitter position, offset and scale; shown when the source is visible.
  // Callback, life, gathered time and delete-when-done are not copied.
  cPyro(const cPyro& other);
  cPyro& operator=(const cPyro&) = delete;
  // Releases the instance.
  ~cPyro() override;

  int getKind() const override { return KIND_PARTICLE_EFFECT; }
  // Counts the start delay down, advances the simulation, and ends a finite run.
  void update() override;
  // The control's keys, then "pyro_file" and, only when an instance could be
  // made from it, "LiveTime", "TimeDelta", "Loop", "StartDelay", "Recreate",
  // "PyroScale" and "UseOffset". A file the kit refuses leaves the control
  // without an effect and reports nothing; a file the file system does not know
  // throws the file system's exception.
  void loadXML(const XmlNodePtr& node) override;
  // Moves the control (and its subtree); the emitter follows.
  void setPosition(const cVector2& position) override;
  using cControl::setPosition;

  // Starts a run; without an effect nothing starts. life > 0 overrides
  // LiveTime; a life of 0 with LiveTime 0 runs for ever. The callback is stored
  // only together with deleteWhenDone and a finite life; otherwise the stored
  // one stays.
  // A new effect under parent loaded from element and playing with the default
  // arguments; with "UseOffset" it is put at (0, 0) and its former position
  // becomes the offset it keeps from the parent.
  static cPyro* createPlaying(cView* parent, const XmlNodePtr& element);

  void play(bool deleteWhenDone = false, float life = 0.0f, EndCallback callback = nullptr,
            void* argument = nullptr);
  bool isPlaying() const override { return playing_; }
  // Halts the effect where it is; play starts it again.
  void stop() { playing_ = false; }

  // Scale of the effect about its emitter position (getScale is the mesh
  // scale of every control).
  void setScale(float scale);
  using cControl::setScale;
  float getEffectScale() const { return record_.scale; }
  // Moves the drawn effect away from its emitter position (owners that honour
  // UseOffset put the control at (0, 0) and its former position here).
  void setOffset(const cVector2& offset);
  cVector2 getOffset() const { return cVector2(record_.offsetX, record_.offsetY); }

  // What the graphics draws; its effect is null without an effect.
  cParticleRecord* getParticleRecord() override { return &record_; }
  host::fx::Instance* getEffect() const { return effect_; }

  const std::string& getFileName() const { return fileName_; }
  float getLifeLeft() const { return lifeLeft_; }
  float getEffectTime() const { return record_.time; }
  float getStartDelayLeft() const { return startDelayLeft_; }
  float getLiveTime() const { return liveTime_; }
  void setLiveTime(float seconds) { liveTime_ = seconds; }
  float getTimeDelta() const { return timeDelta_; }
  void setTimeDelta(float seconds) { timeDelta_ = seconds; }
  float getStartDelay() const { return startDelay_; }
  void setStartDelay(float seconds) { startDelay_ = seconds; }
  bool isLoop() const { return loop_; }
  void setLoop(bool loop) { loop_ = loop; }
  bool isRecreate() const { return recreate_; }
  void setRecreate(bool recreate) { recreate_ = recreate; }
  bool isUseOffset() const { return useOffset_; }

  // Forgets every cached effect file. The files belong to the particle library;
  // whoever shuts a library down while controls may load again calls this. The
  // cache also starts afresh by itself when the graphics hands out another
  // library.
  static void clearEffectFileCache();

private:
  // The cached file of that name, loading it on first use; null when the kit
  // refuses it or there is no particle library.
  static host::fx::EffectFile* getEffectFile(const std::string& name);
  // An instance of the first emitter of the named file, or null.
  static host::fx::Instance* createEffect(const std::string& name);
  // Adds dt to the gathered time and simulates it once enough has gathered
  // (forced: whatever has gathered).
  void advance(float dt, bool forced);
  // The end of a finite run: replay, replace by a copy, or delete.
  void endRun();

  std::string fileName_;
  host::fx::Instance* effect_ = nullptr;
  EndCallback callback_ = nullptr;
  void* callbackArgument_ = nullptr;
  bool playing_ = false;
  float lifeLeft_ = 0.0f;
  float liveTime_ = 0.0f;
  float timeDelta_ = 0.0f;
  float gathered_ = 0.0f;
  bool loop_ = false;
  float startDelay_ = 0.0f;
  bool recreate_ = false;
  bool deleteWhenDone_ = false;
  float requestedLife_ = 0.0f;
  float startDelayLeft_ = 0.0f;
  cParticleRecord record_;
  bool useOffset_ = false;
};

} // namespace Engine
