#pragma once
// Engine::cLogManager: owns the log channels by name. The process-wide manager
// is built on first use (and at start-up, before main runs) and is kept until
// the process ends, so code running late at exit can still log.

#include <map>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Singleton.h"

namespace Engine {

class cLogManager : public cSingleton<cLogManager> {
public:
  // Throws the narrow std::string "Object already exist." while another
  // manager exists.
  cLogManager();
  // Closes every channel.
  virtual ~cLogManager();

  // The channel named name (case-sensitive), opened on first use as a
  // cFileLog(name, truncate); later calls return the same channel and ignore
  // truncate. An open failure passes out of here (see cFileLog) and leaves no
  // channel behind, so a later call tries again. The manager owns the channel.
  virtual cLog* getLog(const std::wstring& name, bool truncate);

  // The current manager; when there is none, builds the process-wide one.
  static cLogManager* getInstance();

private:
  std::map<std::wstring, std::unique_ptr<cLog>> m_logs;
};

} // namespace Engine
