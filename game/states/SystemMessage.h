#pragma once
// cSystemMessage: a notice with one OK button, shown over every dialog (its
// layout's depth). Nothing keeps it: its first OK fires the closed signal once
// and queues the message for deletion; later presses do nothing. One still
// open when the game engine shuts down is deleted then.

#include <set>

#include <boost/signals2/signal.hpp>

#include "engine/ui/Panel.h"

namespace Engine {
class cTextAnimButton;
} // namespace Engine

class cSystemMessage : public Engine::cPanel {
public:
  static constexpr const char* LAYOUT = "MainMenu/SystemMessage.xml";
  using ClosedSignal = boost::signals2::signal<void(Engine::cView*)>;

  // Loads LAYOUT (its errors pass out); the wording lies in the panel's
  // background texts, "OkButton" is optional.
  explicit cSystemMessage(Engine::cView* parent);
  ~cSystemMessage() override;

  void loadXML(const Engine::XmlNodePtr& node) override;
  // Keep the connection in a scoped member when the slot's owner may go first.
  boost::signals2::connection connectClosed(const ClosedSignal::slot_type& slot) { return closed_.connect(slot); }
  void onOk();
  // Deletes every message not deleted yet (the engine's shutdown does).
  static void releaseOpen();

  Engine::cTextAnimButton& getOkButton() const { return *ok_; }
  bool isClosed() const { return closedFlag_; }

private:
  static std::set<cSystemMessage*>& open();

  ClosedSignal closed_;
  Engine::cTextAnimButton* ok_;
  bool closedFlag_ = false;
};
