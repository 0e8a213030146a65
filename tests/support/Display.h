#pragma once
// Tests that need a real window (SDL video, OpenGL) call QM_REQUIRE_DISPLAY()
// first: without a usable display they are skipped, unless the environment
// variable QUILLMOOR_REQUIRE_DISPLAY is set (tools/test.sh sets it after
// starting Xvfb), in which case a missing display fails the test.

#include <gtest/gtest.h>

#include <string>

namespace test {

// True when SDL's video subsystem starts; why holds SDL's text otherwise.
bool displayAvailable(std::string* why);
bool displayRequired();

} // namespace test

#define QM_REQUIRE_DISPLAY()                                                   \
  do {                                                                         \
    std::string qmWhy;                                                         \
    if (!::test::displayAvailable(&qmWhy)) {                                   \
      if (::test::displayRequired()) FAIL() << "no display: " << qmWhy;        \
      GTEST_SKIP() << "no display: " << qmWhy;                                 \
    }                                                                          \
  } while (0)
