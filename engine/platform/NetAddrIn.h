#pragma once
// Engine::cNetAddrIn: the IPv4 address and port the network client connects to.
// Only a numeric dotted address is accepted (no name look-up); anything else throws
// std::invalid_argument("0 == EDefaultAddress for cNetAddrIn").

#include <cstdint>
#include <string>

namespace Engine {

class cNetAddrIn {
public:
  // Family of every address of this kind (IPv4) and the length of its system form.
  static constexpr int family = 2;
  static constexpr int length = 16;

  // host must pass isNumericAddress; port is in host byte order.
  cNetAddrIn(const std::string& host, uint16_t port);

  // Not empty, made only of "0123456789.", and read by the system's dotted-address
  // parser as something other than 255.255.255.255.
  static bool isNumericAddress(const std::string& host);

  // The address in network byte order.
  uint32_t address() const { return address_; }
  // The port in host byte order.
  uint16_t port() const { return port_; }

private:
  uint32_t address_ = 0;
  uint16_t port_ = 0;
};

} // namespace Engine
