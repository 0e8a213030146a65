// The failed-call report: the text's three lines, the last-error text, and the
// exception's type, which the fatal-error report catches.
#include "engine/platform/Direct3DError.h"

#include "engine/core/String.h"
#include "engine/platform/LastError.h"

#include <gtest/gtest.h>

namespace {

using host::gfx::Result;

// Both outputs of a failed call are checked against one expected text: the thrown string object
// and the shared last-error string. An empty call still keeps its line, so that text has two
// newlines in a row.
TEST(Direct3DError, NamesTheCallAndTheResultOnTheirOwnLines) {
  struct Case {
    Result result;
    const char* call;
    const char* text;
  };
  const Case cases[] = {
      {Result::OutOfVideoMemory, "CreateTexture(...)", "Direct3D function call failed\nCreateTexture(...)\nD3DERR_OUTOFVIDEOMEMORY"},
      {Result::NotAvailable, "CreateDevice(...)", "Direct3D function call failed\nCreateDevice(...)\nD3DERR_NOTAVAILABLE"},
      {Result::InvalidCall, "", "Direct3D function call failed\n\nD3DERR_INVALIDCALL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Seeded with other text so that a report which appends to the shared string, or leaves it
    // alone, fails the row.
    Engine::lastErrorMessage() = "earlier failure";
    try {
      Engine::reportDirect3DError(c.result, c.call);
      // FAIL returns from the test body, so the remaining rows are skipped too.
      FAIL() << "returned";
    } catch (const Engine::cString<std::string>& e) {
      EXPECT_EQ(e, c.text);
    }
    EXPECT_EQ(Engine::lastErrorMessage(), c.text);
  }
  EXPECT_EQ(Engine::directXErrorName(Result::DeviceLost), "D3DERR_DEVICELOST");
}

} // namespace
