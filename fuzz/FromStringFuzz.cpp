// Feeds arbitrary UTF-8 (decoded by the engine's codec) to every Engine::fromString form.
#include "engine/core/FromString.h"
#include "engine/core/String.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

// Decodes the input once and parses that same text into each target type in turn. Only the long,
// unsigned long and narrow string results are checked against a rule; for the other types the
// parse just has to finish without a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::wstring text = Engine::toWide(std::string(reinterpret_cast<const char*>(data), size));

  float f = 0; Engine::fromString(f, text);
  double d = 0; Engine::fromString(d, text);
  bool b = false; Engine::fromString(b, text);
  int i = 0; Engine::fromString(i, text);
  unsigned int u = 0; Engine::fromString(u, text);
  unsigned short us = 0; Engine::fromString(us, text);
  long l = 0; Engine::fromString(l, text);
  long long ll = 0; Engine::fromString(ll, text);
  unsigned long ul = 0; Engine::fromString(ul, text);
  Engine::cColor colour; Engine::fromString(colour, text);
  float three[3] = {}; Engine::fromString(three, text);
  std::pair<int, int> pair; Engine::fromString(pair, text);
  Engine::cVector2 vector; Engine::fromString(vector, text);
  float four[4] = {}; Engine::fromString(four, text);
  std::string word; Engine::fromString(word, text);
  std::wstring whole; Engine::fromString(whole, text);

  // Results that must hold for any input.
  if (l < INT32_MIN || l > INT32_MAX) __builtin_trap();
  // Matters where unsigned long has 64 bits: a result of 4294967296 would fit the type but trap
  // here.
  if (ul > UINT32_MAX) __builtin_trap();
  // A narrow string result may be empty, but must hold no ASCII whitespace.
  if (word.find_first_of(" \t\n\v\f\r") != std::string::npos) __builtin_trap();
  return 0;
}
