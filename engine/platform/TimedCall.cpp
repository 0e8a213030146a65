// Timed calls and their registry (see TimedCall.h).
#include "engine/platform/TimedCall.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/platform/Timer.h"

namespace Engine {
namespace {

// Created on first use, destroyed at process exit.
std::set<cTimedCall*>& records() {
  static std::set<cTimedCall*> set;
  return set;
}

uint64_t nextSerial() {
  static uint64_t serial = 0;
  return ++serial;
}

} // namespace

cTimedCall::cTimedCall(float delay, Function function, void* argument)
    : delay_(delay), function_(function), argument_(argument), serial_(nextSerial()) {}

cTimedCall* cTimedCall::schedule(float delay, Function function, void* argument) {
  auto* record = new cTimedCall(delay, function, argument);
  records().insert(record);
  return record;
}

cTimedCall::~cTimedCall() { records().erase(this); }

const std::set<cTimedCall*>& cTimedCall::registry() { return records(); }

bool cTimedCall::advance() {
  cTimer* timer = cTimer::getInstance();
  if (timer == nullptr) throw std::logic_error("Timed calls are ticked without a frame timer.");
  elapsed_ += timer->getScaledDelta();
  return elapsed_ >= delay_;
}

void cTimedCall::fire() const {
  if (function_ != nullptr) function_(argument_);
}

bool cTimedCall::tick() {
  if (!advance()) return false;
  fire();
  return true;
}

void cTimedCall::tickAll() {
  using Entry = std::pair<cTimedCall*, uint64_t>; // record and its serial
  std::set<cTimedCall*>& live = records();
  // A function that runs may schedule or delete calls; the walk goes over a copy
  // and skips entries that are no longer the record they were.
  const auto isLive = [&live](const Entry& entry) {
    return live.count(entry.first) != 0 && entry.first->serial_ == entry.second;
  };

  std::vector<Entry> walk;
  walk.reserve(live.size());
  for (cTimedCall* record : live) walk.emplace_back(record, record->serial_);

  struct Flush {
    std::vector<Entry> fired;
    decltype(isLive)& alive;
    ~Flush() {
      for (const Entry& entry : fired)
        if (alive(entry)) delete entry.first;
    }
  } flush{{}, isLive};

  for (const Entry& entry : walk) {
    if (!isLive(entry)) continue;
    if (entry.first->advance()) {
      flush.fired.push_back(entry);
      entry.first->fire();
    }
  }
}

} // namespace Engine
