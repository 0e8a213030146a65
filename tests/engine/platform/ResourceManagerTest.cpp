// The resource cache: one object per path in any letter case, kinds of document,
// release by name and by object, the purge, device data and the resource log.
#include "engine/platform/ResourceManager.h"

#include <functional>
#include <memory>
#include <set>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/core/FileSystem.h"
#include "engine/core/XmlElement.h"
#include "engine/core/XmlHashedElement.h"
#include "engine/core/String.h"
#include "engine/core/TextUtils.h"
#include "engine/platform/BufferFactory.h"
#include "engine/platform/LastError.h"
#include "host/Utf.h"
#include "support/AssetWriter.h"
#include "support/ScopedDataHome.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"
#include "support/ThrownText.h"
#include "support/ZipWriter.h"

namespace {

using Engine::cResource;
using Engine::XmlNodePtr;

// A resource kind that counts its device-data releases and its destruction.
class Probe : public cResource {
public:
  // The counter is optional. Where given, it must outlive the probe, including any reference the
  // manager still keeps.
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
  // Lower-cases a copy of the path first, as getKept() takes its key as given. The lambda runs
  // when the key is not kept yet, so a repeated call answers the first probe and ignores the new
  // counter. The device flag decides whether releaseDeviceData() will reach the probe.
  boost::shared_ptr<Probe> probe(const std::string& path, int type, bool device, int* destroyed = nullptr) {
    std::string key = path;
    Engine::toLowerCase(key);
    return getKept<Probe>(key, type, [&] { return boost::make_shared<Probe>(type, destroyed); }, device);
  }
};

// Catches messages thrown as string literals, such as "Wrong resource type.". Failures to open or
// write a file come as std::string and are checked separately.
const auto thrownText = test::thrownAs<const char*>;

class ResourceManagerFiles : public ::testing::Test {
protected:
  // The files go to disk first, then the file system opens the folder, and the manager that reads
  // through it comes last.
  void SetUp() override {
    test::writeConstants(dir_.file("Data"));
    dir_.write("Data/ui/panel.xml", "<Panel width='400'><Button text='OK'/></Panel>");
    dir_.write("Data/a.xml", "<A/>");
    dir_.write("Data/b.xml", "<B/>");
    files_.reset(new Engine::cFileSystem(host::utf8ToWide(dir_.file("Data")), "pack"));
    manager_.reset(new Manager);
  }
  // Takes things down in the opposite order, so the manager is gone before the file system it
  // reads from.
  void TearDown() override {
    manager_.reset();
    files_.reset();
  }

  void rewrite(const std::string& relative, const std::string& bytes) { dir_.write("Data/" + relative, bytes); }

  test::ScopedDataHome home_;
  test::TempDir dir_;
  std::unique_ptr<Engine::cFileSystem> files_;
  std::unique_ptr<Manager> manager_;
};

TEST_F(ResourceManagerFiles, KeepsOneHashKeyedDocumentPerPathInAnyCase) {
  // Constructing the manager also registers it as the one the engine hands out globally.
  EXPECT_EQ(Engine::getResourceManager(), manager_.get());
  XmlNodePtr a = manager_->getDocument("ui/panel.xml", true);
  XmlNodePtr b = manager_->getDocument(std::string("UI/Panel.XML"), true);
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->getAttribute(L"width"), L"400");
  // The node type is not a resource type, so the resource side of the same object is reached by a
  // dynamic cast.
  auto resource = boost::dynamic_pointer_cast<cResource>(a);
  EXPECT_EQ(resource->getType(), Engine::eResourceHashedXml);
  // The name comes back in lower case, the form used as the cache key, whatever case was
  // requested.
  EXPECT_EQ(resource->getName(), "ui/panel.xml");
  EXPECT_EQ(manager_->getName(resource), "ui/panel.xml");
}

TEST_F(ResourceManagerFiles, NameKeyedDocumentsAreBuiltAfreshAndNeverKept) {
  XmlNodePtr a = manager_->getDocument("ui/panel.xml", false);
  XmlNodePtr b = manager_->getDocument("ui/panel.xml", false);
  // Two requests give two trees, so a change to one does not show in the other.
  EXPECT_NE(a, b);
  auto resource = boost::dynamic_pointer_cast<cResource>(a);
  EXPECT_EQ(resource->getType(), Engine::eResourceXml);
  // A resource learns its name from the manager, which does not know this one.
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
  // Asking for the child's name is what tells the two kinds apart: the name-keyed tree can give
  // "Button" back.
  ASSERT_TRUE(named->getChildAt(0, child, &name));
  EXPECT_EQ(name, L"Button");
  // The kept one stays kept and is still answered to hash-keyed requests.
  EXPECT_EQ(manager_->getDocument("ui/panel.xml", true), hashed);
}

TEST_F(ResourceManagerFiles, WrongKindUnderAPathThrowsAndKeepsTheEntry) {
  auto texture = manager_->probe("logo/logo.jpg", Engine::eResourceTexture, true);
  // The path differs in case but leads to the same key, so the kept texture is found and its type
  // is compared before anything new is built.
  EXPECT_EQ(thrownText([&] { manager_->probe("LOGO/logo.jpg", Engine::eResourceFont, false); }),
            "Wrong resource type.");
  EXPECT_EQ(thrownText([&] { manager_->getDocument("logo/logo.jpg", true); }), "Wrong resource type.");
  // A name-keyed request is not kept itself, yet it still checks what is kept under the path. A
  // kept hash-keyed document is passed over there, while a kept texture is an error.
  EXPECT_EQ(thrownText([&] { manager_->getDocument("logo/logo.jpg", false); }), "Wrong resource type.");
  EXPECT_EQ(manager_->probe("Logo/Logo.jpg", Engine::eResourceTexture, true), texture);
}

TEST_F(ResourceManagerFiles, ReleaseByNameLooksThePathUpAsPassed) {
  XmlNodePtr first = manager_->getDocument("UI/Panel.xml", true);
  manager_->releaseByName("UI/Panel.xml");  // kept under its lower-case form
  EXPECT_TRUE(manager_->isKept("ui/panel.xml"));
  // The mixed-case release missed, so this is still the first document.
  EXPECT_EQ(manager_->getDocument("ui/panel.xml", true), first);

  // Changing the file does not touch the cached tree; the new width shows once the entry has been
  // released.
  rewrite("ui/panel.xml", "<Panel width='500'/>");
  manager_->releaseByName(std::string("ui/panel.xml"));
  EXPECT_FALSE(manager_->isKept("ui/panel.xml"));
  // The next request reads the file again; the old holder keeps the old tree.
  XmlNodePtr second = manager_->getDocument("ui/panel.xml", true);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->getAttribute(L"width"), L"500");
  EXPECT_EQ(first->getAttribute(L"width"), L"400");
  // The old document lives on through its holder, but the manager has forgotten it, so it no
  // longer has a name.
  EXPECT_EQ(thrownText([&] { boost::dynamic_pointer_cast<cResource>(first)->getName(); }), "Unknown resource.");
  EXPECT_NO_THROW(manager_->releaseByName("never/kept.xml"));
}

TEST_F(ResourceManagerFiles, ReleaseByObjectDropsOnlyWhatTheManagerKeeps) {
  // Declared before the pointers, because the probe's destructor writes to it.
  int destroyed = 0;
  auto kept = manager_->probe("a.png", Engine::eResourceTexture, true, &destroyed);
  auto stranger = boost::make_shared<Probe>(Engine::eResourceTexture);
  // This object was made outside the manager, so releasing it has no effect, even though a kept
  // resource has the same type.
  manager_->release(stranger);
  EXPECT_TRUE(manager_->isKept("a.png"));

  manager_->release(kept);
  EXPECT_FALSE(manager_->isKept("a.png"));
  EXPECT_EQ(thrownText([&] { manager_->getName(kept); }), "Unknown resource.");
  // Dropped from the device list too: releasing device data no longer reaches it.
  manager_->releaseDeviceData();
  EXPECT_EQ(kept->deviceReleases, 0);
  // Releasing drops the manager's reference, not the object. The probe goes when the test lets go
  // of its own.
  EXPECT_EQ(destroyed, 0);
  kept.reset();
  EXPECT_EQ(destroyed, 1);
}

// The purge drops exactly the resources that nobody outside the manager holds;
// weak holders do not count.
TEST_F(ResourceManagerFiles, PurgeDropsOnlyWhatNothingElseHolds) {
  int destroyed = 0;
  auto held = manager_->probe("held.png", Engine::eResourceTexture, true, &destroyed);
  // The returned pointer is a temporary, so after this statement the manager is the one strong
  // holder and the purge may take the probe.
  boost::weak_ptr<Probe> weak = manager_->probe("weak.png", Engine::eResourceTexture, true, &destroyed);
  manager_->probe("loose.fnt", Engine::eResourceFont, false, &destroyed);
  XmlNodePtr document = manager_->getDocument("ui/panel.xml", true);
  manager_->getDocument("UI/PANEL.XML", true);  // a second request adds no holder

  manager_->releaseUnused();
  // Four resources were kept. The weakly held and the discarded one go; the held texture and the
  // document stay.
  EXPECT_EQ(destroyed, 2);
  EXPECT_TRUE(weak.expired());
  std::set<std::string> names;
  manager_->getLoadedNames(names);
  EXPECT_EQ(names, (std::set<std::string>{"held.png", "ui/panel.xml"}));

  // Let go of the rest: the next purge empties the cache.
  held.reset();
  document.reset();
  manager_->releaseUnused();
  // The third is the held texture; the document also goes, but it has no counter.
  EXPECT_EQ(destroyed, 3);
  // The set still has two names from the call above, so finding it empty proves that the old
  // contents are replaced, not added to.
  manager_->getLoadedNames(names);
  EXPECT_TRUE(names.empty());
}

TEST_F(ResourceManagerFiles, DeviceDataReleaseReachesLivingDeviceResourcesOnce) {
  auto texture = manager_->probe("t.png", Engine::eResourceTexture, true);
  // A second entry in the device list would make the count 2 further down.
  manager_->probe("t.png", Engine::eResourceTexture, true);  // listed once however often answered
  auto font = manager_->probe("f.fnt", Engine::eResourceFont, false);
  int destroyed = 0;
  manager_->probe("gone.png", Engine::eResourceTexture, true, &destroyed);
  // Nobody else holds this probe, so it is destroyed at once. The device release below must then
  // pass over it and not touch freed memory.
  manager_->releaseByName("gone.png");
  ASSERT_EQ(destroyed, 1);

  manager_->releaseDeviceData();
  EXPECT_EQ(texture->deviceReleases, 1);
  EXPECT_EQ(font->deviceReleases, 0);
}

TEST_F(ResourceManagerFiles, ResourcesByExtension) {
  // The extension picks the loader in any letter case. A missing or unknown extension answers null
  // and does not throw.
  const struct {
    const char* path;
    bool answered;
  } cases[] = {
      {"ui/panel.xml", true}, {"UI/PANEL.XML", true}, {"ui/panel", false}, {"ui/panel.txt", false},
  };
  XmlNodePtr kept = manager_->getDocument("ui/panel.xml", true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto resource = manager_->getByExtension(c.path);
    EXPECT_EQ(bool(resource), c.answered);
    if (resource) {
      // Answers the document that is already kept, so an .xml path leads to the hash-keyed kind.
      EXPECT_EQ(resource, boost::dynamic_pointer_cast<cResource>(kept));
    }
  }
}

TEST_F(ResourceManagerFiles, PreloadLoadsListedDocumentsAndSkipsTheRest) {
  auto log = boost::make_shared<Engine::cXmlElement>();
  // Types 1 and 2 load a document, and it is kept in both cases, B.XML under its lower-case key. A
  // type that is absent, not a number, negative or 10 is skipped. The skipped names have no file
  // on disk, so none of them needs to exist.
  const struct {
    const char* path;
    const wchar_t* type;  // null: no Type attribute
  } tags[] = {
      {"a.xml", L"2"}, {"skipped.xml", L"x"}, {"noType.xml", nullptr}, {"atlas.xml", L"10"},
      {"neg.xml", L"-1"}, {"B.XML", L"1"}, {"outside.xml", L"2"},
  };
  for (const auto& t : tags) {
    auto tag = boost::make_shared<Engine::cXmlElement>();
    tag->setAttribute(L"Path", host::utf8ToWide(t.path));
    if (t.type) tag->setAttribute(L"Type", t.type);
    log->addChild(L"Tag", tag);
  }
  // The range is by child index with the end left out: 0 to 6 covers six of the seven tags, so
  // "outside.xml" is not loaded although its type is valid.
  manager_->preloadFromLog(log, 0, 6);  // the last tag lies outside the range
  std::set<std::string> names;
  manager_->getLoadedNames(names);
  EXPECT_EQ(names, (std::set<std::string>{"a.xml", "b.xml"}));
}

// The log is compared byte for byte, so the expected text has to be converted to little-endian
// UTF-16 as well.
std::string utf16(const std::string& text) { return host::wideToUtf16le(host::utf8ToWide(text), false); }

const char* const kLogHead = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<ResourceLog>\n";

TEST_F(ResourceManagerFiles, EmptyResourceLog) {
  // With nothing kept, the log still has its root element. The relative name lands in the user's
  // data folder.
  manager_->writeResourceLog("res_log.xml");
  EXPECT_EQ(test::TempDir::read(home_.dataFolder() + "res_log.xml"),
            utf16(std::string(kLogHead) + "</ResourceLog>"));
}

// Paths are written escaped, so any file name reads back as itself.
TEST_F(ResourceManagerFiles, ResourceLogListsEveryKeptResourceAndReadsBack) {
  // A kind that preloading skips (textures now load, and this one has no file).
  auto odd = manager_->probe("Odd & <Name> \"q\".png", Engine::eResourceSystemFont, true);
  manager_->writeResourceLog("Logs/Res_Log.xml");
  // The mixed-case name ends up on disk in lower case, folder included. The kept path is
  // lower-cased too, and its special characters are escaped.
  EXPECT_EQ(test::TempDir::read(home_.dataFolder() + "logs/res_log.xml"),
            utf16(std::string(kLogHead) +
                  "<Tag Path=\"odd &amp; &lt;name&gt; &quot;q&quot;.png\" Type=\"8\" />\n</ResourceLog>"));

  XmlNodePtr document = manager_->getDocument("ui/panel.xml", true);
  manager_->writeResourceLog("res_log.xml");
  // Loaded name-keyed so that the log does not become a kept resource itself, which would spoil
  // the exact list checked at the end.
  XmlNodePtr log = manager_->getDocument("res_log.xml", false);
  std::set<std::string> listed;
  Engine::XmlNodeList tags;
  log->getChildren(L"Tag", tags);
  for (const XmlNodePtr& tag : tags)
    listed.insert(Engine::toNarrow(tag->getAttribute(L"Path")) + " " + Engine::toNarrow(tag->getAttribute(L"Type")));
  // Collected in a set, as the order of the tags is no part of the promise. The escaped characters
  // come back as they were.
  EXPECT_EQ(listed, (std::set<std::string>{"odd & <name> \"q\".png 8", "ui/panel.xml 2"}));

  // Preloading from it after everything is gone brings the document back.
  odd.reset();
  document.reset();
  manager_->releaseUnused();
  // Type 8 is skipped, so the odd name is not looked for on disk; the document is read again.
  manager_->preloadFromLog(log, 0, log->getChildCount());
  std::set<std::string> names;
  manager_->getLoadedNames(names);
  EXPECT_EQ(names, (std::set<std::string>{"ui/panel.xml"}));
}

TEST_F(ResourceManagerFiles, ResourceLogThatCannotBeWrittenInFullKeepsTheOldOne) {
  manager_->writeResourceLog("res_log.xml");
  const std::string before = test::TempDir::read(home_.dataFolder() + "res_log.xml");
  // Twenty tags of over 30 characters at two bytes each need more than 1200 bytes, far above the
  // limit of 200, so the write is bound to break off partway.
  for (int i = 0; i < 20; ++i) manager_->probe("texture" + std::to_string(i) + ".png", Engine::eResourceTexture, true);
  // Emptied first, so the match in the handler shows that this failure stored its text.
  Engine::lastErrorMessage().clear();
  try {
    // Declared inside the try block, so the limit is gone by the time the handler runs and the
    // file is read back.
    test::ScopedFileSizeLimit limit(200);
    manager_->writeResourceLog("res_log.xml");
    FAIL() << "no exception";
  } catch (const std::string& text) {
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text, Engine::lastErrorMessage());
  }
  // The old log must survive byte for byte: a failed write may not leave a shortened file in its
  // place.
  EXPECT_EQ(test::TempDir::read(home_.dataFolder() + "res_log.xml"), before);
}

// Rewriting or deleting a user copy drops the cached document, so the next request
// reads what the file system serves now.
TEST_F(ResourceManagerFiles, UserCopiesReplaceAndGiveBackCachedPackEntries) {
  // The pack is added after SetUp() has opened the folder, so the file system is rebuilt to find
  // it. The manager goes first and comes back last.
  manager_.reset();
  files_.reset();
  test::writeZip(dir_.file("Data/docs.pack"), {{"ui/menu.xml", "<Menu from='pack'/>"}});
  files_.reset(new Engine::cFileSystem(host::utf8ToWide(dir_.file("Data")), "pack"));
  manager_.reset(new Manager);

  EXPECT_EQ(manager_->getDocument("ui/menu.xml", true)->getAttribute(L"from"), L"pack");
  // The path is in mixed case, while the cached entry has a lower-case key; the write has to drop
  // that entry all the same. The user copy then wins over the pack.
  Engine::writeTextFile("UI/Menu.xml", L"<Menu from='user'/>");
  EXPECT_EQ(manager_->getDocument("ui/menu.xml", true)->getAttribute(L"from"), L"user");
  // Deleting the copy must drop the cached document again, otherwise the user text would still be
  // answered although the pack entry is back in force.
  EXPECT_TRUE(files_->deleteUserCopy("UI/Menu.xml"));
  EXPECT_EQ(manager_->getDocument("ui/menu.xml", true)->getAttribute(L"from"), L"pack");
}

TEST_F(ResourceManagerFiles, SecondManagerIsRefused) {
  // A constructor that throws gets no destructor call, so the refused manager must leave the
  // registration alone itself.
  EXPECT_THROW(Engine::cResourceManager second, std::string);
  EXPECT_EQ(Engine::getResourceManager(), manager_.get());
}

// Fonts, meshes and animations through their getters, by extension and from a log.
class ResourceManagerAssets : public ::testing::Test {
protected:
  void SetUp() override {
    test::writeConstants(dir_.file("Data"));
    // One range of codes from 65 to 90 needs 90 - 65 + 1 = 26 glyphs.
    dir_.write("Data/fonts/main.fnt", test::fontFile({{65, 90, 0}}, std::vector<test::FontGlyph>(26)));
    // Despite the variable's name, the mesh is a single triangle: three vertices, each used once
    // by the indices.
    test::MeshData quad;
    quad.vertexCount = 3;
    quad.vertices = test::vertexTex(0, 0, 0, 0, 0) + test::vertexTex(1, 0, 0, 1, 0) + test::vertexTex(1, 1, 0, 1, 1);
    quad.indices = {0, 1, 2};
    dir_.write("Data/meshes/tri.mesh", test::meshFile(quad));
    // The same mesh cut off after 40 bytes, so that loading starts and then runs out of data.
    dir_.write("Data/meshes/bad.mesh", test::meshFile(quad).substr(0, 40));
    dir_.write("Data/anims/walk.anim", test::animationFile(1.0f, {{-1, {{Engine::cMatrix(), 0.0f}}}}));
    files_.reset(new Engine::cFileSystem(host::utf8ToWide(dir_.file("Data")), "pack"));
    manager_.reset(new Manager);
  }
  void TearDown() override {
    manager_.reset();
    files_.reset();
  }

  test::ScopedDataHome home_;
  test::TempDir dir_;
  std::unique_ptr<Engine::cFileSystem> files_;
  std::unique_ptr<Manager> manager_;
};

TEST_F(ResourceManagerAssets, TypedGettersKeepOneObjectPerPathInAnyCase) {
  auto font = manager_->getFont("Fonts/Main.FNT");
  auto mesh = manager_->getMesh(std::string("meshes/tri.mesh"));
  auto animation = manager_->getAnimation("ANIMS/walk.anim");
  EXPECT_EQ(manager_->getFont(std::string("fonts/main.fnt")), font);
  EXPECT_EQ(manager_->getMesh("MESHES/TRI.MESH"), mesh);
  EXPECT_EQ(manager_->getAnimation(std::string("anims/walk.anim")), animation);
  EXPECT_EQ(font->getName(), "fonts/main.fnt");
  EXPECT_EQ(mesh->getName(), "meshes/tri.mesh");
  EXPECT_EQ(animation->getName(), "anims/walk.anim");
  // The path is already kept as a font, so the request fails on the type and the file is not
  // parsed as a mesh.
  EXPECT_EQ(thrownText([&] { manager_->getMesh("fonts/main.fnt"); }), "Wrong resource type.");
  EXPECT_EQ(thrownText([&] { manager_->getFont("anims/walk.anim"); }), "Wrong resource type.");
  EXPECT_EQ(thrownText([&] { manager_->getAnimation("meshes/tri.mesh"); }), "Wrong resource type.");
  // The three failed requests left the kept objects in place.
  EXPECT_EQ(manager_->getFont("fonts/main.fnt"), font);  // still kept
}

TEST_F(ResourceManagerAssets, FailedLoadKeepsNothing) {
  // The entry must be stored after the load has succeeded; a half-read mesh in the cache would be
  // answered to the next request.
  EXPECT_EQ(thrownText([&] { manager_->getMesh("meshes/bad.mesh"); }), "Unexpected end of source");
  EXPECT_FALSE(manager_->isKept("meshes/bad.mesh"));
  // A missing file throws std::string, unlike the string literal thrown for broken data.
  EXPECT_THROW(manager_->getAnimation("anims/none.anim"), std::string);
  EXPECT_FALSE(manager_->isKept("anims/none.anim"));
}

TEST_F(ResourceManagerAssets, ByExtensionAndFromALog) {
  EXPECT_EQ(manager_->getByExtension("fonts/main.fnt")->getType(), Engine::eResourceFont);
  EXPECT_EQ(manager_->getByExtension("meshes/tri.MESH")->getType(), Engine::eResourceMesh);
  EXPECT_EQ(manager_->getByExtension(std::string("anims/walk.anim"))->getType(), Engine::eResourceAnimation);
  // The three returned pointers were temporaries, so these releases empty the cache and the
  // preload below has to load each file again.
  manager_->releaseByName("fonts/main.fnt");
  manager_->releaseByName("meshes/tri.mesh");
  manager_->releaseByName("anims/walk.anim");

  auto log = boost::make_shared<Engine::cXmlElement>();
  // Types 3, 6 and 7 lead to the font, mesh and animation loaders. Type 8 has none and is skipped,
  // so its path needs no file.
  const struct {
    const char* path;
    const wchar_t* type;
  } tags[] = {{"fonts/main.fnt", L"3"}, {"meshes/tri.mesh", L"6"}, {"anims/walk.anim", L"7"}, {"sys/x.txt", L"8"}};
  for (const auto& t : tags) {
    auto tag = boost::make_shared<Engine::cXmlElement>();
    tag->setAttribute(L"Path", host::utf8ToWide(t.path));
    tag->setAttribute(L"Type", t.type);
    log->addChild(L"Tag", tag);
  }
  manager_->preloadFromLog(log, 0, 4);
  std::set<std::string> names;
  manager_->getLoadedNames(names);
  EXPECT_EQ(names, (std::set<std::string>{"anims/walk.anim", "fonts/main.fnt", "meshes/tri.mesh"}));
}

// A device whose buffers count how many of them are alive.
class CountingFactory : public Engine::cBufferFactory {
public:
  // Counts itself up when made and down when destroyed, through a reference into the factory. The
  // factory must therefore outlive its buffers.
  class Buffer : public Engine::cDeviceBuffer {
  public:
    explicit Buffer(int& alive) : alive_(alive) { ++alive_; }
    ~Buffer() override { --alive_; }
    void fill(const void*, size_t) override {}

  private:
    int& alive_;
  };
  std::unique_ptr<Engine::cDeviceBuffer> createIndexBuffer(uint32_t) override {
    return std::make_unique<Buffer>(alive);
  }
  std::unique_ptr<Engine::cDeviceBuffer> createVertexBuffer(uint32_t, uint32_t, uint32_t) override {
    return std::make_unique<Buffer>(alive);
  }
  int alive = 0;
};

TEST_F(ResourceManagerAssets, DeviceDataReleaseReachesMeshes) {
  // The factory is not passed to anyone, yet the mesh gets its buffers from it, so it has to exist
  // before the mesh is loaded.
  CountingFactory device;
  auto mesh = manager_->getMesh("meshes/tri.mesh");
  // One index and one vertex buffer.
  EXPECT_EQ(device.alive, 2);
  // The manager keeps the mesh until TearDown(), longer than the local factory lives. Releasing
  // here destroys the buffers while their counter still exists.
  manager_->releaseDeviceData();
  EXPECT_EQ(device.alive, 0);
  // The mesh object stays valid after the release and reports a null buffer, so code that draws
  // has to expect one.
  EXPECT_EQ(mesh->getVertexBuffer(), nullptr);
}

} // namespace
