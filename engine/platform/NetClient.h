#pragma once
// Engine::cNetClient: a single-connection TCP client for a request/answer protocol
// with messages the server sends on its own. The frame loop calls tick() once per
// frame; nothing in the game creates a client, so it stays dormant.
//
// Requests are served one at a time, first queued first. The connection opens
// (nonblocking) when a request becomes current and no connection is open. Each
// phase of a request, sending and waiting for the answer, times out after 15
// seconds of wall-clock time. Answers arrive as frames (see cNetPacketIn) whose
// first body byte is the kind: 0 answers the current request, any other value is a
// message pushed by the server. The first exchange on a client is the handshake.
// No call blocks; the host must be a numeric IPv4 address (no name look-up).

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <utility>

#include "engine/platform/NetRequest.h"
#include "engine/platform/Socket.h"

namespace Engine {

class cNetClient {
public:
  // Whole seconds of the system clock; injectable so tests need not wait.
  using Clock = std::function<int64_t()>;
  // Hears a request that ended without an answer (time-out, closed connection)
  // while its retry flag was set; the queue has been emptied first, so the
  // callback may queue the request (or a copy of it) again.
  using RetryCallback = std::function<void(cNetRequest& request)>;
  // Hears a failed connection; every queued request has been dropped unheard.
  // connectionLost is true for the codes of isConnectionLost.
  using ErrorCallback = std::function<void(bool connectionLost)>;
  // Hears a frame the server sent on its own: its kind (not 0) and the packet, read
  // position just after the kind byte. The packet is reset afterwards.
  using PushCallback = std::function<void(uint8_t kind, cNetPacketIn& packet)>;

  // Both phases of a request (sending, waiting for the answer) end after this.
  static constexpr int64_t kTimeoutSeconds = 15;
  // Answer-time samples kept between two updates of the average.
  static constexpr int kMaxSamples = 10;

  // host: the server's dotted IPv4 address, checked when the connection opens.
  // An empty clock uses std::time. The client starts enabled.
  cNetClient(std::string host, uint16_t port, Clock clock = Clock());
  // Closes the connection; no handler is called.
  ~cNetClient();
  cNetClient(const cNetClient&) = delete;
  cNetClient& operator=(const cNetClient&) = delete;

  // A disabled client does nothing in tick(), not even its statistics.
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  void setRetryCallback(RetryCallback callback) { retryCallback_ = std::move(callback); }
  void setErrorCallback(ErrorCallback callback) { errorCallback_ = std::move(callback); }
  void setPushCallback(PushCallback callback) { pushCallback_ = std::move(callback); }
  // Seconds of scaled game time between two updates of the average answer time
  // (0 updates it every tick); the countdown starts over.
  void setStatisticsPeriod(float seconds);

  // Appends a request. The request is bound to the connection when it becomes
  // current, and its packet is then sent from its first byte.
  void queue(cNetRequest request);

  // One frame's service; scaledStep is the frame timer's scaled step in seconds.
  // Throws std::invalid_argument when a connection must be opened and the host is
  // not a numeric address; nothing is left open then.
  void tick(float scaledStep);

  // Winsock errors that mean the connection was lost: 10050, 10052, 10053, 10054,
  // 10058 and 10060.
  static bool isConnectionLost(int error);

  size_t requestCount() const { return requests_.size(); }
  // The current request, or null when none is queued.
  const cNetRequest* currentRequest() const { return requests_.empty() ? nullptr : &requests_.front(); }
  bool isConnected() const { return socket_.isValid(); }
  bool isHandshakeDone() const { return handshakeDone_; }
  // Seconds; 0 until the first update that had samples.
  float averageAnswerTime() const { return averageAnswerTime_; }
  int sampleCount() const { return sampleCount_; }

private:
  int64_t now() const;
  // Seconds since the current request's sending phase began.
  float currentAge() const;
  void connect(cNetRequest& request);
  // Closes the connection and forgets everything bound to it outside the requests.
  void closeSocket();
  void handshakeExchange();
  void handshakeReport(int status);
  void requestExchange();
  void dispatchAnswer(void* argument1, void* argument2, cNetRequest::Handler handler, cNetPacketIn* packet,
                      int status);
  void onTimeout();
  void onConnectionError(int error);
  // Copies the current request, empties the queue and hands the copy to the retry callback.
  void retryCurrent();
  void idleReceive();
  void recordSample(float seconds);
  void updateAverageAnswerTime();

  std::list<cNetRequest> requests_;
  cSocket socket_;
  uint16_t port_;
  std::string host_;
  bool handshakeDone_ = false;
  bool handshakeSent_ = false;
  bool idleFramePending_ = false;
  cNetPacketIn idlePacket_;
  bool enabled_ = true;
  RetryCallback retryCallback_;
  ErrorCallback errorCallback_;
  PushCallback pushCallback_;
  int sampleCount_ = 0;
  float samples_[kMaxSamples] = {};
  float averageAnswerTime_ = 0.0f;
  float statisticsCountdown_ = 0.0f;
  float statisticsPeriod_ = 0.0f;
  Clock clock_;
};

} // namespace Engine
