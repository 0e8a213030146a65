#pragma once
// An action item for the composite's tests: it notes every call into a shared
// log as "<name> <operation>", finishes or cancels when told (also inside its
// own start) and saves one int32 of its own behind the header.

#include <string>
#include <vector>

#include "game/behaviour/ActionItem.h"
#include "game/model/SaveStream.h"

namespace test {

class ProbeItem : public ActionItem {
public:
  enum class OnStart { Run, Finish, Cancel };

  ProbeItem(std::string name, std::vector<std::string>& log, OnStart onStart = OnStart::Run)
      : ActionItem(13), name_(std::move(name)), log_(log), onStart_(onStart) {}

  void start() override {
    note("start");
    ActionItem::start();
    if (onStart_ == OnStart::Finish) finish();
    if (onStart_ == OnStart::Cancel) cancel();
  }
  void stop() override { note("stop"); }
  bool update() override {
    if (!isPaused()) note("update");
    return isPaused();
  }
  void cancel() override {
    note("cancel");
    ActionItem::cancel();
  }
  void save(Engine::cStream& stream, const UnitIds& unitIds) override {
    ActionItem::save(stream, unitIds);
    cSaveStream::writeInt(stream, mark);
  }
  void load(Engine::cStream& stream, const Units& units) override {
    ActionItem::load(stream, units);
    mark = cSaveStream::readInt(stream);
  }

  int32_t mark = 0;

private:
  void note(const std::string& operation) { log_.push_back(name_ + " " + operation); }

  std::string name_;
  std::vector<std::string>& log_;
  OnStart onStart_;
};

} // namespace test
