// The composite: pictures, texts and multi-line texts built from their fixed
// groups in index order with first-tag-wins tables, missing groups skipped, a
// layout copied by templating builds its own children, a copied composite holds
// no lookups into the original, and alpha reaches every descendant.
#include "engine/ui/Composite.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/ui/Form.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/Text.h"
#include "support/TextRig.h"
#include "support/UiInputRig.h"

namespace {

using Engine::cComposite;
using Engine::cVector2;
using test::TextRig;

// The layout holds the awkward cases: two pictures with the same tag at different positions, one
// picture without a tag, and a tagged picture inside an element that is not one of the three
// groups.
std::string cardLayout() {
  const std::string font = TextRig::fontAttributes();
  return "<card Visible=\"1\" position=\"400 300\" size=\"200 100\">"
         "<SubPictures><p Tag=\"face\" position=\"1 1\"/><p Tag=\"face\" position=\"2 2\"/><p/></SubPictures>"
         "<SubTexts><t Tag=\"name\" " + font + " String=\"ab\"/></SubTexts>"
         "<SubMultitexts><mt Tag=\"about\" " + font + " String=\"ab ba\" size=\"100 100\"/></SubMultitexts>"
         "<Unrelated><p Tag=\"stray\"/></Unrelated>"
         "</card>";
}

class Composite : public testing::Test {
protected:
  TextRig rig;
  test::UiInputRig input;
};

// Children and lookup tables are checked separately, because a control can be a child without
// being findable by tag.
TEST_F(Composite, BuildsGroupsAndFindsTheFirstOfEachTag) {
  cComposite card;
  card.loadXML(test::layout(cardLayout()));
  // Three pictures, one text, one multi-line text; nothing from other elements.
  EXPECT_EQ(card.getChildren().size(), 5u);
  ASSERT_NE(card.findPicture(L"face"), nullptr);
  // Position (1, 1) identifies the first "face". Had the later one replaced it, this would read
  // (2, 2).
  EXPECT_EQ(card.findPicture(L"face")->getPosition(), cVector2(1, 1));
  // Three pictures were built but only one is listed: the second "face" loses to the first, and
  // the untagged picture gets no entry.
  EXPECT_EQ(card.getPictures().size(), 1u);
  ASSERT_NE(card.findText(L"name"), nullptr);
  EXPECT_EQ(card.findText(L"name")->getText(), L"ab");
  EXPECT_EQ(card.findText(L"name")->getParent(), &card);
  ASSERT_NE(card.findMultiText(L"about"), nullptr);
  EXPECT_EQ(card.findMultiText(L"about")->getText(), L"ab ba");
  // Each table holds only its own kind.
  EXPECT_EQ(card.findPicture(L"name"), nullptr);
  EXPECT_EQ(card.findText(L"face"), nullptr);
  EXPECT_EQ(card.findPicture(L"stray"), nullptr);
}

// Without any group the load still succeeds, and the composite's own attributes, here its
// position, are read as usual.
TEST_F(Composite, MissingGroupsAreSkipped) {
  cComposite card;
  card.loadXML(test::layout("<card position=\"5 6\"/>"));
  EXPECT_TRUE(card.getChildren().empty());
  EXPECT_EQ(card.getPosition(), cVector2(5, 6));
}

// B names no class and no pictures of its own; both come from A through the copy attribute, while
// its own Tag replaces "first".
TEST_F(Composite, TemplatedCopyOfALayoutBuildsItsOwnChildren) {
  Engine::cForm form;
  form.loadXML(test::layout("<f><A Class=\"composite\" Tag=\"first\"><SubPictures><p Tag=\"x\"/></SubPictures></A>"
                            "<B copy=\"|A\" Tag=\"second\"/></f>"));
  auto* first = dynamic_cast<cComposite*>(form.findSubView(L"first"));
  auto* second = dynamic_cast<cComposite*>(form.findSubView(L"second"));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second->findPicture(L"x"), nullptr);
  // The same tag has to lead to two different objects. A shared picture could have only one of the
  // composites as its parent.
  EXPECT_NE(second->findPicture(L"x"), first->findPicture(L"x"));
  EXPECT_EQ(second->findPicture(L"x")->getParent(), second);
}

// The original lives on the heap so that it can be destroyed before the copy is examined. A child
// or table entry carried over by the copy constructor would then point to freed memory. The copy
// keeps plain values such as the position and starts with no children.
TEST_F(Composite, CopyHoldsNoLookupsIntoTheOriginal) {
  auto card = std::make_unique<cComposite>();
  card->loadXML(test::layout(cardLayout()));
  cComposite copy(*card);
  card.reset();
  EXPECT_EQ(copy.getPosition(), cVector2(400, 300));
  EXPECT_TRUE(copy.getChildren().empty());
  EXPECT_EQ(copy.findPicture(L"face"), nullptr);
  EXPECT_EQ(copy.findText(L"name"), nullptr);
  EXPECT_EQ(copy.findMultiText(L"about"), nullptr);
  // Alpha is passed down to descendants, so this call would run into any pointer left over from
  // the destroyed card.
  copy.setAlpha(0.5f);

  // A form follows the same rule: its copy starts with an empty tag lookup.
  Engine::cForm form;
  form.loadXML(test::layout("<f><p Tag=\"a\"/></f>"));
  Engine::cForm formCopy(form);
  EXPECT_EQ(formCopy.findSubView(L"a"), nullptr);
}

// Two children are given alphas of their own, then the card is set to 1.0, the value it already
// has. An early return for an equal value would leave them at 0.2 and 0.3.
TEST_F(Composite, UnchangedAlphaStillReachesEveryDescendant) {
  cComposite card;
  card.loadXML(test::layout(cardLayout()));
  card.findPicture(L"face")->setAlpha(0.2f);
  card.findText(L"name")->setAlpha(0.3f);
  card.setAlpha(1.0f);
  EXPECT_FLOAT_EQ(card.findPicture(L"face")->getAlpha(), 1.0f);
  EXPECT_FLOAT_EQ(card.findText(L"name")->getAlpha(), 1.0f);
  card.setAlpha(0.4f);
  EXPECT_TRUE(card.isDirty());
  for (Engine::cView* child : card.getChildren()) {
    // getChildren() yields cView pointers while alpha is read through cControl, so a child of
    // another kind is passed over without failing the test.
    if (auto* control = dynamic_cast<Engine::cControl*>(child)) {
      EXPECT_FLOAT_EQ(control->getAlpha(), 0.4f);
    }
  }
}

} // namespace
