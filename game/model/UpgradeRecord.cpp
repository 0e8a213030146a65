// Upgrade levels of unit types: data and save forms.
#include "game/model/UpgradeRecord.h"

#include <string>

#include "engine/core/FromString.h"
#include "game/model/SaveStream.h"

namespace {

// An absent attribute leaves value as it was, so callers put the wanted default into it
// beforehand.
template <class T>
void readAttribute(const Engine::XmlNodePtr& node, const wchar_t* name, T& value) {
  Engine::fromString(value, node->getAttribute(name));
}

} // namespace

// The fields carry no names or tags, so load must read them in this order and with these types;
// change both together.
void UpgradeRecord::save(Engine::cStream& stream) const {
  cSaveStream::writeInt(stream, FreeCell);
  cSaveStream::writeFloat(stream, UpgradeTime);
  cSaveStream::writeFloat(stream, ProduceTime);
  cSaveStream::writeFloat(stream, AutoProduceTime);
  cSaveStream::writeInt(stream, Selection);
  UpIn.save(stream);
  ResIn.save(stream);
  ResOut.save(stream);
  AutoResOut.save(stream);
  RepairRes.save(stream);
}

// Fields are overwritten as they are read, so a throw halfway leaves the record partly loaded.
void UpgradeRecord::load(Engine::cStream& stream) {
  FreeCell = cSaveStream::readInt(stream);
  UpgradeTime = cSaveStream::readFloat(stream);
  ProduceTime = cSaveStream::readFloat(stream);
  AutoProduceTime = cSaveStream::readFloat(stream);
  Selection = cSaveStream::readInt(stream);
  UpIn.load(stream);
  ResIn.load(stream);
  ResOut.load(stream);
  AutoResOut.load(stream);
  RepairRes.load(stream);
}

// A field added to the class needs a line here too, or overrides start without the type's value.
void UpgradeRecord::copyTo(UpgradeRecord& other) const {
  other.FreeCell = FreeCell;
  other.UpgradeTime = UpgradeTime;
  other.ProduceTime = ProduceTime;
  other.AutoProduceTime = AutoProduceTime;
  other.Selection = Selection;
  other.UpIn = UpIn;
  other.ResIn = ResIn;
  other.ResOut = ResOut;
  other.AutoResOut = AutoResOut;
  other.RepairRes = RepairRes;
}

void UpgradeRecord::loadXML(const Engine::XmlNodePtr& node) {
  // Starting from 2 and not from FreeCell means an override that held 0 and lacks the attribute
  // ends at 2.
  int freeCell = 2;
  readAttribute(node, L"FreeCell", freeCell);
  FreeCell = freeCell;
  readAttribute(node, L"UpgradeTime", UpgradeTime);
  readAttribute(node, L"ProduceTime", ProduceTime);
  readAttribute(node, L"AutoProduceTime", AutoProduceTime);
  // Unlike FreeCell, this starts from the held value, so a copied Selection survives a missing
  // attribute.
  int selection = Selection;
  readAttribute(node, L"Selection", selection);
  Selection = selection;
  loadTimesAndResources(node);
}

// Reads UpgradeTime itself for callers that use it alone; after loadXML the second reading gives
// the same value.
void UpgradeRecord::loadTimesAndResources(const Engine::XmlNodePtr& node) {
  readAttribute(node, L"UpgradeTime", UpgradeTime);
  const std::pair<const wchar_t*, cGameResources*> sets[] = {
      {L"UpIn", &UpIn}, {L"ResIn", &ResIn}, {L"ResOut", &ResOut},
      {L"AutoResOut", &AutoResOut}, {L"RepairRes", &RepairRes}};
  for (const auto& set : sets) {
    Engine::XmlNodePtr child;
    if (node->getChild(set.first, child)) set.second->loadXML(child);
  }
}
