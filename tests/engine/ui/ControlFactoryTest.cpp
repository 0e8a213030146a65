// The control factory's type-name table: every name builds its class with the
// given parent, unknown hashes build nothing, and a name keeps its first creator.
#include "engine/ui/ControlFactory.h"

#include <memory>
#include <typeindex>
#include <typeinfo>

#include <gtest/gtest.h>

#include "engine/core/TextUtils.h"
#include "engine/ui/AnimButton.h"
#include "engine/ui/Border.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckButton.h"
#include "engine/ui/Composite.h"
#include "engine/ui/Form.h"
#include "engine/ui/LightButton.h"
#include "engine/ui/MeltingText.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/OverlayButton.h"
#include "engine/ui/Picture.h"
#include "engine/ui/PriceText.h"
#include "engine/ui/ProgressAnim.h"
#include "engine/ui/ProgressFloat.h"
#include "engine/ui/Pyro.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/ScrollBox.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnimButton.h"
#include "engine/ui/TextBox.h"
#include "engine/ui/TextButton.h"
#include "engine/ui/TextMoney.h"
#include "engine/ui/TextureAnimation.h"
#include "support/TextRig.h"
#include "support/UiInputRig.h"

namespace {

using Engine::cControlFactory;
using Engine::hashString;

// The rigs are members, so text and input support is in place before a test body asks the factory
// for a control.
class ControlFactory : public testing::Test {
protected:
  test::TextRig rig;
  test::UiInputRig input;
};

// Every row is checked for the exact class and for both directions of the parent link: the control
// knows its parent, and the parent lists the control.
TEST_F(ControlFactory, EveryTypeNameBuildsItsClassUnderTheParent) {
  struct Case {
    const char* name;
    // std::type_index wraps a std::type_info, which cannot be copied, so that a table row can hold
    // it by value and compare it.
    std::type_index type;
  };
  // Several names may lead to one class, as four do for cMultiText. The lookup goes by the hash of
  // the whole name, so each spelling is a key of its own and needs its own row.
  const Case cases[] = {
      {"animbutton", typeid(Engine::cAnimButton)},
      {"animbtn", typeid(Engine::cAnimButton)},
      {"btn", typeid(Engine::cButton)},
      {"b", typeid(Engine::cButton)},
      {"checkbutton", typeid(Engine::cCheckButton)},
      {"checkbtn", typeid(Engine::cCheckButton)},
      {"composite", typeid(Engine::cComposite)},
      {"f", typeid(Engine::cForm)},
      {"form", typeid(Engine::cForm)},
      {"lightbutton", typeid(Engine::cLightButton)},
      {"lightbtn", typeid(Engine::cLightButton)},
      {"mt", typeid(Engine::cMultiText)},
      {"mtext", typeid(Engine::cMultiText)},
      {"multilinetext", typeid(Engine::cMultiText)},
      {"multietext", typeid(Engine::cMultiText)},
      {"overlaybutton", typeid(Engine::cOverlayButton)},
      {"overlaybtn", typeid(Engine::cOverlayButton)},
      {"picture", typeid(Engine::cPicture)},
      {"pic", typeid(Engine::cPicture)},
      {"p", typeid(Engine::cPicture)},
      {"progressfloat", typeid(Engine::cProgressFloat)},
      {"textanimbutton", typeid(Engine::cTextAnimButton)},
      {"textanimbtn", typeid(Engine::cTextAnimButton)},
      {"textline", typeid(Engine::cText)},
      {"text", typeid(Engine::cText)},
      {"t", typeid(Engine::cText)},
      {"textbox", typeid(Engine::cTextBox)},
      {"textbutton", typeid(Engine::cTextButton)},
      {"textbtn", typeid(Engine::cTextButton)},
      {"textureanimation", typeid(Engine::cTextureAnimation)},
      {"textureanim", typeid(Engine::cTextureAnimation)},
      {"pyro", typeid(Engine::cPyro)},
      {"scrollbox", typeid(Engine::cScrollBox)},
      {"listbox", typeid(Engine::cListBox)},
      {"border", typeid(Engine::cBorder)},
      {"meltingtext", typeid(Engine::cMeltingText)},
      {"pricetext", typeid(Engine::cPriceText)},
      {"progressanim", typeid(Engine::cProgressAnim)},
      {"textmoney", typeid(Engine::cTextMoney)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new parent for each row means that the child found below can only come from this create
    // call.
    Engine::cPicture parent;
    Engine::cControl* control = cControlFactory::instance().create(hashString(c.name), &parent);
    // This must be an ASSERT: applying typeid to a dereferenced null pointer throws
    // std::bad_typeid. The price is that the first name that builds nothing ends the test, and
    // later rows are not tried.
    ASSERT_NE(control, nullptr);
    // typeid of the dereferenced pointer gives the object's real class, not cControl. The match is
    // exact, so a subclass in place of the listed class would fail, where a dynamic_cast would let
    // it pass.
    EXPECT_EQ(std::type_index(typeid(*control)), c.type);
    EXPECT_EQ(control->getParent(), &parent);
    EXPECT_EQ(parent.getChildren().count(control), 1u);
  }
}

// Names are matched exactly, including case: "picture" and "text" are in the table above,
// "Picture" and "TEXT" are not. "multitext" is close to "mtext" and "multietext" but is no key
// either. The answer for an unknown hash is null, not an exception.
TEST_F(ControlFactory, UnknownOrWronglyCasedNamesBuildNothing) {
  Engine::cPicture parent;
  for (const char* name : {"nosuchcontrol", "Picture", "TEXT", "", "multitext"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(cControlFactory::instance().create(hashString(name), &parent), nullptr);
  }
  // Checked after all the names: a failed create must not leave a child behind in the parent.
  EXPECT_TRUE(parent.getChildren().empty());
}

// Registering a hash that is already taken is silently ignored. The second creator would build a
// cText, so a replacement would show up twice, in the called flag and in the class of the result.
TEST_F(ControlFactory, NameAlreadyPresentKeepsItsFirstCreator) {
  bool called = false;
  cControlFactory::instance().registerType(hashString("picture"), [&called](Engine::cView* parent) {
    called = true;
    return new Engine::cText(parent);
  });
  // With a null parent no view tree holds the control, so the unique_ptr is what deletes it.
  std::unique_ptr<Engine::cControl> control(cControlFactory::instance().create(hashString("picture"), nullptr));
  ASSERT_NE(control, nullptr);
  EXPECT_FALSE(called);
  EXPECT_EQ(std::type_index(typeid(*control)), std::type_index(typeid(Engine::cPicture)));
}

} // namespace
