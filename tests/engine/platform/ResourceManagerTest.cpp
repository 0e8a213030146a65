// The resource cache: one object per path in any letter case, kinds of document,
// release by name and by object, the purge, device data and the resource log.
#include "engine/platform/ResourceManager.h"

#include <functional>
#include <memory>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/core/FileSystem.h"
#include "engine/core/XmlElement.h"
#include "engine/core/XmlHashedElement.h"
#include "host/Utf.h"
#include "support/TempDir.h"

namespace {

using Engine::cResource;
using Engine::XmlNodePtr;

// A resource kind that counts its device-data releases and its destruction.
class Probe : public cResource {
public:
  explicit Probe(int type, int* destroyed = nullptr) : type_(type), destroyed_(destroyed) {}
  ~Probe() override {
    if (destroyed_) ++*destroyed_;
  }
  int getType() const override { return type_; }
  void releaseDeviceData() override { ++deviceReleases; }
  int deviceReleases = 0;

private:
  int type_;
  int* destroyed_;
};

// Reaches the generic keep-or-build step the typed getters use, with probe resources.
class Manager : public Engine::cResourceManager {
public:
  boost::shared_ptr<Probe> probe(const std::string& path, int type, bool device, int* destroyed = nullptr) {
    std::string key = path;
    Engine::toLowerCase(key);
    return getKept<Probe>(key, type, [&] { return boost::make_shared<Probe>(type, destroyed); }, device);
  }
};

std::string thrownText(const std::function<void()>& call) {
  try {
    call();
  } catch (const char* text) {
    return text;
  }
  return "(no exception)";
}

class ResourceManagerFiles : public ::testing::Test {
protected:
  void SetUp() override {
    dir_.write("Data/ui/panel.xml", "<Panel width='400'><Button text='OK'/></Panel>");
    files_.reset(new Engine::cFileSystem(host::utf8ToWide(dir_.file("Data")), "pack"));
    manager_.reset(new Manager);
  }
  void TearDown() override {
    manager_.reset();
    files_.reset();
  }

  void rewrite(const std::string& relative, const std::string& bytes) { dir_.write("Data/" + relative, bytes); }

  test::TempDir dir_;
  std::unique_ptr<Engine::cFileSystem> files_;
  std::unique_ptr<Manager> manager_;
};

TEST_F(ResourceManagerFiles, KeepsOneHashKeyedDocumentPerPathInAnyCase) {
  EXPECT_EQ(Engine::getResourceManager(), manager_.get());
  XmlNodePtr a = manager_->getDocument("ui/panel.xml", true);
  XmlNodePtr b = manager_->getDocument(std::string("UI/Panel.XML"), true);
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->getAttribute(L"width"), L"400");
  auto resource = boost::dynamic_pointer_cast<cResource>(a);
  EXPECT_EQ(resource->getType(), Engine::eResourceHashedXml);
  EXPECT_EQ(resource->getName(), "ui/panel.xml");
  EXPECT_EQ(manager_->getName(resource), "ui/panel.xml");
}

TEST_F(ResourceManagerFiles, NameKeyedDocumentsAreBuiltAfreshAndNeverKept) {
  XmlNodePtr a = manager_->getDocument("ui/panel.xml", false);
  XmlNodePtr b = manager_->getDocument("ui/panel.xml", false);
  EXPECT_NE(a, b);
  auto resource = boost::dynamic_pointer_cast<cResource>(a);
  EXPECT_EQ(resource->getType(), Engine::eResourceXml);
  EXPECT_EQ(thrownText([&] { resource->getName(); }), "Unknown resource.");
  EXPECT_FALSE(manager_->isKept("ui/panel.xml"));
}

// A hash-keyed document keeps no names; a name-keyed reader must never get it.
TEST_F(ResourceManagerFiles, KeptDocumentOfTheOtherKindIsNotAnswered) {
  XmlNodePtr hashed = manager_->getDocument("ui/panel.xml", true);
  XmlNodePtr named = manager_->getDocument("ui/panel.xml", false);
  ASSERT_NE(hashed, named);
  EXPECT_EQ(boost::dynamic_pointer_cast<cResource>(named)->getType(), Engine::eResourceXml);
  std::wstring name;
  XmlNodePtr child;
  ASSERT_TRUE(named->getChildAt(0, child, &name));
  EXPECT_EQ(name, L"Button");
  // The kept one stays kept and is still answered to hash-keyed requests.
  EXPECT_EQ(manager_->getDocument("ui/panel.xml", true), hashed);
}

TEST_F(ResourceManagerFiles, WrongKindUnderAPathThrowsAndKeepsTheEntry) {
  auto texture = manager_->probe("logo/logo.jpg", Engine::eResourceTexture, true);
  EXPECT_EQ(thrownText([&] { manager_->probe("LOGO/logo.jpg", Engine::eResourceFont, false); }),
            "Wrong resource type.");
  EXPECT_EQ(thrownText([&] { manager_->getDocument("logo/logo.jpg", true); }), "Wrong resource type.");
  EXPECT_EQ(thrownText([&] { manager_->getDocument("logo/logo.jpg", false); }), "Wrong resource type.");
  EXPECT_EQ(manager_->probe("Logo/Logo.jpg", Engine::eResourceTexture, true), texture);
}

TEST_F(ResourceManagerFiles, ReleaseByNameLooksThePathUpAsPassed) {
  XmlNodePtr first = manager_->getDocument("UI/Panel.xml", true);
  manager_->releaseByName("UI/Panel.xml");  // kept under its lower-case form
  EXPECT_TRUE(manager_->isKept("ui/panel.xml"));
  EXPECT_EQ(manager_->getDocument("ui/panel.xml", true), first);

  rewrite("ui/panel.xml", "<Panel width='500'/>");
  manager_->releaseByName(std::string("ui/panel.xml"));
  EXPECT_FALSE(manager_->isKept("ui/panel.xml"));
  // The next request reads the file again; the old holder keeps the old tree.
  XmlNodePtr second = manager_->getDocument("ui/panel.xml", true);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->getAttribute(L"width"), L"500");
  EXPECT_EQ(first->getAttribute(L"width"), L"400");
  EXPECT_EQ(thrownText([&] { boost::dynamic_pointer_cast<cResource>(first)->getName(); }), "Unknown resource.");
  EXPECT_NO_THROW(manager_->releaseByName("never/kept.xml"));
}

TEST_F(ResourceManagerFiles, SecondManagerIsRefused) {
  EXPECT_THROW(Engine::cResourceManager second, std::string);
  EXPECT_EQ(Engine::getResourceManager(), manager_.get());
}

} // namespace
