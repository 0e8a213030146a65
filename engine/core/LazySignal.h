#pragma once
// Engine::cLazySignal: a boost.signals2 signal made when a slot first connects.
// A signal costs about ten heap blocks to construct, and every view carries
// several that most views never connect: controls made and dropped every frame
// (particle-effect copies, say) paid for them each time. Firing one that was
// never connected does nothing. Offers the members the engine uses.

#include <memory>
#include <utility>

#include <boost/signals2/signal.hpp>

namespace Engine {

template <class Signature>
class cLazySignal {
public:
  using Impl = boost::signals2::signal<Signature>;
  using slot_type = typename Impl::slot_type;

  cLazySignal() = default;
  // Like the signal itself, neither copied nor moved: slots stay with their owner.
  cLazySignal(const cLazySignal&) = delete;
  cLazySignal& operator=(const cLazySignal&) = delete;

  template <class... Args>
  boost::signals2::connection connect(Args&&... args) {
    if (!impl_) impl_ = std::make_unique<Impl>();
    return impl_->connect(std::forward<Args>(args)...);
  }
  template <class... Args>
  void operator()(Args&&... args) {
    if (impl_) (*impl_)(std::forward<Args>(args)...);
  }
  bool empty() const { return !impl_ || impl_->empty(); }
  std::size_t num_slots() const { return impl_ ? impl_->num_slots() : 0; }
  void disconnect_all_slots() {
    if (impl_) impl_->disconnect_all_slots();
  }

private:
  std::unique_ptr<Impl> impl_;
};

} // namespace Engine
