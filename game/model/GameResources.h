#pragma once
// cGameResources: an amount of each of several resources (resource id of the
// configuration's resource table -> signed amount, walked in ascending id order),
// the arithmetic the game does on such sets, a change signal, a text form for
// tooltips and the save form of the level save (count, then (id, amount) pairs).

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <boost/signals2/signal.hpp>

#include "engine/core/XmlNode.h"

namespace Engine {
class cStream;
}

class cGameResources {
public:
  using Amounts = std::map<int32_t, int32_t>;
  using Signal = boost::signals2::signal<void(cGameResources*)>;

  cGameResources() = default;
  // Copies the amounts only: the copy's signal starts without connections.
  cGameResources(const cGameResources& other);
  virtual ~cGameResources() = default;

  // Operations marked "signals" fire the change signal once, with this set, after
  // the whole change (also when nothing changed).

  // The amounts become the other's; connections stay. Signals.
  cGameResources& operator=(const cGameResources& other);
  // Per entry of other: amount += a (an absent id enters at 0). Signals.
  cGameResources& operator+=(const cGameResources& other);
  // Per entry of other: amount -= a (an absent id enters at 0, ending at -a). Signals.
  cGameResources& operator-=(const cGameResources& other);
  // Per entry of other whose id this set holds above 0: amount -= a, a result of 0
  // or less becoming 1. Signals.
  cGameResources& subtractKeepOne(const cGameResources& other);
  // Every amount /= divisor, truncating toward zero; a divisor of 0 leaves the
  // amounts as they are. Signals.
  cGameResources& operator/=(const int& divisor);
  // Every amount above 0 /= divisor, a result below 1 becoming 1; a divisor of 0
  // leaves the amounts as they are. Signals.
  cGameResources& divideKeepOne(const int& divisor);
  // Every amount above 0 grows by 1. Signals.
  cGameResources& incrementPositive();
  // Removes every entry. Signals.
  void clear();

  // Adds the entry when id is absent; true when it did. No signal.
  bool insert(int32_t id, int32_t amount);

  int32_t getAmount(int32_t id) const;
  const Amounts& getAmounts() const { return amounts_; }
  // True when no entry holds a nonzero amount.
  bool isEmpty() const;
  // True when every entry (id, r) of required with r != 0 is held here with r at
  // most the amount held.
  bool isEnough(const cGameResources& required) const;
  // True when the named resource (registered in the resource table when new) is
  // held above 0.
  bool hasResource(const std::wstring& name) const;
  // Per entry in id order: the resource's name (left out with countsOnly), " ",
  // the amount in decimal, " ". Empty for an empty set.
  std::wstring toString(bool countsOnly) const;
  // The same form with the name that nameOf gives each resource id.
  std::wstring toString(const std::function<std::wstring(int32_t)>& nameOf) const;
  // What this set lacks to cover needed: per nonzero entry of needed, in id
  // order, the needed amount when this set has no entry for the id, else the
  // difference when needed exceeds the amount held.
  cGameResources shortfall(const cGameResources& needed) const;

  // Adds one entry per child with a non-empty "Name" (any element name, the
  // node's order), "Count" an int (0 when missing); the first entry of an id wins
  // and entries already held keep their amounts. A null node adds nothing. No signal.
  void loadXML(const Engine::XmlNodePtr& node);
  // The save form: count, then (id, amount) pairs in id order, 32-bit little-endian.
  virtual void save(Engine::cStream& stream) const;
  // Reads the save form and inserts each pair (no clearing, no signal). A short,
  // negative or over-long count throws cSaveFormatError before anything is added.
  virtual void load(Engine::cStream& stream);

  boost::signals2::connection connectChanged(const Signal::slot_type& slot);

private:
  void changed();

  Signal changedSignal_;
  Amounts amounts_;
};
