#pragma once
// The surroundings of a dialog test: a data root holding the layouts the test
// gives (with sys/constants.xml), the file system and resource manager over
// it, a private per-user data folder, the scripted frame loop and a plain base
// state on the state stack, so dialog states push over it. Keys are DirectInput
// numbers; each fires on its release.

#include <string>
#include <utility>
#include <vector>

#include "game/states/GameEngine.h"
#include "game/states/GameState.h"
#include "support/FoundationServices.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"
#include "support/UiInputRig.h"

namespace test {

class DialogRig {
public:
  using Files = std::vector<std::pair<std::string, std::string>>;

  // files: data-root paths and their bytes.
  explicit DialogRig(const Files& files);
  // Pops every state, then deletes the views they let go.
  ~DialogRig();
  DialogRig(const DialogRig&) = delete;
  DialogRig& operator=(const DialogRig&) = delete;

  // Each key goes down in one frame and all come up together in the next.
  void releaseKeys(const std::vector<int>& keys);
  void releaseKey(int key) { releaseKeys({key}); }
  std::string dataRoot() const { return dir_.file("Data"); }
  const ScopedDataHome& home() const { return home_; }
  static CGameEngine& engine() { return CGameEngine::instance(); }

private:
  class BaseState : public CGameState {
  public:
    void Init() override {}
    void Cleanup() override {}
    void Pause() override {}
    void Resume() override {}
    void Update(CGameEngine&) override {}
  };

  ScopedDataHome home_;
  TempDir dir_;
  bool written_;

public:
  FoundationServices services;
  UiInputRig ui;

private:
  BaseState base_;
};

} // namespace test
