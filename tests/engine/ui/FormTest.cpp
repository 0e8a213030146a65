// The form: a screen built from one layout through the factory. Types come from
// "Class"/"class" (any case) or from the element's own name (exact case); unknown
// types are skipped silently; tags find the first control loaded; alpha reaches
// every descendant.
#include "engine/ui/Form.h"

#include <typeindex>
#include <typeinfo>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "engine/core/XmlHashedElement.h"
#include "engine/core/XmlLoader.h"
#include "engine/ui/Composite.h"
#include "engine/ui/Picture.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextButton.h"
#include "support/TextRig.h"
#include "support/UiInputRig.h"

namespace {

using Engine::cControl;
using Engine::cForm;
using test::TextRig;

// Supplies the layout that most of the tests load, with one element for each rule of child
// creation: named by element, named by attribute in full or short form, unknown, tagged twice,
// untagged, and nested. A form turns these into child controls and keeps an index by tag beside
// the list of children, so the tests check both, since a control can be in the list without being
// in the index. The remaining tests use small layouts of their own for hash-keyed documents and
// repeated loading. The expected counts and positions depend on this text, so a changed element
// here means changed numbers there.
std::string screenLayout() {
  const std::string font = TextRig::fontAttributes();
  return "<f Visible=\"1\" Enable=\"1\" position=\"400 300\" size=\"800 600\">"
         "<picture Tag=\"background\" position=\"400 300\" size=\"800 600\"/>"
         "<Picture Tag=\"capitalName\"/>"
         "<Item Class=\"TextButton\" Tag=\"ok\" Visible=\"1\" Enable=\"1\" position=\"200 100\" size=\"100 50\">"
         "<Text Visible=\"1\" " + font + " String=\"ab\"/></Item>"
         "<Item class=\"t\" Tag=\"title\" Visible=\"1\" " + font + " String=\"ba\" position=\"400 40\"/>"
         "<Item Class=\"nosuchcontrol\" Tag=\"ghost\"/>"
         "<Item Class=\"p\" Tag=\"twice\" position=\"10 10\"/>"
         "<Item Class=\"pic\" Tag=\"twice\" position=\"20 20\"/>"
         "<Item Class=\"Form\" Tag=\"panel\" Visible=\"1\" position=\"600 400\">"
         "<Item Class=\"pic\" Tag=\"icon\" position=\"610 410\"/></Item>"
         "<Item Class=\"composite\" Tag=\"card\" Visible=\"1\">"
         "<SubPictures><p Tag=\"cardFace\"/></SubPictures></Item>"
         "<Untagged class=\"p\"/>"
         "</f>";
}

class Form : public testing::Test {
protected:
  TextRig rig;
  test::UiInputRig input;
};

TEST_F(Form, BuildsEachChildByItsTypeName) {
  cForm form;
  form.loadXML(test::layout(screenLayout()));

  // The type is compared with typeid on the object itself, which demands the exact class; a
  // dynamic_cast would also accept a class derived from it.
  struct Case {
    const wchar_t* tag;
    std::type_index type;
  };
  const Case built[] = {
      {L"background", typeid(Engine::cPicture)}, {L"ok", typeid(Engine::cTextButton)},
      {L"title", typeid(Engine::cText)},         {L"twice", typeid(Engine::cPicture)},
      {L"panel", typeid(Engine::cForm)},         {L"card", typeid(Engine::cComposite)},
  };
  for (const Case& c : built) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.tag)));
    cControl* control = form.findSubView(c.tag);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(std::type_index(typeid(*control)), c.type);
    EXPECT_EQ(control->getParent(), &form);
  }
  // Six tags, the second "twice" and the untagged picture: eight children.
  EXPECT_EQ(form.getChildren().size(), 8u);
  // The tag index is smaller than the child list: the second "twice" does not replace the first
  // entry, and a picture without a tag has no entry at all.
  EXPECT_EQ(form.getSubViews().size(), 6u);

  auto* title = dynamic_cast<Engine::cText*>(form.findSubView(L"title"));
  EXPECT_EQ(title->getText(), L"ba");
  EXPECT_EQ(title->getPosition(), Engine::cVector2(400, 40));
}

// A skipped element leaves no trace: looking up its tag gives null, just like "missing", which is
// nowhere in the layout. "capitalName" fails because its type comes from the element name, where
// "Picture" does not match "picture".
TEST_F(Form, UnknownTypesAndCapitalElementNamesCreateNothing) {
  cForm form;
  form.loadXML(test::layout(screenLayout()));
  EXPECT_EQ(form.findSubView(L"ghost"), nullptr);
  EXPECT_EQ(form.findSubView(L"capitalName"), nullptr);
  EXPECT_EQ(form.findSubView(L"missing"), nullptr);
}

TEST_F(Form, TagUsedTwiceFindsTheFirstAndKeepsBothOnScreen) {
  cForm form;
  form.loadXML(test::layout(screenLayout()));
  EXPECT_EQ(form.findSubView(L"twice")->getPosition(), Engine::cVector2(10, 10));
  int pictures = 0;
  // The second picture cannot be reached by its tag, so it is found by its position among the
  // children. These are plain views, hence the cast before asking for a position.
  for (Engine::cView* child : form.getChildren()) {
    auto* control = dynamic_cast<cControl*>(child);
    if (control && control->getPosition() == Engine::cVector2(20, 20)) ++pictures;
  }
  EXPECT_EQ(pictures, 1);
}

// Lookup by tag goes one level deep. The icon belongs to the panel and must be asked for there;
// the outer form answers null for it. The composite keeps its pictures under its own lookup,
// findPicture().
TEST_F(Form, NestedFormBuildsAndLooksUpItsOwnChildren) {
  cForm form;
  form.loadXML(test::layout(screenLayout()));
  auto* panel = dynamic_cast<cForm*>(form.findSubView(L"panel"));
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->findSubView(L"icon"), nullptr);
  EXPECT_EQ(panel->findSubView(L"icon")->getParent(), panel);
  EXPECT_EQ(form.findSubView(L"icon"), nullptr);
  auto* card = dynamic_cast<Engine::cComposite*>(form.findSubView(L"card"));
  ASSERT_NE(card, nullptr);
  EXPECT_NE(card->findPicture(L"cardFace"), nullptr);
}

TEST_F(Form, HashKeyedLayoutFindsTypesByStoredElementName) {
  auto document = boost::make_shared<Engine::cXmlHashedElement>();
  // Covers the same rules on a document of another class: "picture" matches as an element name,
  // "Picture" does not, and "TEXTLINE" in a Class attribute matches in capitals. Two of the three
  // elements therefore become children.
  const std::string xml =
      "<f><picture Tag=\"plain\"/><Picture Tag=\"capital\"/><Item Class=\"TEXTLINE\" Tag=\"line\"/></f>";
  std::string error;
  ASSERT_TRUE(Engine::buildDocument(*document, xml.data(), xml.size(), error)) << error;
  cForm form;
  form.loadXML(document);
  ASSERT_NE(form.findSubView(L"plain"), nullptr);
  EXPECT_EQ(std::type_index(typeid(*form.findSubView(L"plain"))), std::type_index(typeid(Engine::cPicture)));
  EXPECT_EQ(form.findSubView(L"capital"), nullptr);
  ASSERT_NE(form.findSubView(L"line"), nullptr);
  EXPECT_EQ(std::type_index(typeid(*form.findSubView(L"line"))), std::type_index(typeid(Engine::cText)));
  EXPECT_EQ(form.getChildren().size(), 2u);
}

// A second load neither clears the form nor updates controls that share a tag. One child and then
// two more make three, and "a" still leads to the control from the first load.
TEST_F(Form, LoadingAgainAddsFurtherChildren) {
  cForm form;
  form.loadXML(test::layout("<f><Item Class=\"p\" Tag=\"a\" position=\"1 1\"/></f>"));
  cControl* first = form.findSubView(L"a");
  form.loadXML(test::layout("<f><Item Class=\"p\" Tag=\"a\" position=\"2 2\"/><Item Class=\"p\" Tag=\"b\"/></f>"));
  EXPECT_EQ(form.getChildren().size(), 3u);
  EXPECT_EQ(form.findSubView(L"a"), first);
  EXPECT_NE(form.findSubView(L"b"), nullptr);
}

TEST_F(Form, AlphaReachesEveryDescendantEvenWhenUnchanged) {
  cForm form;
  form.loadXML(test::layout(screenLayout()));
  auto* panel = dynamic_cast<cForm*>(form.findSubView(L"panel"));
  auto* button = dynamic_cast<Engine::cTextButton*>(form.findSubView(L"ok"));
  auto* card = dynamic_cast<Engine::cComposite*>(form.findSubView(L"card"));
  cControl* icon = panel->findSubView(L"icon");
  cControl* face = card->findPicture(L"cardFace");

  form.setAlpha(0.5f);
  // The casts are needed because a braced list in a range-for must hold elements of one type; icon
  // and face already are cControl pointers.
  for (cControl* control : {static_cast<cControl*>(&form), static_cast<cControl*>(panel), icon,
                            static_cast<cControl*>(&button->getLabel()), face}) {
    EXPECT_FLOAT_EQ(control->getAlpha(), 0.5f);
  }

  // Descendants are moved away from 0.5 while the form itself stays there. Setting 0.5 again must
  // still reach them, so setAlpha() cannot return early when the form's own value is unchanged.
  icon->setAlpha(0.1f);
  button->getLabel().setAlpha(0.2f);
  face->setAlpha(0.3f);
  form.setAlpha(0.5f);
  EXPECT_FLOAT_EQ(icon->getAlpha(), 0.5f);
  EXPECT_FLOAT_EQ(button->getLabel().getAlpha(), 0.5f);
  EXPECT_FLOAT_EQ(face->getAlpha(), 0.5f);
}

TEST_F(Form, ButtonBuiltFromTheLayoutAnswersAClick) {
  cForm form;
  form.loadXML(test::layout(screenLayout()));
  auto* button = dynamic_cast<Engine::cTextButton*>(form.findSubView(L"ok"));
  ASSERT_NE(button, nullptr);
  int clicks = 0;
  button->clickSignal.connect([&clicks](Engine::cView*) { ++clicks; });
  // The point is the position of the "ok" button in the layout, so the click has to pass through
  // the form's child to reach the handler.
  input.clickAt(200, 100);
  EXPECT_EQ(clicks, 1);
}

} // namespace
