// Documents built from other documents with "copy" and "remove": matching inherited
// nodes, copy-on-write that never changes a source, copy chains through the
// resource manager, and the copies that are refused (cycles).
#include "engine/core/XmlLoader.h"

#include <functional>
#include <memory>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/core/FileSystem.h"
#include "engine/core/String.h"
#include "engine/core/XmlElement.h"
#include "engine/core/XmlHashedElement.h"
#include "engine/platform/LastError.h"
#include "engine/platform/ResourceManager.h"
#include "host/Utf.h"
#include "support/ErrorLog.h"
#include "support/ScopedDataHome.h"
#include "support/TempDir.h"

namespace {

using Engine::cXmlElement;
using Engine::cXmlHashedElement;
using Engine::cXmlNode;
using Engine::XmlNodePtr;

std::string utf8(const std::wstring& text) { return host::wideToUtf8(text); }

// A name-keyed node in one line: {attributes in name order}'text'[children in order].
std::string dump(const cXmlNode& node) {
  // A hash-keyed node makes this cast throw std::bad_cast. That suits the dump, since such a node
  // has no names to print, and it lets a successful dump prove that the tree is name-keyed.
  const auto& element = dynamic_cast<const cXmlElement&>(node);
  std::string out = "{";
  // The opening brace already makes the size 1, so the comma starts with the second attribute.
  for (const auto& a : element.getAttributes()) out += (out.size() > 1 ? "," : "") + utf8(std::wstring(a.first)) + "=" + utf8(std::wstring(a.second));
  out += "}";
  if (!element.asWString().empty()) out += "'" + utf8(element.asWString()) + "'";
  if (element.getChildCount() > 0) {
    out += "[";
    XmlNodePtr child;
    std::wstring name;
    // The loop ends when getChildAt answers false for the first index past the last child. Text
    // and child list are left out when empty, so a bare node prints as its name and {}, like
    // Icon{} in the template.
    for (uint32_t i = 0; element.getChildAt(i, child, &name); ++i) out += (i ? "," : "") + utf8(name) + dump(*child);
    out += "]";
  }
  return out;
}

// One name-keyed document built from XML text, without files.
std::string built(const std::string& xml) {
  cXmlElement document;
  std::string error;
  // The reason is returned in place of a dump, so a case that fails to build shows it in the
  // comparison.
  if (!Engine::buildDocument(document, xml.data(), xml.size(), error)) return "error: " + error;
  return dump(document);
}

// The ordinal counts from 0 among the children of that name. Too few of them gives a null pointer,
// so callers that go on to use the result rely on the child being there.
XmlNodePtr child(const XmlNodePtr& node, const wchar_t* name, uint32_t ordinal = 0) {
  Engine::XmlNodeList list;
  node->getChildren(name, list);
  return ordinal < list.size() ? list[ordinal] : XmlNodePtr();
}

// The narrow engine string a call throws.
std::string thrownText(const std::function<void()>& call) {
  // Handlers are tried in order. An engine string is returned as it is, while a plain std::string
  // gets a prefix that makes an exact comparison fail. Exceptions of other types pass through to
  // gtest.
  try {
    call();
  } catch (const Engine::cString<std::string>& text) {
    return text;
  } catch (const std::string& text) {
    return "std::string: " + text;
  }
  return "(no exception)";
}

// The two Buttons share a name and differ in their attributes, so a test can tell which of them
// was matched, copied or shared.
const char* const kBase =
    "<Dialog width='400'>\n"
    "\t<Button text='OK' x='10'/>\n"
    "\t<Button text='Cancel' x='90'/>\n"
    "\t<Icon/>\n"
    "\t<Caption>Title</Caption>\n"
    "</Dialog>\n";

// Before the bar stands the file and after it the path inside, so a bare bar takes the template's
// root. Button matches the first inherited Button, turns x from 10 to 20 and keeps text=OK. Icon
// is dropped and Caption gets new text. Hint copies the first Button from the template itself, so
// its x is 10 and not 20.
const char* const kAsk =
    "<Dialog copy='Common/Base.xml|' height='300'>\n"
    "\t<Button x='20'/>\n"
    "\t<Icon remove='1'/>\n"
    "\t<Caption>Question</Caption>\n"
    "\t<Hint copy='Common/Base.xml|Button'/>\n"
    "</Dialog>\n";

// A data root with documents; the resource manager only where a test makes one.
class XmlLoaderTemplating : public ::testing::Test {
protected:
  void SetUp() override {
    test::errorLogText();  // the "error" channel opens in a folder of its own
    // The file system reads the constants while it starts, so they have to be on disk before a
    // test calls start().
    test::writeConstants(dir_.file("Data"));
    dir_.write("Data/Common/Base.xml", kBase);
    dir_.write("Data/UI/Ask.xml", kAsk);
  }
  void TearDown() override {
    // The reverse of start(): the manager reads through the file system and so goes first.
    manager_.reset();
    files_.reset();
  }

  // The path is relative to the data root. Tests write their documents before they call start().
  void write(const std::string& relative, const std::string& xml) { dir_.write("Data/" + relative, xml); }
  void start(bool withManager) {
    // The file system has to exist before the manager and before a document is loaded by path.
    // Without a manager, copy sources are read straight from the files.
    files_.reset(new Engine::cFileSystem(host::utf8ToWide(dir_.file("Data")), "pack"));
    if (withManager) manager_.reset(new Engine::cResourceManager);
  }

  // Members are destroyed in reverse order of declaration, so both folders outlive the file system
  // and the manager that work on them.
  test::ScopedDataHome home_;
  test::TempDir dir_;
  std::unique_ptr<Engine::cFileSystem> files_;
  std::unique_ptr<Engine::cResourceManager> manager_;
};

// Attributes and children stand in name order, whatever the order in the file: height before
// width, and Caption before Hint. Icon is missing because it was removed.
const char* const kAskResult =
    "{height=300,width=400}[Button{text=OK,x=20},Button{text=Cancel,x=90},Caption{}'Question',Hint{text=OK,x=10}]";

TEST_F(XmlLoaderTemplating, WorkedExampleBuildsFromItsTemplate) {
  start(true);
  // The flag picks the kind of tree: false gives the name-keyed one that dump() needs, true the
  // hash-keyed one.
  XmlNodePtr ask = manager_->getDocument("UI/Ask.xml", false);
  EXPECT_EQ(dump(*ask), kAskResult);
  // The template read on its own is as its file says.
  EXPECT_EQ(dump(*manager_->getDocument("Common/Base.xml", false)),
            "{width=400}[Button{text=OK,x=10},Button{text=Cancel,x=90},Caption{}'Title',Icon{}]");
}

// Hash-keyed, the template is kept: the new document shares what it did not change.
TEST_F(XmlLoaderTemplating, WorkedExampleLeavesTheCachedTemplateUnchanged) {
  start(true);
  XmlNodePtr ask = manager_->getDocument("UI/Ask.xml", true);
  // The copy attribute spells the path Common/Base.xml, yet the document is kept under the
  // lower-case form. If it were not kept, the next line would read a fresh template and the checks
  // on base would prove nothing.
  ASSERT_TRUE(manager_->isKept("common/base.xml"));
  XmlNodePtr base = manager_->getDocument("common/base.xml", true);

  EXPECT_EQ(ask->getAttribute(L"width"), L"400");
  EXPECT_EQ(ask->getAttribute(L"height"), L"300");
  // The copy attribute is an instruction to the loader and does not become an attribute of the
  // node.
  EXPECT_EQ(ask->getAttribute(L"copy"), L"");
  EXPECT_EQ(ask->countChildren(L"Icon"), 0u);
  EXPECT_EQ(child(ask, L"Button", 0)->getAttribute(L"x"), L"20");
  EXPECT_EQ(child(ask, L"Button", 0)->getAttribute(L"text"), L"OK");
  // Node pointers are compared here, not contents. The first Button had its x changed, so the new
  // document must hold a node of its own.
  EXPECT_NE(child(ask, L"Button", 0), child(base, L"Button", 0));
  EXPECT_EQ(child(ask, L"Button", 1), child(base, L"Button", 1));  // still shared
  EXPECT_EQ(child(ask, L"Hint"), child(base, L"Button", 0));       // the template's node itself
  EXPECT_EQ(child(ask, L"Caption")->asWString(), L"Question");

  // From here on the template is checked for each change the new document made: the added height,
  // the removed Icon, the new x, the new Caption text and the added Hint.
  EXPECT_EQ(base->getAttribute(L"height"), L"");
  EXPECT_EQ(base->countChildren(L"Icon"), 1u);
  EXPECT_EQ(child(base, L"Button", 0)->getAttribute(L"x"), L"10");
  EXPECT_EQ(child(base, L"Caption")->asWString(), L"Title");
  EXPECT_EQ(base->countChildren(L"Hint"), 0u);
}

// A change deep inside an inherited tree copies only the nodes on the way to it.
TEST_F(XmlLoaderTemplating, DeepChangeCopiesOnlyThePathToIt) {
  write("deep/base.xml", "<R><A><B><C x='1'/><D/></B><E/></A><F/></R>");
  // Only x of C changes. A, B and C lie on the way to it and get copies, while D, E and F stay the
  // template's own nodes.
  write("deep/derived.xml", "<R copy='deep/base.xml|'><A><B><C x='2'/></B></A></R>");
  start(true);
  XmlNodePtr derived = manager_->getDocument("deep/derived.xml", true);
  XmlNodePtr base = manager_->getDocument("deep/base.xml", true);
  // Follows the first child of each name from the root. Every name before the last has to exist,
  // because the next step asks the node found for its children.
  auto path = [](const XmlNodePtr& root, std::initializer_list<const wchar_t*> names) {
    XmlNodePtr node = root;
    for (const wchar_t* name : names) node = child(node, name);
    return node;
  };
  EXPECT_EQ(path(derived, {L"A", L"B", L"C"})->getAttribute(L"x"), L"2");
  EXPECT_EQ(path(base, {L"A", L"B", L"C"})->getAttribute(L"x"), L"1");
  EXPECT_NE(path(derived, {L"A"}), path(base, {L"A"}));
  EXPECT_NE(path(derived, {L"A", L"B"}), path(base, {L"A", L"B"}));
  EXPECT_EQ(path(derived, {L"A", L"B", L"D"}), path(base, {L"A", L"B", L"D"}));
  EXPECT_EQ(path(derived, {L"A", L"E"}), path(base, {L"A", L"E"}));
  EXPECT_EQ(path(derived, {L"F"}), path(base, {L"F"}));
}

TEST_F(XmlLoaderTemplating, CopyAndRemoveWithinOneDocument) {
  // In the second case U starts with two inherited B nodes. The empty B matches the first and the
  // B with remove matches the second, yet the removal takes both, so U ends as U{}. In the third
  // case the removal comes first, so the B after it finds nothing to match and is added as a new
  // node.
  const struct {
    const char* name;
    // With nothing before the bar, or with no bar, the path is walked from the root of the same
    // document: |T//S and T\S both reach the S below T. A path that begins with a separator finds
    // nothing, and its element is skipped.
    const char* xml;
    // Text depends on the element's own attributes. Over an inherited abc, an element with text
    // def gives abcdef when it has the attribute n, and plain def when it has none.
    const char* expected;
  } cases[] = {
      {"remove of a name with no child skips the element and does not count",
       "<R><B remove='1'><C/>text</B><B n='1'/><B n='2'/></R>", "{}[B{n=1},B{n=2}]"},
      {"remove on the second inherited child removes both",
       "<R><T><B n='1'/><B n='2'/></T><U copy='|T'><B/><B remove='1'/></U></R>",
       "{}[T{}[B{n=1},B{n=2}],U{}]"},
      {"remove then a new element of that name",
       "<R><T><B n='1'/></T><U copy='|T'><B remove='1'/><B n='new'/></U></R>", "{}[T{}[B{n=1}],U{}[B{n=new}]]"},
      {"copy and remove together is a removal",
       "<R><T n='1'/><B/><X/><B copy='|T' remove='1'/></R>", "{}[T{n=1},X{}]"},
      {"remove on the root does nothing and is not stored", "<R remove='1' a='1'><B/></R>", "{a=1}[B{}]"},
      {"a path starting with a separator walks an empty name: nothing",
       "<R><T n='1'/><U copy='/T'/><V copy='|/T'/></R>", "{}[T{n=1}]"},
      {"separators of both kinds, several in a row count as one",
       "<R><T><S n='deep'/></T><U copy='|T//S'/><V copy='T\\S'/></R>",
       "{}[T{}[S{n=deep}],U{n=deep},V{n=deep}]"},
      {"a path that leads nowhere skips the element",
       "<R><T/><U copy='|T/Missing'><C/></U><W/></R>", "{}[T{},W{}]"},
      {"a copy with an attribute keeps the inherited text and appends its own",
       "<R><T>abc</T><U copy='|T' n='1'>def</U></R>", "{}[T{}'abc',U{n=1}'abcdef']"},
      {"a copy without attributes replaces the inherited text",
       "<R><T>abc</T><U copy='|T'>def</U></R>", "{}[T{}'abc',U{}'def']"},
      {"a copy replaces a matched node",
       "<R><T n='t'/><U n='u'/><X/><U copy='|T'/></R>", "{}[T{n=t},U{n=t},X{}]"},
      {"a second element of a run matches the second child only",
       "<R><T n='t'/><U n='u'/><U copy='|T'/></R>", "{}[T{n=t},U{n=u},U{n=t}]"},
      {"a child added below an inherited node leaves the source alone",
       "<R><T n='1'><K/></T><U copy='|T'><K k='2'/><New/></U></R>",
       "{}[T{n=1}[K{}],U{n=1}[K{k=2},New{}]]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // These copies stay within their own document, so the test needs no start().
    EXPECT_EQ(built(c.xml), c.expected);
  }
}

// A copy of an element's own ancestor would make the tree a cycle: it is ignored,
// with one line in the error log, and the element is built as if it had none.
TEST_F(XmlLoaderTemplating, CopyOfAnAncestorIsIgnoredAndLogged) {
  // In the last case H is filled from K, so H stands for K while it is open. In then asks for K
  // again from inside it, which is refused although the tag names differ. K itself gets no child.
  const struct {
    const char* name;
    const char* xml;
    const char* expected;
  } cases[] = {
      {"parent", "<R><A n='a'><B copy='|A' m='1'/></A></R>", "{}[A{n=a}[B{m=1}]]"},
      {"grandparent", "<R><A><B><C copy='|A'/></B></A></R>", "{}[A{}[B{}[C{}]]]"},
      {"the document", "<R x='1'><A copy='|'/></R>", "{x=1}[A{}]"},
      {"the open node under another name", "<R><A><K/></A><H copy='|A/K'><In copy='|A/K'/></H></R>",
       "{}[A{}[K{}],H{}[In{}]]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The log goes on from case to case, so the count is taken before each build and has to rise
    // by exactly one.
    const size_t before = test::errorLogLines("names an ancestor");
    EXPECT_EQ(built(c.xml), c.expected);
    EXPECT_EQ(test::errorLogLines("names an ancestor"), before + 1);
  }
}

TEST_F(XmlLoaderTemplating, ChainOfTemplatesIsCachedAndLeftUnchanged) {
  // Each document adds one attribute to what it inherits. Item takes n='second' from the middle
  // document, and its text changes from one to three in the last.
  write("t/first.xml", "<Doc a='1'><Item n='first'>one</Item></Doc>");
  write("t/second.xml", "<Doc copy='t/first.xml|' b='2'><Item n='second'/></Doc>");
  write("t/third.xml", "<Doc copy='t/second.xml|' c='3'><Item>three</Item><Extra/></Doc>");
  start(true);
  XmlNodePtr third = manager_->getDocument("t/third.xml", true);
  // Both must be kept already, or the two requests below would build fresh documents and could not
  // show a changed source.
  ASSERT_TRUE(manager_->isKept("t/first.xml"));
  ASSERT_TRUE(manager_->isKept("t/second.xml"));
  XmlNodePtr first = manager_->getDocument("t/first.xml", true);
  XmlNodePtr second = manager_->getDocument("t/second.xml", true);

  // The three values joined read 123 only if each document gave its own attribute and passed on
  // those it inherited.
  EXPECT_EQ(third->getAttribute(L"a") + third->getAttribute(L"b") + third->getAttribute(L"c"), L"123");
  EXPECT_EQ(child(third, L"Item")->getAttribute(L"n"), L"second");
  EXPECT_EQ(child(third, L"Item")->asWString(), L"three");
  EXPECT_EQ(third->countChildren(L"Extra"), 1u);

  EXPECT_EQ(second->getAttribute(L"c"), L"");
  EXPECT_EQ(child(second, L"Item")->getAttribute(L"n"), L"second");
  // The middle document gives Item an attribute but no text, so the text one comes from the first
  // document.
  EXPECT_EQ(child(second, L"Item")->asWString(), L"one");
  EXPECT_EQ(second->countChildren(L"Extra"), 0u);
  EXPECT_EQ(first->getAttribute(L"b"), L"");
  EXPECT_EQ(child(first, L"Item")->getAttribute(L"n"), L"first");
  EXPECT_EQ(child(first, L"Item")->asWString(), L"one");
}

// A name-keyed build never walks a kept hash-keyed document (it has no names).
TEST_F(XmlLoaderTemplating, CachedTemplateOfTheOtherKindIsBuiltAfresh) {
  start(true);
  // Loaded first, so that a hash-keyed template is already kept when the name-keyed build asks for
  // the same path.
  XmlNodePtr hashed = manager_->getDocument("common/base.xml", true);
  EXPECT_EQ(dump(*manager_->getDocument("ui/ask.xml", false)), kAskResult);
  // The same pointer comes back, so the name-keyed build did not push the kept document out.
  EXPECT_EQ(manager_->getDocument("common/base.xml", true), hashed);
}

// A manager that answers every request hash-keyed: the loader still builds its
// sources as the kind it is building.
class HashedOnlyManager : public Engine::cResourceManager {
public:
  // The requested kind is dropped on purpose. The override would hide the other getDocument
  // overloads of the base class, so the using declaration brings them back.
  XmlNodePtr getDocument(const char* path, bool) override { return cResourceManager::getDocument(path, true); }
  using cResourceManager::getDocument;
};

TEST_F(XmlLoaderTemplating, SourceOfTheOtherKindFromTheManagerIsNotUsed) {
  // No manager from the fixture, as the test makes its own. Being a local, it is gone before
  // TearDown takes the file system away.
  start(false);
  HashedOnlyManager manager;
  cXmlElement ask("ui/ask.xml");
  // The expected text holds names the manager's hash-keyed nodes could not give, so the template
  // must have been built as name-keyed.
  EXPECT_EQ(dump(ask), kAskResult);
}

// Before the resource manager exists (the constants are read while the file system
// starts), a copy source is read directly.
TEST_F(XmlLoaderTemplating, WithoutAManagerSourcesAreLoadedDirectly) {
  start(false);
  // Checked first, because a manager left over from elsewhere would turn this into a test of the
  // other way of loading.
  ASSERT_EQ(Engine::getResourceManager(), nullptr);
  cXmlElement named("ui/ask.xml");
  EXPECT_EQ(dump(named), kAskResult);
  cXmlHashedElement hashed("ui/ask.xml");
  // The helper takes a shared pointer, which must not own a local variable, so it gets a copy on
  // the heap.
  EXPECT_EQ(child(XmlNodePtr(new cXmlHashedElement(hashed)), L"Hint")->getAttribute(L"x"), L"10");
}

// The file system reads sys/constants.xml while it starts, long before there is a
// resource manager; a template there is read directly.
TEST_F(XmlLoaderTemplating, ConstantsMayCopyFromATemplateWhileTheFileSystemStarts) {
  write("sys/constants.xml", "<constants copy='sys/shared.xml|'><window title='Own'/></constants>");
  // Only the template has app_directory. A data folder named after FromTemplate therefore shows
  // that the copy was followed while the file system was starting.
  write("sys/shared.xml", "<constants><game app_directory='FromTemplate'/><window title='Shared'/></constants>");
  start(false);
  EXPECT_EQ(files_->getDataFolder(), host::utf8ToWide(home_.dataFolder("FromTemplate")));
}

TEST_F(XmlLoaderTemplating, CopyChainBackToADocumentBeingBuiltFails) {
  write("loop/a.xml", "<A copy='loop/b.xml|'/>");
  // The way back to a.xml is spelled Loop/A.xml. It has to be recognised as the same document in
  // spite of the different case.
  write("loop/b.xml", "<B><C copy='Loop/A.xml|'/></B>");
  write("loop/self.xml", "<S><T copy='loop/self.xml|'/></S>");
  // Each pass starts the file system anew, with or without a manager, and tries both kinds of
  // tree, since sources are fetched in a different way in each setting.
  for (bool withManager : {false, true}) {
    SCOPED_TRACE(withManager ? "with the resource manager" : "without it");
    start(withManager);
    for (bool hashed : {false, true}) {
      const std::string text = thrownText([&] {
        if (withManager) manager_->getDocument("loop/a.xml", hashed);
        else if (hashed) cXmlHashedElement("loop/a.xml");
        else cXmlElement("loop/a.xml");
      });
      // The message quotes the path as the copy attribute spells it and also names b.xml, the
      // document holding that copy.
      EXPECT_NE(text.find("\"Loop/A.xml\""), std::string::npos) << text;
      EXPECT_NE(text.find("loop/b.xml"), std::string::npos) << text;
      // The thrown text must also be left as the last error.
      EXPECT_EQ(Engine::lastErrorMessage(), text);
      const std::string self = thrownText([&] {
        if (withManager) manager_->getDocument("loop/self.xml", hashed);
        else cXmlElement("loop/self.xml");
      });
      EXPECT_NE(self.find("still being built"), std::string::npos) << self;
    }
    if (withManager) {
      // A refused build must leave nothing in the cache, neither the document asked for nor the
      // sources it had begun.
      std::set<std::string> names;
      manager_->getLoadedNames(names);
      EXPECT_TRUE(names.empty());
    }
    // Emptied before the next pass, because start() makes the new object before the pointer lets
    // go of an old one, and two file systems would then exist at once.
    manager_.reset();
    files_.reset();
  }
  // A document copied twice over one chain is no cycle.
  write("d/base.xml", "<X n='1'/>");
  // The base is finished after the first copy, so asking for it again for Z does not lead back to
  // a document still being built.
  write("d/mid.xml", "<Y copy='d/base.xml|'><Z copy='d/base.xml|'/></Y>");
  start(true);
  XmlNodePtr mid = manager_->getDocument("d/mid.xml", true);
  EXPECT_EQ(child(mid, L"Z")->getAttribute(L"n"), L"1");
}

TEST_F(XmlLoaderTemplating, SourceThatCannotBeLoadedFailsTheLoad) {
  write("bad/missing.xml", "<R><A copy='no/such.xml|'/></R>");
  write("bad/broken.xml", "<R><A copy='bad/cut.xml|'/></R>");
  write("bad/cut.xml", "<R><A>");
  start(true);
  // A source missing from the data is that file's refusal (an engine string).
  EXPECT_EQ(thrownText([&] { manager_->getDocument("bad/missing.xml", true); }),
            "File \"no/such.xml\" not found.");
  const std::string broken = thrownText([&] { manager_->getDocument("bad/broken.xml", true); });
  // The reason names cut.xml, the source that is broken, and not broken.xml, which merely copies
  // from it.
  EXPECT_NE(broken.find("filename: bad/cut.xml"), std::string::npos) << broken;
  // The document that needed the source must not stay in the cache half built.
  EXPECT_FALSE(manager_->isKept("bad/broken.xml"));
}

} // namespace
