// The effect-file format: every attribute read, defaults, bounds, and refusals
// that name what is wrong.
#include "host/FxEffectReader.h"

#include "host/FxException.h"

#include <gtest/gtest.h>

#include <string>

namespace fx = host::fx;

namespace {

// Passing the size along with the pointer means the reader never depends on a terminating NUL, and
// an empty string arrives as zero bytes. An fx::Exception passes straight through to the test that
// called.
std::vector<fx::EmitterParams> read(const std::string& xml) { return fx::readEffect(xml.data(), xml.size()); }

// Wraps raw emitter markup, unescaped, in a valid version 1 root, so that a refusal comes from the
// markup under test. Cases about the root or its version write out the whole document instead.
std::string effect(const std::string& emitters) { return "<effect version=\"1\">" + emitters + "</effect>"; }

TEST(FxEffectReader, ReadsEveryAttribute) {
  // The first emitter's values differ from the defaults checked on the second one, so an attribute
  // that was skipped would show up as its default.
  const auto emitters = read(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<effect version=\"1\">\n"
      "  <emitter name=\"sparks\" texture=\"fx:spark\" blend=\"add\" max=\"300\" rate=\"12.5\" burst=\"7\"\n"
      "           duration=\"2\" life=\"0.5 1.5\" speed=\"-10 40\" angle=\"-90\" spread=\"30\" gravity=\"1 98\"\n"
      "           size=\"8 2\" spin=\"-45 45\" color_start=\"0xFF102030\" color_end=\"0x00ffeedd\"\n"
      "           area=\"20 4\" seed=\"4294967295\"/>\n"
      "  <emitter name=\"smoke\"/>\n"
      "</effect>\n");
  // An ASSERT, since the indexing below would run past the end of a shorter vector.
  ASSERT_EQ(emitters.size(), 2u);
  const fx::EmitterParams& p = emitters[0];
  EXPECT_EQ(p.name, "sparks");
  EXPECT_EQ(p.texture, "fx:spark");
  EXPECT_EQ(p.blend, fx::Blend::Add);
  EXPECT_EQ(p.maxParticles, 300);
  EXPECT_FLOAT_EQ(p.rate, 12.5f);
  EXPECT_EQ(p.burst, 7);
  EXPECT_FLOAT_EQ(p.duration, 2.0f);
  // A two-number attribute is split at the space: "0.5 1.5" gives min 0.5 and max 1.5. The same
  // form fills x and y for gravity, start and end for size, and width and height for area.
  EXPECT_FLOAT_EQ(p.life.min, 0.5f);
  EXPECT_FLOAT_EQ(p.life.max, 1.5f);
  EXPECT_FLOAT_EQ(p.speed.min, -10.0f);
  EXPECT_FLOAT_EQ(p.speed.max, 40.0f);
  EXPECT_FLOAT_EQ(p.angle, -90.0f);
  EXPECT_FLOAT_EQ(p.spread, 30.0f);
  EXPECT_FLOAT_EQ(p.gravityX, 1.0f);
  EXPECT_FLOAT_EQ(p.gravityY, 98.0f);
  EXPECT_FLOAT_EQ(p.sizeStart, 8.0f);
  EXPECT_FLOAT_EQ(p.sizeEnd, 2.0f);
  EXPECT_FLOAT_EQ(p.spin.min, -45.0f);
  EXPECT_FLOAT_EQ(p.spin.max, 45.0f);
  EXPECT_EQ(p.colorStart, 0xFF102030u);
  // Written in lower case in the file: hex digits are taken in either case.
  EXPECT_EQ(p.colorEnd, 0x00FFEEDDu);
  EXPECT_FLOAT_EQ(p.areaW, 20.0f);
  EXPECT_FLOAT_EQ(p.areaH, 4.0f);
  // The seed has its own flag because its whole 32-bit range is valid, so no value is left to mean
  // "not given". 4294967295 is the largest one accepted; one more is refused below.
  EXPECT_TRUE(p.hasSeed);
  EXPECT_EQ(p.seed, 0xFFFFFFFFu);

  const fx::EmitterParams& d = emitters[1];  // every default
  EXPECT_EQ(d.name, "smoke");
  EXPECT_TRUE(d.texture.empty());
  EXPECT_EQ(d.blend, fx::Blend::Alpha);
  EXPECT_EQ(d.maxParticles, 100);
  EXPECT_FLOAT_EQ(d.rate, 0.0f);
  EXPECT_EQ(d.burst, 0);
  EXPECT_FLOAT_EQ(d.life.min, 1.0f);
  EXPECT_FLOAT_EQ(d.sizeStart, 16.0f);
  EXPECT_EQ(d.colorStart, 0xFFFFFFFFu);
  EXPECT_FALSE(d.hasSeed);
}

TEST(FxEffectReader, OneNumberStandsForBothEndsAndLargeMaxIsCapped) {
  // The spaces around the 2 are ignored. The max does not fit in 32 bits, yet it is lowered to
  // kMaxParticles, whereas a rate or burst above its range is refused.
  const auto emitters = read(effect("<emitter name=\"a\" life=\" 2 \" size=\"5\" max=\"99999999999\"/>"));
  ASSERT_EQ(emitters.size(), 1u);
  EXPECT_FLOAT_EQ(emitters[0].life.min, 2.0f);
  EXPECT_FLOAT_EQ(emitters[0].life.max, 2.0f);
  // The single 5 is copied to the end size too, which does not fall back to a default.
  EXPECT_FLOAT_EQ(emitters[0].sizeEnd, 5.0f);
  EXPECT_EQ(emitters[0].maxParticles, fx::kMaxParticles);
}

TEST(FxEffectReader, RefusesWithTheReason) {
  std::string manyEmitters;
  // The <= makes one emitter more than the limit, e0 to e64 for the 64 that the expected message
  // names. The names differ so that the duplicate-name refusal cannot come first.
  for (int i = 0; i <= fx::kMaxEmitters; ++i) manyEmitters += "<emitter name=\"e" + std::to_string(i) + "\"/>";
  const struct {
    const char* name;
    std::string xml;
    // A fragment looked for anywhere in the message. Where it is only a quoted attribute name, the
    // case checks which attribute is blamed and leaves the wording free.
    const char* says;
  } cases[] = {
      {"empty file", "", "malformed XML"},
      {"not XML", "particles please", "malformed XML"},
      {"unclosed", "<effect version=\"1\"><emitter name=\"a\">", "malformed XML"},
      {"wrong root", "<effects version=\"1\"/>", "root element must be <effect>"},
      {"no version", "<effect><emitter name=\"a\"/></effect>", "needs version"},
      {"other version", "<effect version=\"2\"><emitter name=\"a\"/></effect>", "unsupported effect version '2'"},
      {"no emitter", effect(""), "no <emitter>"},
      {"other element", effect("<sprite/>"), "unexpected element <sprite>"},
      {"nested element", effect("<emitter name=\"a\"><emitter name=\"b\"/></emitter>"), "inside <emitter>"},
      {"unknown attribute", effect("<emitter name=\"a\" colour=\"0xFFFFFFFF\"/>"), "'colour': unknown attribute"},
      {"no name", effect("<emitter rate=\"1\"/>"), "needs a name"},
      {"empty name", effect("<emitter name=\"\"/>"), "1 to 256 bytes"},
      {"long name", effect("<emitter name=\"" + std::string(300, 'n') + "\"/>"), "1 to 256 bytes"},
      {"same name twice", effect("<emitter name=\"a\"/><emitter name=\"a\"/>"), "'a' used twice"},
      {"bad blend", effect("<emitter name=\"a\" blend=\"multiply\"/>"), "expected alpha or add"},
      {"negative rate", effect("<emitter name=\"a\" rate=\"-1\"/>"), "'rate': expected a number from 0 to 10000"},
      {"huge rate", effect("<emitter name=\"a\" rate=\"1e9\"/>"), "'rate'"},
      {"rate not a number", effect("<emitter name=\"a\" rate=\"fast\"/>"), "'rate'"},
      {"rate with trailing text", effect("<emitter name=\"a\" rate=\"5/s\"/>"), "'rate'"},
      {"nan", effect("<emitter name=\"a\" angle=\"nan\"/>"), "'angle'"},
      {"infinity", effect("<emitter name=\"a\" speed=\"inf\"/>"), "'speed'"},
      {"zero life", effect("<emitter name=\"a\" life=\"0 1\"/>"), "'life'"},
      {"life upside down", effect("<emitter name=\"a\" life=\"2 1\"/>"), "first number is above the second"},
      {"three numbers", effect("<emitter name=\"a\" gravity=\"1 2 3\"/>"), "one or two numbers"},
      {"huge size", effect("<emitter name=\"a\" size=\"1 100000\"/>"), "'size'"},
      {"max zero", effect("<emitter name=\"a\" max=\"0\"/>"), "'max': expected a whole number of at least 1"},
      {"fractional burst", effect("<emitter name=\"a\" burst=\"2.5\"/>"), "'burst'"},
      {"huge burst", effect("<emitter name=\"a\" burst=\"20000\"/>"), "'burst'"},
      {"seed beyond 32 bits", effect("<emitter name=\"a\" seed=\"4294967296\"/>"), "'seed'"},
      {"negative seed", effect("<emitter name=\"a\" seed=\"-1\"/>"), "'seed'"},
      {"colour without 0x", effect("<emitter name=\"a\" color_start=\"FFFFFFFF\"/>"), "'color_start'"},
      {"colour too long", effect("<emitter name=\"a\" color_end=\"0x1FFFFFFFF\"/>"), "'color_end'"},
      {"colour not hex", effect("<emitter name=\"a\" color_end=\"0xFFZZ\"/>"), "'color_end'"},
      {"negative area", effect("<emitter name=\"a\" area=\"-1 1\"/>"), "'area'"},
      {"too many emitters", effect(manyEmitters), "more than 64 emitters"},
      {"document type", "<!DOCTYPE effect [<!ENTITY a \"aaaa\">]><effect version=\"1\"><emitter name=\"&a;\"/></effect>",
       "document type declaration"},
      {"too large", effect("<emitter name=\"a\"/>" + std::string(fx::kMaxEffectFileBytes, ' ')), "too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      read(c.xml);
      // ADD_FAILURE rather than FAIL, which would return from the test and leave the remaining
      // cases unchecked.
      ADD_FAILURE() << "accepted";
    } catch (const fx::Exception& e) {
      EXPECT_NE(e.message().find(c.says), std::string::npos) << e.message();
    }
  }
}

TEST(FxEffectReader, RefusalNamesLineAndEmitter) {
  try {
    read("<effect version=\"1\">\n<emitter name=\"a\"/>\n\n<emitter name=\"flame\" spread=\"400\"/>\n</effect>");
    FAIL() << "accepted";
  } catch (const fx::Exception& e) {
    // Compared whole, unlike the fragments above, so a change to the order or wording of the line,
    // emitter, attribute or range parts must be made here as well.
    EXPECT_EQ(e.message(), "effect file line 4: emitter 'flame': attribute 'spread': expected a number from 0 to 360");
  }
}

} // namespace
