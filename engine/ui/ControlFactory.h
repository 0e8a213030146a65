#pragma once
// Engine::cControlFactory: makes a control from the name hash of its lower-case
// type name, as a child of a given view. One program-wide table, filled with every
// toolkit type before main runs; an unregistered hash creates nothing.

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace Engine {

class cControl;
class cView;

class cControlFactory {
public:
  // Builds a new control constructed with the given parent (owned by it when not null).
  using Creator = std::function<cControl*(cView* parent)>;

  // The one instance, with every toolkit type registered.
  static cControlFactory& instance();

  // Inserts the pair; a hash already present keeps its first creator.
  void registerType(uint32_t nameHash, Creator creator);
  // The new control, or null when the hash is not registered.
  cControl* create(uint32_t nameHash, cView* parent) const;
  bool isRegistered(uint32_t nameHash) const { return creators_.count(nameHash) != 0; }

private:
  cControlFactory();
  cControlFactory(const cControlFactory&) = delete;
  cControlFactory& operator=(const cControlFactory&) = delete;

  std::unordered_map<uint32_t, Creator> creators_;
};

} // namespace Engine
