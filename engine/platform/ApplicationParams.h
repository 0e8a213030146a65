#pragma once
// The start-up record: filled by the game, read by the application, the graphics
// device and the input service. Plain data; the application copies what it keeps.

#include <cstdint> // intptr_t
#include <string>

namespace Engine {

struct cApplicationParams {
  // Called with userData when the message loop starts (onInit) or has ended
  // (onExit); the result is not used.
  using Callback = bool (*)(void* userData);
  // Called with a pack's file name relative to its folder; false leaves the pack out.
  using PackFilter = bool (*)(const std::wstring& packName);

  // In/out. Null: the application creates its own window and writes its handle
  // back here. Otherwise the application adopts this window (an opaque host
  // window handle) and creates none.
  void* window = nullptr;
  // The process's module instance; 0 on Linux.
  intptr_t instance = 0;
  // True: the sound service is not created.
  bool noSound = false;
  Callback onInit = nullptr;
  Callback onExit = nullptr;
  // Argument of onInit and onExit; not owned.
  void* userData = nullptr;
  // Name of the data folder below the executable's folder, e.g. "Data".
  std::string dataFolder;
  // Run the single-instance check.
  bool singleInstance = false;
  // Handed to the file system; null accepts every pack.
  PackFilter packFilter = nullptr;
};

} // namespace Engine
