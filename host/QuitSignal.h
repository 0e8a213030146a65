#pragma once
// The system's requests to end the program (SIGTERM from a logout or a kill,
// SIGINT from a terminal): their handlers only raise a flag, which the main
// loop takes and turns into what closing the window does, so the program ends
// through its normal exit and writes what that writes.

namespace host {

// Installs the handlers of SIGTERM and SIGINT (once per process; later calls
// change nothing).
void catchQuitSignals();
// Whether one of them arrived since the last call; clears the flag.
bool takeQuitSignal();

} // namespace host
