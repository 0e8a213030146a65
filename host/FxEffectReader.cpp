// Effect-file reader over expat. Errors found inside expat's callbacks are kept
// and the parser is stopped; the Exception is thrown only after expat returns,
// so nothing is thrown through its C code.
#include "host/FxEffectReader.h"

#include "host/FxException.h"

#include <expat.h>  // Required for: XML_Parser and its handlers

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace host::fx {
namespace {

// Parses a whole effect file in one expat call and collects one EmitterParams per emitter element.
// The start callback checks the nesting depth, then hands the attributes to a parser for the root
// or for an emitter, which converts each value through bounded helpers. A value that fails throws
// a Refusal, which the callback catches and stores as the error text while stopping the parser.
// Once expat has returned, the stored text is thrown as an Exception, ahead of expat's own error.
constexpr size_t kMaxNameBytes = 256;
constexpr size_t kMaxTextureBytes = 1024;

// Bounds of the numeric attributes.
constexpr float kMaxRate = 10000.0f;
constexpr float kMaxDuration = 3600.0f;
// Above zero, so a life of 0 is refused.
constexpr float kMinLife = 0.001f;
constexpr float kMaxLife = 600.0f;
constexpr float kMaxSpeed = 10000.0f;
constexpr float kMaxAngle = 3600.0f;
constexpr float kMaxSpread = 360.0f;
constexpr float kMaxGravity = 100000.0f;
constexpr float kMaxSize = 4096.0f;
constexpr float kMaxSpin = 36000.0f;
constexpr float kMaxArea = 8192.0f;

// Carries a finished message, line number included, from refuse() to the catch in onStart; it must
// not travel further, as expat's C frames lie above.
struct Refusal {
  std::string text;
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Splits on XML white space.
std::vector<std::string_view> words(std::string_view text) {
  // The views point into the caller's text and are valid only as long as it is. " 1  2 " gives "1"
  // and "2"; blank text gives an empty list.
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSpace(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !isSpace(text[i])) ++i;
    // With trailing white space the last pass finds no word, and this test keeps an empty one out.
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

bool parseFloat(std::string_view word, float& out) {
  float value = 0.0f;
  // from_chars ignores the locale, so the decimal separator is a point everywhere. It stops at the
  // first character that does not fit, hence the test that the whole word was used: "1.5x" fails.
  // It also accepts "inf" and "nan", which isfinite turns away.
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

bool parseInteger(std::string_view word, long long& out) {
  long long value = 0;
  // A value too large for long long comes back as an error instead of wrapping, and "1.5" fails
  // because ".5" is left over.
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (ec != std::errc() || end != word.data() + word.size()) return false;
  out = value;
  return true;
}

// Serves a single read: the parser is finished after one document and the results are moved out.
class Reader {
public:
  Reader() : parser_(XML_ParserCreate("UTF-8")) {
    if (!parser_) throw Exception("effect file: out of memory for the XML parser");
    // The callbacks are static functions, so they get back to this object through the user data
    // pointer.
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &Reader::onStart, &Reader::onEnd);
    XML_SetStartDoctypeDeclHandler(parser_, &Reader::onDoctype);
  }
  ~Reader() { XML_ParserFree(parser_); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  std::vector<EmitterParams> read(const char* bytes, size_t size) {
    // Checked before parsing, which also makes the cast of size to int below lossless.
    if (size > kMaxEffectFileBytes) {
      throw Exception("effect file too large: " + std::to_string(size) + " bytes (at most " +
                      std::to_string(kMaxEffectFileBytes) + ")");
    }
    const XML_Status status = XML_Parse(parser_, bytes, static_cast<int>(size), XML_TRUE);
    // Must come before the status test: a stopped parser reports an error status too, and expat's
    // text would hide the more precise message.
    if (!error_.empty()) throw Exception(error_);
    if (status != XML_STATUS_OK) {
      throw Exception("effect file line " + std::to_string(XML_GetCurrentLineNumber(parser_)) +
                      ": malformed XML: " + XML_ErrorString(XML_GetErrorCode(parser_)));
    }
    if (!sawEffect_) throw Exception("effect file: no <effect> element");
    if (emitters_.empty()) throw Exception("effect file: no <emitter> in <effect>");
    return std::move(emitters_);
  }

private:
  static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
    auto* reader = static_cast<Reader*>(self);
    try {
      reader->start(name, attributes);
    } catch (const Refusal& refusal) {
      reader->stop(refusal.text);
    } catch (const std::exception& e) {
      reader->stop(reader->where() + e.what());
    } catch (...) {
      reader->stop(reader->where() + "unexpected failure");
    }
  }

  // Balances the increment in start(), so the next emitter after a closed one is seen at depth 1
  // again.
  static void XMLCALL onEnd(void* self, const XML_Char*) { --static_cast<Reader*>(self)->depth_; }

  // Stops at the start of the declaration, so a file cannot define entities of its own. It calls
  // stop() directly because there is no catch here for a Refusal.
  static void XMLCALL onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<Reader*>(self)->stop(static_cast<Reader*>(self)->where() + "a document type declaration is not allowed");
  }

  void stop(const std::string& text) {
    // The first error wins, since expat may still deliver some callbacks after being stopped.
    if (error_.empty()) error_ = text;
    XML_StopParser(parser_, XML_FALSE);
  }

  std::string where() const {
    return "effect file line " + std::to_string(XML_GetCurrentLineNumber(parser_)) + ": ";
  }

  [[noreturn]] void refuse(const std::string& text) const { throw Refusal{where() + text}; }

  void start(const char* name, const char** attributes) {
    // Uses the depth before this element: 0 for the root, 1 for an emitter, 2 or more for anything
    // nested inside one.
    const int depth = depth_++;
    if (depth == 0) {
      if (std::strcmp(name, "effect") != 0) refuse(std::string("root element must be <effect>, not <") + name + ">");
      startEffect(attributes);
    } else if (depth == 1) {
      if (std::strcmp(name, "emitter") != 0) refuse(std::string("unexpected element <") + name + "> in <effect>");
      startEmitter(attributes);
    } else {
      refuse(std::string("unexpected element <") + name + "> inside <emitter>");
    }
  }

  void startEffect(const char** attributes) {
    sawEffect_ = true;
    bool versioned = false;
    // expat passes names and values alternately, ended by a null pointer, so each step takes two
    // entries.
    for (const char** a = attributes; *a; a += 2) {
      if (std::strcmp(a[0], "version") != 0) refuse(std::string("unknown attribute '") + a[0] + "' of <effect>");
      // Compared as text, so "1.0" is refused as well.
      if (std::strcmp(a[1], "1") != 0) refuse(std::string("unsupported effect version '") + a[1] + "'");
      versioned = true;
    }
    if (!versioned) refuse("<effect> needs version=\"1\"");
  }

  void startEmitter(const char** attributes) {
    // Tested before adding, so 64 emitters pass and the 65th is refused.
    if (static_cast<int>(emitters_.size()) >= kMaxEmitters) {
      refuse("more than " + std::to_string(kMaxEmitters) + " emitters");
    }
    EmitterParams p;
    bool named = false;
    for (const char** a = attributes; *a; a += 2) {
      const std::string key = a[0];
      const std::string_view value = a[1];
      if (key == "name") {
        if (value.empty() || value.size() > kMaxNameBytes) refuse("emitter name must have 1 to 256 bytes");
        p.name = std::string(value);
        named = true;
      } else if (key == "texture") {
        if (value.size() > kMaxTextureBytes) refuse("texture path longer than 1024 bytes");
        p.texture = std::string(value);
      } else if (key == "blend") {
        if (value == "alpha") {
          p.blend = Blend::Alpha;
        } else if (value == "add") {
          p.blend = Blend::Add;
        } else {
          refuse(context(p, key) + "expected alpha or add");
        }
      } else if (key == "max") {
        // Large counts are capped rather than refused: they only ask for "many".
        const long long n = integer(p, key, value, 1, std::numeric_limits<long long>::max());
        // The minimum is taken in long long before narrowing: 5000000000 becomes 10000 instead of
        // overflowing int.
        p.maxParticles = static_cast<int>(std::min<long long>(n, kMaxParticles));
      } else if (key == "rate") {
        p.rate = number(p, key, value, 0.0f, kMaxRate);
      } else if (key == "burst") {
        p.burst = static_cast<int>(integer(p, key, value, 0, kMaxParticles));
      } else if (key == "duration") {
        p.duration = number(p, key, value, 0.0f, kMaxDuration);
      } else if (key == "life") {
        p.life = range(p, key, value, kMinLife, kMaxLife);
      } else if (key == "speed") {
        p.speed = range(p, key, value, -kMaxSpeed, kMaxSpeed);
      } else if (key == "angle") {
        p.angle = number(p, key, value, -kMaxAngle, kMaxAngle);
      } else if (key == "spread") {
        p.spread = number(p, key, value, 0.0f, kMaxSpread);
      } else if (key == "gravity") {
        // The Range only carries two values here, x in min and y in max. No order is required
        // between them, and a single number sets both.
        const Range g = pair(p, key, value, -kMaxGravity, kMaxGravity);
        p.gravityX = g.min;
        p.gravityY = g.max;
      } else if (key == "size") {
        // Uses pair() and not range(), so that a particle may shrink: "16 4" is valid.
        const Range s = pair(p, key, value, 0.0f, kMaxSize);
        p.sizeStart = s.min;
        p.sizeEnd = s.max;
      } else if (key == "spin") {
        p.spin = range(p, key, value, -kMaxSpin, kMaxSpin);
      } else if (key == "color_start") {
        p.colorStart = color(p, key, value);
      } else if (key == "color_end") {
        p.colorEnd = color(p, key, value);
      } else if (key == "area") {
        const Range s = pair(p, key, value, 0.0f, kMaxArea);
        p.areaW = s.min;
        p.areaH = s.max;
      } else if (key == "seed") {
        // The bounds match uint32_t exactly, so the cast loses nothing. hasSeed tells an explicit
        // seed of 0 from a missing one.
        p.seed = static_cast<uint32_t>(integer(p, key, value, 0, 0xFFFFFFFFLL));
        p.hasSeed = true;
      } else {
        refuse(context(p, key) + "unknown attribute");
      }
    }
    if (!named) refuse("<emitter> needs a name");
    for (const EmitterParams& other : emitters_) {
      if (other.name == p.name) refuse("emitter name '" + p.name + "' used twice");
    }
    emitters_.push_back(std::move(p));
  }

  // Attributes are handled in the order expat gives them, so the emitter's name appears only if
  // its name attribute came before the failing one.
  std::string context(const EmitterParams& p, const std::string& key) const {
    return (p.name.empty() ? std::string("emitter") : "emitter '" + p.name + "'") + ": attribute '" + key + "': ";
  }

  static std::string bounds(double lo, double hi) {
    // to_string gives "0.001000" and "10000.000000", which the trimming turns into "0.001" and
    // "10000". The point stops the removal of zeros, so those of the whole part stay.
    std::string a = std::to_string(lo);
    std::string b = std::to_string(hi);
    // Trim the fixed six decimals of to_string for readable messages.
    for (std::string* s : {&a, &b}) {
      while (!s->empty() && s->back() == '0') s->pop_back();
      if (!s->empty() && s->back() == '.') s->pop_back();
    }
    return a + " to " + b;
  }

  float number(const EmitterParams& p, const std::string& key, std::string_view value, float lo, float hi) const {
    const auto w = words(value);
    float v = 0.0f;
    // The word count is tested first, as w[0] does not exist for an empty value.
    if (w.size() != 1 || !parseFloat(w[0], v) || v < lo || v > hi) {
      refuse(context(p, key) + "expected a number from " + bounds(lo, hi));
    }
    return v;
  }

  long long integer(const EmitterParams& p, const std::string& key, std::string_view value, long long lo,
                    long long hi) const {
    const auto w = words(value);
    long long v = 0;
    if (w.size() != 1 || !parseInteger(w[0], v) || v < lo || v > hi) {
      // An upper bound equal to the largest long long means "no limit" and only changes the
      // wording of the message.
      refuse(context(p, key) + "expected a whole number" +
             (hi == std::numeric_limits<long long>::max() ? " of at least " + std::to_string(lo)
                                                          : " from " + std::to_string(lo) + " to " + std::to_string(hi)));
    }
    return v;
  }

  // Two numbers "a b", each within [lo, hi]; one number stands for both.
  Range pair(const EmitterParams& p, const std::string& key, std::string_view value, float lo, float hi) const {
    const auto w = words(value);
    Range r;
    // "5" gives 5 and 5, "5 9" gives 5 and 9; no word or three words fail before any is read.
    const bool ok = (w.size() == 1 || w.size() == 2) && parseFloat(w[0], r.min) &&
                    parseFloat(w.size() == 2 ? w[1] : w[0], r.max);
    if (!ok || r.min < lo || r.min > hi || r.max < lo || r.max > hi) {
      refuse(context(p, key) + "expected one or two numbers from " + bounds(lo, hi));
    }
    return r;
  }

  // A pair whose first number is not above the second.
  Range range(const EmitterParams& p, const std::string& key, std::string_view value, float lo, float hi) const {
    const Range r = pair(p, key, value, lo, hi);
    if (r.min > r.max) refuse(context(p, key) + "the first number is above the second");
    return r;
  }

  uint32_t color(const EmitterParams& p, const std::string& key, std::string_view value) const {
    const auto w = words(value);
    uint32_t v = 0;
    // Three to ten characters means the prefix and one to eight hex digits, so the value fits 32
    // bits. Short forms fill from the right: "0xFF" is 0x000000FF, blue with alpha 0.
    bool ok = w.size() == 1 && w[0].size() > 2 && w[0].size() <= 10 && w[0][0] == '0' &&
              (w[0][1] == 'x' || w[0][1] == 'X');
    if (ok) {
      // from_chars does not accept a 0x prefix in base 16, so it starts behind it.
      const char* first = w[0].data() + 2;
      const char* last = w[0].data() + w[0].size();
      const auto [end, ec] = std::from_chars(first, last, v, 16);
      ok = ec == std::errc() && end == last;
    }
    if (!ok) refuse(context(p, key) + "expected a colour 0xAARRGGBB");
    return v;
  }

  XML_Parser parser_;
  // Number of elements currently open.
  int depth_ = 0;
  bool sawEffect_ = false;
  // Empty as long as nothing was refused; read() relies on this.
  std::string error_;
  std::vector<EmitterParams> emitters_;
};

} // namespace

// The local Reader frees the parser on return and also when read() throws.
std::vector<EmitterParams> readEffect(const char* bytes, size_t size) {
  Reader reader;
  return reader.read(bytes, size);
}

} // namespace host::fx
