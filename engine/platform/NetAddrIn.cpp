// The network client's server address: validation of the numeric host text.
#include "engine/platform/NetAddrIn.h"

#include <stdexcept>

#include "host/Socket.h"

namespace Engine {

bool cNetAddrIn::isNumericAddress(const std::string& host) {
  if (host.empty()) return false;
  // This also refuses an embedded NUL, at which the parser would stop early.
  if (host.find_first_not_of("0123456789.") != std::string::npos) return false;
  uint32_t parsed = 0;
  return host::net::parseNumericIPv4(host.c_str(), parsed);
}

cNetAddrIn::cNetAddrIn(const std::string& host, uint16_t port) : port_(port) {
  if (!isNumericAddress(host) || !host::net::parseNumericIPv4(host.c_str(), address_))
    throw std::invalid_argument("0 == EDefaultAddress for cNetAddrIn");
}

} // namespace Engine
