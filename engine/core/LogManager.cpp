// The log channel registry; see LogManager.h for the contract.
#include "engine/core/LogManager.h"

#include "engine/core/FileLog.h"

namespace Engine {

cLogManager::cLogManager() = default;

cLogManager::~cLogManager() { m_logs.clear(); }

cLog* cLogManager::getLog(const std::wstring& name, bool truncate) {
  auto found = m_logs.find(name);
  if (found != m_logs.end()) return found->second.get();
  std::unique_ptr<cLog> log = std::make_unique<cFileLog>(name, truncate);
  cLog* result = log.get();
  m_logs.emplace(name, std::move(log));
  return result;
}

cLogManager* cLogManager::getInstance() {
  if (cLogManager* current = cSingleton<cLogManager>::getInstance()) return current;
  // NOTE: deliberately never deleted. Static destructors of other files may log
  // during exit; every line is already flushed and the system closes the files.
  return new cLogManager();
}

namespace {
// Builds the manager before main, so it exists before the program's own start-up.
[[maybe_unused]] cLogManager* const startUpManager = cLogManager::getInstance();
} // namespace

} // namespace Engine
