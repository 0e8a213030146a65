// Tutorial tip records: level-file reader and save form.
#include "game/model/TutorialTip.h"

#include "engine/core/FromString.h"
#include "game/model/SaveStream.h"

// Fills a tutorial tip from level-file attributes and moves it to and from the level save. Nothing
// in the saved bytes names a field, so save and load have to go through the fields in the same
// order and widths. The owning unit comes from the object itself, not from the stream.
TutorialTip::TutorialTip(const boost::shared_ptr<cUnit>& owner) : unit(owner) {}

void TutorialTip::loadXML(const Engine::XmlNodePtr& node) {
  // Starts as the present value, so a missing attribute writes the old number back.
  int value = tipType;
  Engine::fromString(value, node->getAttribute(L"tip_type"));
  tipType = value;
  value = eventType;
  Engine::fromString(value, node->getAttribute(L"event_type"));
  eventType = value;
  Engine::fromString(start, node->getAttribute(L"start"));
  Engine::fromString(text, node->getAttribute(L"text"));
  Engine::fromString(target, node->getAttribute(L"target"));
}

void TutorialTip::save(Engine::cStream& stream) const {
  cSaveStream::writeInt(stream, tipType);
  cSaveStream::writeInt(stream, eventType);
  cSaveStream::writeFloat(stream, start);
  cSaveStream::writeByteCountedText(stream, text);
  cSaveStream::writeFloat(stream, target.x);
  cSaveStream::writeFloat(stream, target.y);
  cSaveStream::writeInt(stream, noMoneyClicks);
  cSaveStream::writeInt(stream, noWayClicks);
  cSaveStream::writeBool(stream, shown);
}

void TutorialTip::load(Engine::cStream& stream) {
  // Fields gather in a local record, so a throw halfway through leaves this tip untouched.
  TutorialTip read(unit.lock());
  read.tipType = cSaveStream::readInt(stream);
  read.eventType = cSaveStream::readInt(stream);
  read.start = cSaveStream::readFloat(stream);
  read.text = cSaveStream::readByteCountedText(stream);
  read.target.x = cSaveStream::readFloat(stream);
  read.target.y = cSaveStream::readFloat(stream);
  read.noMoneyClicks = cSaveStream::readInt(stream);
  read.noWayClicks = cSaveStream::readInt(stream);
  read.shown = cSaveStream::readBool(stream);
  read.unit = unit;
  *this = read;
}
