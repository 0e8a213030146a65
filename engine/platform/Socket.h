#pragma once
// Engine::cSocket: the network client's socket handle with the Winsock number of
// its last error. It is the host layer's socket (host/Socket.h): a plain value whose
// copies share one connection; only the client that opened it closes it.

#include "host/Socket.h"

namespace Engine {

using cSocket = host::net::Socket;

} // namespace Engine
