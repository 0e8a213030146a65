#pragma once
// Engine::cNetRequest: one request of the network client: the bytes to send, the
// handler that hears the outcome, and the client's progress with it. Copyable: the
// retry callback receives a copy.

#include <cstdint>
#include <string>

#include "engine/platform/NetPacketIn.h"
#include "engine/platform/NetPacketOut.h"

namespace Engine {

class cNetRequest {
public:
  // Hears the outcome: status 1 with the answer packet (read position just after
  // the kind byte), or -1 with no packet (time-out, closed connection, failure).
  // argument1 and argument2 are handed back unchanged.
  using Handler = void (*)(void* argument1, void* argument2, cNetPacketIn* packet, int status);

  // The bytes to send, exactly as written.
  cNetPacketOut packet;
  void* argument1 = nullptr;
  void* argument2 = nullptr;
  Handler handler = nullptr;
  // Seconds of the system clock when the sending phase began.
  int64_t sentTime = 0;
  // Holds the proxy tunnel request text when tunnel is set; never sent.
  cNetPacketOut tunnelPacket;
  cNetPacketIn answer;
  // Seconds of the system clock when the answer phase began.
  int64_t receiveStart = 0;
  // The packet has been sent completely on the current connection.
  bool sent = false;
  bool tunnel = false;
  // A request that ends without an answer goes to the client's retry callback.
  bool retry = false;
  // The connection was found writable for this request at least once.
  bool sendingStarted = false;
  // Carried and copied with the request; the client does not read it.
  std::string text;
};

} // namespace Engine
