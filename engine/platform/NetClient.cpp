// The network client's per-frame service: connecting, the handshake and request
// exchanges, dispatching answers and pushed frames, time-outs and statistics.
#include "engine/platform/NetClient.h"

#include <ctime>

#include "engine/platform/NetAddrIn.h"

namespace Engine {
namespace {

using host::net::kErrorWouldBlock;

} // namespace

cNetClient::cNetClient(std::string host, uint16_t port, Clock clock)
    : port_(port), host_(std::move(host)), clock_(std::move(clock)) {}

cNetClient::~cNetClient() { socket_.close(); }

// Also restarts the countdown, so a period set part-way through a count runs in full from here.
void cNetClient::setStatisticsPeriod(float seconds) {
  statisticsPeriod_ = seconds;
  statisticsCountdown_ = seconds;
}

void cNetClient::queue(cNetRequest request) {
  // A request may come from an earlier connection (a retried copy): it binds
  // afresh when it becomes current, never to a descriptor that may since have
  // been closed and reused.
  request.packet.setSocket(cSocket());
  request.tunnelPacket.setSocket(cSocket());
  request.answer.unbind();
  requests_.push_back(std::move(request));
}

bool cNetClient::isConnectionLost(int error) {
  switch (error) {
  case host::net::kErrorNetworkDown:
  case host::net::kErrorNetworkReset:
  case host::net::kErrorConnectionAborted:
  case host::net::kErrorConnectionReset:
  case host::net::kErrorShutdown:
  case host::net::kErrorTimedOut: return true;
  // Would block and not connected both land here: the first is normal on a nonblocking socket, and
  // the second reaches the error callback with false.
  default: return false;
  }
}

// Only whole seconds are compared, so a phase can end up to a second early: one begun at 100.9 is
// stored as 100 and has reached 15 once the clock reads 115.
int64_t cNetClient::now() const {
  return clock_ ? clock_() : static_cast<int64_t>(std::time(nullptr));
}

// Needs a non-empty queue; callers check requests_ first.
float cNetClient::currentAge() const {
  return static_cast<float>(now() - requests_.front().sentTime);
}

void cNetClient::connect(cNetRequest& request) {
  // The address is checked first so that a refused host leaves no socket behind
  // (the connection is tried again every frame).
  const cNetAddrIn address(host_, port_);
  cSocket socket;
  if (socket.create()) {
    socket.setNonBlocking();
    socket.setNoDelay();
    // The socket is nonblocking, so the connection may still be forming when this returns. The
    // exchange methods wait for writable() before they send.
    socket.connect(address.address(), address.port());
  }
  socket_ = socket;
  request.packet.setSocket(socket_);
  request.answer.setSocket(socket_);
  // Nothing of the request has gone out on this connection yet, whatever happened
  // on an earlier one.
  request.sent = false;
  if (request.tunnel) {
    const std::string text = "CONNECT " + host_ + ":" + std::to_string(port_) + " HTTP/1.0\r\n\r\n";
    request.tunnelPacket = cNetPacketOut();
    request.tunnelPacket.write(text.data(), static_cast<int>(text.size()));
    request.tunnelPacket.setSocket(socket_);
  }
  request.sendingStarted = false;
}

void cNetClient::closeSocket() {
  socket_.close();
  // The idle packet keeps a copy of the handle; a later connection may get the
  // same descriptor number, or another file may, so the copy is dropped with any
  // frame it was part-way through.
  idlePacket_.unbind();
  idleFramePending_ = false;
}

// Serves either the current request or the idle receiver, not both, since the two read the same
// byte stream. A throw from connect() leaves the request queued and skips this frame's statistics.
void cNetClient::tick(float scaledStep) {
  if (!enabled_) return;
  // A pushed frame already begun in idlePacket_ is finished first. If a new request's answer
  // packet took over in mid-frame, it would read body bytes as a length.
  if (!requests_.empty() && !idleFramePending_) {
    cNetRequest& request = requests_.front();
    if (!socket_.isValid()) {
      connect(request);
      request.tunnelPacket.setSocket(socket_);
      request.sentTime = now();
    }
    if (!request.packet.hasSocket()) {
      // Became current on an open connection.
      request.packet.setSocket(socket_);
      request.answer.setSocket(socket_);
      request.tunnelPacket.setSocket(socket_);
      request.sentTime = now();
      request.sent = false;
      request.sendingStarted = false;
    }
    if (!handshakeDone_) handshakeExchange();
    else requestExchange();
  } else {
    idleReceive();
  }
  statisticsCountdown_ -= scaledStep;
  // The overshoot is not carried over: with a period of 1.0 and steps of 0.4 the third tick
  // reaches -0.2, updates, and starts again from 1.0.
  if (!(statisticsCountdown_ > 0.0f)) updateAverageAnswerTime();
}

// A failed handshake counts as done too. Status -1 leaves the request at the front, so the next
// tick reconnects and sends it through requestExchange().
void cNetClient::handshakeReport(int status) {
  handshakeDone_ = true;
  const cNetRequest& request = requests_.front();
  dispatchAnswer(request.argument1, request.argument2, request.handler, nullptr, status);
}

// Sends the first request, then waits for one frame, with at most one send or receive step per
// tick. handshakeSent_ belongs to the client, not to the request.
void cNetClient::handshakeExchange() {
  cNetRequest& request = requests_.front();
  if (!handshakeSent_) {
    if (socket_.writable(0, 0)) {
      const int result = request.packet.send();
      if (result == 1) {
        handshakeSent_ = true;
        request.answer.reset();
        request.answer.setSocket(socket_);
        request.receiveStart = now();
      } else if (result == -1) {
        handshakeReport(-1);
        closeSocket();
      }
      return;
    }
    // Would block only means the connection is still being made, so it is left to the time-out;
    // other errors end the handshake at once.
    const int error = socket_.lastError();
    if ((error != 0 && error != kErrorWouldBlock) || now() - request.sentTime >= kTimeoutSeconds) {
      handshakeReport(-1);
      closeSocket();
    }
    return;
  }
  if (socket_.readable()) {
    const int result = request.answer.receive();
    // The body is not examined, kind byte included: a frame with at least one byte is a success,
    // and the handler gets status 1 with a null packet.
    if (result == 1) {
      // An empty frame is the server closing the connection without an answer.
      handshakeReport(request.answer.size() == 0 ? -1 : 1);
    } else if (result == -1 && request.answer.lastError() != kErrorWouldBlock) {
      handshakeReport(-1);
    }
    return;
  }
  if (now() - request.receiveStart >= kTimeoutSeconds) handshakeReport(-1);
}

void cNetClient::requestExchange() {
  cNetRequest& request = requests_.front();
  if (!request.sent) {
    if (socket_.writable(0, 0)) {
      request.sendingStarted = true;
      const int result = request.packet.send();
      if (result == 1) {
        request.sent = true;
        request.answer.reset();
        request.receiveStart = now();
      } else if (result == -1) {
        const int error = request.packet.lastError();
        if (error != 0 && error != kErrorWouldBlock) onConnectionError(error);
      }
    } else if (now() - request.sentTime >= kTimeoutSeconds) {
      onTimeout();
    }
    return;
  }
  if (!socket_.readable()) {
    if (now() - request.receiveStart >= kTimeoutSeconds) onTimeout();
    return;
  }
  // Each call makes one receive step, so an answer with a 5-byte body needs at least two ticks:
  // one for the length, one for the body.
  const int result = request.answer.receive();
  const int error = request.answer.lastError();
  if (result == 1) {
    if (request.handler == nullptr) return;
    if (request.answer.size() == 0) {
      dispatchAnswer(request.argument1, request.argument2, request.handler, nullptr, -1);
      if (!requests_.empty() && requests_.front().retry) retryCurrent();
    } else {
      dispatchAnswer(request.argument1, request.argument2, request.handler, &request.answer, 1);
    }
  } else if (result == -1 && error != kErrorWouldBlock) {
    onConnectionError(error);
  } else if (result == 0 && isConnectionLost(error)) {
    onConnectionError(error);
  }
}

// The arguments and handler are passed by value, so they do not depend on the request staying in
// the queue. Status -1 closes the connection but does not remove the request; the caller decides
// on a retry.
void cNetClient::dispatchAnswer(void* argument1, void* argument2, cNetRequest::Handler handler,
                                cNetPacketIn* packet, int status) {
  if (status == -1) {
    if (handler != nullptr) handler(argument1, argument2, packet, -1);
    if (!requests_.empty()) recordSample(currentAge());
    closeSocket();
    return;
  }
  uint8_t kind = 0;
  if (packet != nullptr) packet->transfer(&kind, 1);
  // A pushed frame leaves the current request waiting, and receiveStart is not renewed, so pushes
  // do not extend its time-out.
  if (kind != 0) {
    if (pushCallback_) {
      pushCallback_(kind, *packet);
      packet->reset();
    }
    return;
  }
  // The handler must run before pop_front(), because packet points into the request being removed.
  // Requests the handler queues go to the back, so the front is still the answered one.
  if (handler != nullptr) handler(argument1, argument2, packet, status);
  if (!requests_.empty()) {
    recordSample(currentAge());
    requests_.pop_front();
  }
}

// The handler hears -1 before the socket is closed. No answer-time sample is recorded on this
// path.
void cNetClient::onTimeout() {
  const cNetRequest& request = requests_.front();
  if (request.handler != nullptr) request.handler(request.argument1, request.argument2, nullptr, -1);
  closeSocket();
  if (requests_.empty()) return;
  if (requests_.front().retry) retryCurrent();
  else requests_.pop_front();
}

// The queue is emptied before the callback, so requests queued from inside it survive.
void cNetClient::onConnectionError(int error) {
  const bool lost = isConnectionLost(error);
  closeSocket();
  requests_.clear();
  if (errorCallback_) errorCallback_(lost);
}

void cNetClient::retryCurrent() {
  // The copy must come before clear(), which destroys the original and also drops the requests
  // queued behind it. The callback's reference is valid only during the call.
  cNetRequest copy = requests_.front();
  requests_.clear();
  if (retryCallback_) retryCallback_(copy);
}

void cNetClient::idleReceive() {
  // Set before the outcome is known: when receive() returns 0 it stays set, so the next tick comes
  // back here even if a request has been queued meanwhile.
  idleFramePending_ = true;
  if (!idlePacket_.hasSocket()) {
    idlePacket_.setSocket(socket_);
    idlePacket_.reset();
  }
  if (!socket_.readable()) {
    // Stay on the idle frame only while one is on its way.
    idleFramePending_ = idlePacket_.isPartial();
    return;
  }
  const int result = idlePacket_.receive();
  if (result == 1) {
    idleFramePending_ = false;
    if (idlePacket_.size() == 0) {
      // The server closed the connection.
      closeSocket();
      return;
    }
    uint8_t kind = 0;
    idlePacket_.transfer(&kind, 1);
    if (kind != 0) {
      if (pushCallback_) {
        pushCallback_(kind, idlePacket_);
        idlePacket_.reset();
      }
    } else if (!requests_.empty()) {
      requests_.pop_front();
    }
  } else if (result == 0 && isConnectionLost(idlePacket_.lastError())) {
    idleFramePending_ = false;
  }
}

void cNetClient::recordSample(float seconds) {
  // Averaging a full array also empties it, which keeps the index below kMaxSamples.
  if (sampleCount_ == kMaxSamples) {
    updateAverageAnswerTime();
    return;
  }
  samples_[sampleCount_++] = seconds;
}

void cNetClient::updateAverageAnswerTime() {
  float sum = 0.0f;
  int count = sampleCount_;
  for (int i = 0; i < sampleCount_; ++i) sum += samples_[i];
  // The unfinished request counts with its age so far, so a slow answer shows before it arrives:
  // samples of 2 and 4 seconds and a current age of 6 give 4. The handshake does not set
  // sendingStarted.
  if (!requests_.empty() && requests_.front().sendingStarted) {
    sum += currentAge();
    ++count;
  }
  // With nothing to average the previous value stands, which also avoids dividing by zero.
  if (count != 0) averageAnswerTime_ = sum / static_cast<float>(count);
  statisticsCountdown_ = statisticsPeriod_;
  sampleCount_ = 0;
}

} // namespace Engine
