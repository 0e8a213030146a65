// The server address: only numeric dotted IPv4 texts are accepted.
#include "engine/platform/NetAddrIn.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <stdexcept>
#include <string>

namespace {

using Engine::cNetAddrIn;

TEST(NetAddrIn, OnlyNumericAddressesAreAccepted) {
  const struct {
    const char* name;
    std::string host;
    bool accepted;
  } cases[] = {
      {"loopback", "127.0.0.1", true},
      {"short form", "127.1", true},
      {"any", "0.0.0.0", true},
      {"all ones", "255.255.255.255", false},
      {"empty", "", false},
      {"name", "localhost", false},
      {"hexadecimal part", "0x7f.0.0.1", false},
      {"space", "127.0.0.1 ", false},
      {"sign", "-1.0.0.1", false},
      {"embedded NUL", std::string("127.0.0.1\0.5", 12), false},
      {"part too large", "300.1.1.1", false},
      {"dots only", "...", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(cNetAddrIn::isNumericAddress(c.host), c.accepted);
    if (c.accepted) {
      EXPECT_NO_THROW(cNetAddrIn(c.host, 80));
    } else {
      try {
        cNetAddrIn refused(c.host, 80);
        // Reached only when the constructor returns. An exception of another type is not caught
        // here and fails the test.
        ADD_FAILURE() << "accepted";
      } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "0 == EDefaultAddress for cNetAddrIn");
      }
    }
  }
}

TEST(NetAddrIn, KeepsAddressInNetworkOrderAndPortAsGiven) {
  const cNetAddrIn address("10.20.30.40", 4321);
  // The parts 10, 20, 30 and 40 are 0A, 14, 1E and 28 in hexadecimal. Unlike the address, the port
  // is not swapped.
  EXPECT_EQ(address.address(), htonl(0x0A141E28u));
  EXPECT_EQ(address.port(), 4321);
  // The values of AF_INET and of sizeof(sockaddr_in).
  EXPECT_EQ(cNetAddrIn::family, 2);
  EXPECT_EQ(cNetAddrIn::length, 16);
}

} // namespace
