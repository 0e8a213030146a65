// Resource amounts: arithmetic, text form, data and save forms.
#include "game/model/GameResources.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/FromString.h"
#include "engine/core/String.h"
#include "game/model/GameConfig.h"
#include "game/model/SaveStream.h"

namespace {

// The largest amount of a resource a level file or a level save may give.
// Sums and differences of amounts saturate at the int range, so a stock
// grown by many such amounts stays a number.
constexpr int32_t kAmountLimit = 1000000000;

// Takes 64 bits so that callers can compute the exact result first and clamp it afterwards:
// 2147483647 + 1 arrives as 2147483648 and leaves as 2147483647, where a 32-bit sum would already
// have overflowed.
int32_t saturate(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// Widening one operand is enough, since the other is promoted before the addition.
int32_t plus(int32_t a, int32_t b) { return saturate(int64_t{a} + b); }
int32_t minus(int32_t a, int32_t b) { return saturate(int64_t{a} - b); }

bool withinLimit(int32_t amount) { return amount >= -kAmountLimit && amount <= kAmountLimit; }

} // namespace

// A boost signal cannot be copied, so a defaulted copy constructor would be deleted; only the map
// is passed on here.
cGameResources::cGameResources(const cGameResources& other) : amounts_(other.amounts_) {}

cGameResources& cGameResources::operator=(const cGameResources& other) {
  if (this != &other) amounts_ = other.amounts_;
  changed();
  return *this;
}

cGameResources& cGameResources::operator+=(const cGameResources& other) {
  // The subscript creates a missing entry at 0. Such an entry stays in the map even if its sum is
  // 0, so toString and save still include it.
  for (const auto& entry : other.amounts_) amounts_[entry.first] = plus(amounts_[entry.first], entry.second);
  changed();
  return *this;
}

cGameResources& cGameResources::operator-=(const cGameResources& other) {
  // Nothing stops at zero here: 3 minus 5 is stored as -2. A caller that must not overdraw has to
  // ask isEnough first.
  for (const auto& entry : other.amounts_) amounts_[entry.first] = minus(amounts_[entry.first], entry.second);
  changed();
  return *this;
}

cGameResources& cGameResources::subtractKeepOne(const cGameResources& other) {
  for (const auto& entry : other.amounts_) {
    const auto held = amounts_.find(entry.first);
    // Uses find rather than the subscript so that an id not held stays absent. Holding 5, a cost
    // of 7 gives -2 and so leaves 1, while a holding of 0 stays 0.
    if (held == amounts_.end() || held->second <= 0) continue;
    held->second = minus(held->second, entry.second);
    if (held->second <= 0) held->second = 1;
  }
  changed();
  return *this;
}

cGameResources& cGameResources::operator/=(const int& divisor) {
  if (divisor != 0) {
    // Divides in 64 bits because INT32_MIN / -1 is 2147483648, which does not fit an int; it
    // saturates to INT32_MAX.
    for (auto& entry : amounts_) entry.second = saturate(int64_t{entry.second} / divisor);
  }
  changed();
  return *this;
}

cGameResources& cGameResources::divideKeepOne(const int& divisor) {
  if (divisor != 0) {
    for (auto& entry : amounts_) {
      if (entry.second <= 0) continue;
      entry.second = saturate(int64_t{entry.second} / divisor);
      // Catches small amounts (5 / 10 gives 0, stored as 1) and also negative divisors (6 / -2
      // gives -3, stored as 1).
      if (entry.second < 1) entry.second = 1;
    }
  }
  changed();
  return *this;
}

cGameResources& cGameResources::incrementPositive() {
  for (auto& entry : amounts_) {
    if (entry.second > 0) entry.second = plus(entry.second, 1);
  }
  changed();
  return *this;
}

void cGameResources::clear() {
  amounts_.clear();
  changed();
}

// An emplace on a held id changes nothing, which is what lets loadXML and load keep the first
// amount.
bool cGameResources::insert(int32_t id, int32_t amount) { return amounts_.emplace(id, amount).second; }

int32_t cGameResources::getAmount(int32_t id) const {
  const auto found = amounts_.find(id);
  return found == amounts_.end() ? 0 : found->second;
}

bool cGameResources::isEmpty() const {
  // Looks at the values, not the map's size, because arithmetic can leave entries of 0 behind.
  for (const auto& entry : amounts_) {
    if (entry.second != 0) return false;
  }
  return true;
}

bool cGameResources::isEnough(const cGameResources& required) const {
  for (const auto& entry : required.amounts_) {
    // Without this skip, a requirement of 0 would fail for an absent id or a negative holding.
    if (entry.second == 0) continue;
    const auto held = amounts_.find(entry.first);
    if (held == amounts_.end() || entry.second > held->second) return false;
  }
  return true;
}

bool cGameResources::hasResource(const std::wstring& name) const {
  return getAmount(getGameConfig().getResourceNames().getId(name)) > 0;
}

std::wstring cGameResources::toString(bool countsOnly) const {
  // The explicit std::function selects the other overload: a bare captureless lambda also converts
  // to bool, through a function pointer, making the call ambiguous. The empty name keeps its
  // space, so an amount of 5 reads " 5 ".
  if (countsOnly) return toString(std::function<std::wstring(int32_t)>([](int32_t) { return std::wstring(); }));
  const NameIdMap& names = getGameConfig().getResourceNames();
  return toString(std::function<std::wstring(int32_t)>([&names](int32_t id) { return names.getName(id); }));
}

std::wstring cGameResources::toString(const std::function<std::wstring(int32_t)>& nameOf) const {
  std::wstring text;
  for (const auto& entry : amounts_) text += nameOf(entry.first) + L" " + std::to_wstring(entry.second) + L" ";
  return text;
}

void cGameResources::loadXML(const Engine::XmlNodePtr& node) {
  if (!node) return;
  Engine::XmlNodeList children;
  node->getChildren(children);
  NameIdMap& names = getGameConfig().getResourceNames();
  for (const auto& child : children) {
    const std::wstring& name = child->getAttribute(L"Name");
    if (name.empty()) continue;
    int count = 0;
    Engine::fromString(count, child->getAttribute(L"Count"));
    // Checked before getId, so a refused entry does not register its name.
    if (!withinLimit(count)) {
      throw Engine::cString<std::string>("resource \"" + Engine::toNarrow(name) + "\" has the count " +
                                         std::to_string(count) + ", outside -" + std::to_string(kAmountLimit) +
                                         " to " + std::to_string(kAmountLimit));
    }
    insert(names.getId(name), count);
  }
}

void cGameResources::save(Engine::cStream& stream) const {
  cSaveStream::writeInt(stream, static_cast<int32_t>(amounts_.size()));
  for (const auto& entry : amounts_) {
    cSaveStream::writeInt(stream, entry.first);
    cSaveStream::writeInt(stream, entry.second);
  }
}

void cGameResources::load(Engine::cStream& stream) {
  // The 8 is the size of one pair, two 32-bit integers as save writes them.
  const int32_t count = cSaveStream::readCount(stream, 8);
  // Pairs are gathered first and inserted after the loop, so a read that throws partway leaves the
  // set untouched.
  std::vector<std::pair<int32_t, int32_t>> pairs;
  pairs.reserve(static_cast<size_t>(count));
  for (int32_t n = 0; n < count; ++n) {
    const int32_t id = cSaveStream::readInt(stream);
    const int32_t amount = cSaveStream::readInt(stream);
    if (!withinLimit(amount)) {
      cSaveStream::refuse(stream, "resource amount " + std::to_string(amount) + " outside -" +
                                      std::to_string(kAmountLimit) + " to " + std::to_string(kAmountLimit));
    }
    pairs.emplace_back(id, amount);
  }
  for (const auto& pair : pairs) insert(pair.first, pair.second);
}

boost::signals2::connection cGameResources::connectChanged(const Signal::slot_type& slot) {
  return changedSignal_.connect(slot);
}

// Slots run inside the changing call, before it returns. A slot that calls a signalling operation
// on the same set re-enters here.
void cGameResources::changed() { changedSignal_(this); }

// Applies the same tests as isEnough, so the result has no entries exactly when isEnough(needed)
// is true. Needing 10 while holding 4 gives 6; holding -3 gives 13.
cGameResources cGameResources::shortfall(const cGameResources& needed) const {
  cGameResources missing;
  for (const auto& entry : needed.amounts_) {
    if (entry.second == 0) continue;
    const auto held = amounts_.find(entry.first);
    if (held == amounts_.end()) {
      missing.insert(entry.first, entry.second);
    } else if (entry.second > held->second) {
      missing.insert(entry.first, minus(entry.second, held->second));
    }
  }
  return missing;
}
