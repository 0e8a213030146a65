// The game's crash-dump writer; see CrashDump.h.
#include "game/states/CrashDump.h"

#include "host/CrashDump.h"

int32_t writeCrashDump(const siginfo_t* info, const void* context) {
  return host::writeCrashDump("Quillmoor.dmp", info, context);
}
