#pragma once
// Engine::cConstants: the process-wide read-only configuration that ships with the
// program, read from its document once (normally "sys/constants.xml") and never
// written. Keys that callers ask for but the file lacks live only in memory.

#include "engine/core/ConfigStore.h"
#include "engine/core/Singleton.h"

namespace Engine {

class cConstants : public cSingleton<cConstants>, public cConfigStore {
public:
  // Throws the std::string "Object already exist." while another constants store
  // exists (before reading anything); the document loader's exceptions pass out.
  explicit cConstants(const char* fileName);
  ~cConstants() override;
};

} // namespace Engine
