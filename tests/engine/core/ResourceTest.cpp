// Resource base: the extension table and the name lookup's failures.
#include "engine/core/Resource.h"

#include <cstring>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

namespace {

// Matching is exact and case-sensitive: "png" gives 0, while "PNG", "pngx", "pn" and the empty
// string all fall through to 9.
TEST(Resource, KindByExtensionComparesWholeLowerCaseExtensions) {
  const struct {
    const char* extension;
    int kind;
  } cases[] = {
      {"dds", 0}, {"jng", 0}, {"png", 0}, {"jpg", 0}, {"tga", 0},  {"bmp", 0},  {"xml", 1},  {"fnt", 3},
      {"vsh", 4}, {"ogg", 5}, {"wav", 5}, {"mesh", 6}, {"anim", 7}, {"PNG", 9}, {"pngx", 9}, {"pn", 9},
      {"", 9},    {"atlas", 9}, {"pack", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    EXPECT_EQ(Engine::kindByExtension(c.extension), c.kind);
  }
}

// Overrides getType() alone, so the other calls below run the base class's own versions.
class Plain : public Engine::cResource {
public:
  int getType() const override { return Engine::eResourceFont; }
};

TEST(Resource, DefaultsAndNameLookupFailures) {
  Plain unowned;
  EXPECT_FALSE(unowned.isXml());
  EXPECT_NO_THROW(unowned.releaseDeviceData());
  // No shared_ptr owns this stack object, so the lookup cannot obtain one to itself.
  EXPECT_THROW(unowned.getName(), boost::bad_weak_ptr);

  // With an owner the lookup gets further and fails on the unregistered resource instead, throwing
  // a plain C string, hence the catch by pointer.
  auto owned = boost::make_shared<Plain>();
  try {
    owned->getName();
    FAIL() << "no exception";
  } catch (const char* text) {
    EXPECT_STREQ(text, "Unknown resource.");
  }
}

} // namespace
