// The control factory and its table of toolkit type names; see ControlFactory.h.
#include "engine/ui/ControlFactory.h"

#include <initializer_list>
#include <string>

#include "engine/core/TextUtils.h"
#include "engine/ui/AnimButton.h"
#include "engine/ui/Border.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckButton.h"
#include "engine/ui/Composite.h"
#include "engine/ui/Form.h"
#include "engine/ui/LightButton.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/MeltingText.h"
#include "engine/ui/MultiText.h"
#include "engine/ui/OverlayButton.h"
#include "engine/ui/Picture.h"
#include "engine/ui/PriceText.h"
#include "engine/ui/ProgressAnim.h"
#include "engine/ui/ProgressFloat.h"
#include "engine/ui/Pyro.h"
#include "engine/ui/ScrollBox.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAnimButton.h"
#include "engine/ui/TextBox.h"
#include "engine/ui/TextButton.h"
#include "engine/ui/TextMoney.h"
#include "engine/ui/TextureAnimation.h"

namespace Engine {
namespace {

// Instantiated once per control type, so the table can hold plain functions with one signature. T
// must derive from cControl and be constructible from the parent alone.
template <class T>
cControl* make(cView* parent) {
  return new T(parent);
}

// Fills the table before main, so no caller ever sees it partly built.
[[maybe_unused]] const cControlFactory& filledAtStart = cControlFactory::instance();

} // namespace

cControlFactory& cControlFactory::instance() {
  // Built on the first call, so a static initialiser elsewhere that gets here before filledAtStart
  // still finds the full table.
  static cControlFactory factory;
  return factory;
}

cControlFactory::cControlFactory() {
  // Registers one creator under several spellings. The names must be lower case because cForm
  // lower-cases a class attribute before hashing it: "AnimBtn" becomes "animbtn" and finds
  // cAnimButton.
  auto add = [this](std::initializer_list<const char*> names, Creator creator) {
    for (const char* name : names) registerType(hashString(name), creator);
  };
  add({"animbutton", "animbtn"}, make<cAnimButton>);
  add({"btn", "b"}, make<cButton>);
  add({"checkbutton", "checkbtn"}, make<cCheckButton>);
  add({"composite"}, make<cComposite>);
  // Forms are in the table themselves, so a form nested in a layout is built by the same
  // cForm::loadXML, recursively.
  add({"f", "form"}, make<cForm>);
  add({"lightbutton", "lightbtn"}, make<cLightButton>);
  // "multietext" is a name layouts use beside "multilinetext".
  add({"mt", "mtext", "multilinetext", "multietext"}, make<cMultiText>);
  add({"overlaybutton", "overlaybtn"}, make<cOverlayButton>);
  add({"picture", "pic", "p"}, make<cPicture>);
  add({"progressfloat"}, make<cProgressFloat>);
  add({"textanimbutton", "textanimbtn"}, make<cTextAnimButton>);
  add({"textline", "text", "t"}, make<cText>);
  add({"textbox"}, make<cTextBox>);
  add({"textbutton", "textbtn"}, make<cTextButton>);
  add({"textureanimation", "textureanim"}, make<cTextureAnimation>);

  // A lambda stands in for make here because this constructor is also passed a string.
  add({"pyro"}, [](cView* parent) -> cControl* { return new cPyro(parent, std::string()); });
  add({"scrollbox"}, make<cScrollBox>);
  add({"listbox"}, make<cListBox>);
  add({"border"}, make<cBorder>);
  add({"meltingtext"}, [](cView* parent) -> cControl* { return new cMeltingText(parent, std::string()); });
  add({"pricetext"}, make<cPriceText>);
  add({"progressanim"}, make<cProgressAnim>);
  add({"textmoney"}, make<cTextMoney>);
}

// emplace leaves an existing entry alone, so a toolkit type cannot be overridden later, and a name
// whose hash collides with an earlier one is dropped silently.
void cControlFactory::registerType(uint32_t nameHash, Creator creator) {
  creators_.emplace(nameHash, std::move(creator));
}

cControl* cControlFactory::create(uint32_t nameHash, cView* parent) const {
  // find, unlike operator[], adds no empty creator for an unknown hash; calling one would throw.
  // cForm::loadXML skips the element on null.
  auto it = creators_.find(nameHash);
  return it == creators_.end() ? nullptr : it->second(parent);
}

} // namespace Engine
