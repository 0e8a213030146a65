// The network client against a loopback server on 127.0.0.1 (ephemeral port,
// driven by the test between ticks, every wait bounded): framing, the handshake and
// its failures, pushed frames, time-outs on an injected clock, retries, truncated
// frames, a peer that resets, statistics, host validation.
#include "engine/platform/NetClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/platform/NetAddrIn.h"
#include "support/HangGuard.h"
#include "support/LoopbackServer.h"

namespace {

using Engine::cNetClient;
using Engine::cNetPacketIn;
using Engine::cNetRequest;
using test::LoopbackServer;

// One entry for each handler call. The packet flag is kept apart from the body because an answer
// with only a kind byte also has an empty body.
struct Outcome {
  int status;
  bool packet;
  std::string body; // what was left to read after the kind byte
  void* tag;
};

// The client has already consumed the kind byte, so size() is what remains. The string is cut to
// what transfer really gave, and a negative result leaves it empty.
std::string readRest(cNetPacketIn& packet) {
  std::string rest(static_cast<size_t>(packet.size()), '\0');
  const int got = packet.transfer(&rest[0], packet.size());
  rest.resize(static_cast<size_t>(got > 0 ? got : 0));
  return rest;
}

// The first argument is the fixture's vector and the second is only stored, to show that it comes
// back as given. The body is copied during the call, so no packet pointer is kept.
void recordOutcome(void* argument1, void* argument2, cNetPacketIn* packet, int status) {
  auto* outcomes = static_cast<std::vector<Outcome>*>(argument1);
  outcomes->push_back({status, packet != nullptr, packet ? readRest(*packet) : std::string(), argument2});
}

std::string outContents(const Engine::cNetPacketOut& packet) {
  return std::string(reinterpret_cast<const char*>(packet.data()), static_cast<size_t>(packet.size()));
}

// Descriptors this process has open.
int openDescriptors() {
  // The count includes the entries "." and ".." and the descriptor opendir itself uses. It is
  // therefore too high by a fixed amount and only good for comparing two calls.
  int count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
  }
  return count;
}

// The default SIGPIPE action for the scope: a send that raised it would end the
// test program instead of passing unnoticed.
class DefaultSigpipe {
public:
  // std::signal returns the handler it replaces, which the destructor puts back.
  DefaultSigpipe() { previous_ = std::signal(SIGPIPE, SIG_DFL); }
  ~DefaultSigpipe() { std::signal(SIGPIPE, previous_); }

private:
  void (*previous_)(int) = SIG_DFL;
};

// Only its address matters: it is the second handler argument of each request.
int tagValue = 42;

class NetClient : public testing::Test {
protected:
  void SetUp() override { start(); }

  // A fresh server and a fresh client connecting to it (or to port when given).
  void start(int backlog = 8, uint16_t port = 0) {
    // The old client goes before its server and before the records are cleared, so whatever it
    // does on the way out cannot show up in the new run.
    client.reset();
    server = std::make_unique<LoopbackServer>(backlog);
    outcomes.clear();
    pushes.clear();
    errors.clear();
    retried.clear();
    now = 1000;
    // The clock reads the fixture's field, so a test makes time pass by adding seconds to it. Real
    // time spent in sleeps never brings a time-out nearer.
    client = std::make_unique<cNetClient>("127.0.0.1", port != 0 ? port : server->port(), [this] { return now; });
    // A period so long that the countdown plays no part unless a test sets a shorter one.
    client->setStatisticsPeriod(1.0e6f);
    // A push is kept as its kind and its body, so kind 7 with "news" becomes "7:news".
    client->setPushCallback([this](uint8_t kind, cNetPacketIn& packet) {
      pushes.push_back(std::to_string(kind) + ":" + readRest(packet));
    });
    client->setErrorCallback([this](bool lost) { errors.push_back(lost); });
    client->setRetryCallback([this](cNetRequest& request) { retried.push_back(request.text); });
  }

  cNetRequest request(const std::string& bytes, bool retry = false) {
    cNetRequest made;
    // The bytes go in without a length in front; only frames from the server carry one.
    made.packet.write(bytes.data(), static_cast<int>(bytes.size()));
    made.handler = &recordOutcome;
    made.argument1 = &outcomes;
    made.argument2 = &tagValue;
    made.retry = retry;
    // The label is cut to 16 bytes because some tests send requests of 16 MiB.
    made.text = bytes.substr(0, 16);
    return made;
  }

  // Ticks (with a scaled step of 0) until done() holds; false after the hang
  // guard's time (the loopback's bytes and connections are the kernel's, so
  // only a hang of the client lasts that long).
  bool tickUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kHangGuardMs);
    while (std::chrono::steady_clock::now() < giveUp) {
      // At least one tick comes before the condition is looked at. The limit runs on the steady
      // clock, not on the injected one, so changing now cannot end the wait.
      client->tick(0.0f);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Ticks the client this many times, 1 ms apart.
  void tickFor(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      client->tick(0.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Ticks the client while the server reads count bytes; returns what arrived
  // (less only after the hang guard's time).
  std::string serverReads(size_t count) {
    std::string got;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(test::kHangGuardMs);
    while (got.size() < count && std::chrono::steady_clock::now() < giveUp) {
      client->tick(0.0f);
      // Client and server share this thread, so each read follows a tick that may send more.
      // Asking only for the missing bytes leaves extra ones in the socket, where silent() can find
      // them.
      got += server->read(count - got.size(), 1);
    }
    return got;
  }

  // Opens the connection with a first request that the server answers.
  void handshake() {
    // An ASSERT that fails in here leaves only this helper, and the calling test goes on. The time
    // of this answer remains in the client as its first statistics sample, though the outcome is
    // cleared.
    client->queue(request("hello"));
    client->tick(0.0f);
    ASSERT_TRUE(server->accept());
    ASSERT_EQ(serverReads(5), "hello");
    ASSERT_TRUE(server->write(LoopbackServer::frame(0, "welcome")));
    ASSERT_TRUE(tickUntil([this] { return !outcomes.empty(); }));
    ASSERT_EQ(outcomes[0].status, 1);
    outcomes.clear();
  }

  // Queues a request that the server reads and answers with payload after
  // `seconds` of the injected clock; returns the outcome.
  Outcome exchange(const std::string& asked, const std::string& payload, int seconds = 0) {
    client->queue(request(asked));
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value.
    EXPECT_EQ(serverReads(asked.size()), asked);
    // The clock moves after the request has arrived and before the answer is written, so the
    // measured answer time is exactly the given seconds.
    now += seconds;
    EXPECT_TRUE(server->write(LoopbackServer::frame(0, payload)));
    EXPECT_TRUE(tickUntil([this] { return !outcomes.empty(); }));
    // Status 0 is neither success (1) nor failure (-1), so a missing outcome fails the caller's
    // check instead of reading an empty vector.
    const Outcome got = outcomes.empty() ? Outcome{0, false, "<none>", nullptr} : outcomes.back();
    outcomes.clear();
    return got;
  }

  std::unique_ptr<LoopbackServer> server;
  std::unique_ptr<cNetClient> client;
  int64_t now = 1000;
  std::vector<Outcome> outcomes;
  std::vector<std::string> pushes;
  std::vector<bool> errors;
  std::vector<std::string> retried;
};

// The first answer on a new client is taken as the handshake: the handler hears success but gets
// no packet. Later answers are handed over with their body.
TEST_F(NetClient, HandshakeAnswerEndsTheFirstRequestAndKeepsTheConnection) {
  EXPECT_FALSE(client->isHandshakeDone());
  client->queue(request("hello"));
  client->tick(0.0f);
  ASSERT_TRUE(server->accept());
  ASSERT_EQ(serverReads(5), "hello") << "the request goes out exactly as written";
  ASSERT_TRUE(server->write(LoopbackServer::frame(0, "welcome")));
  ASSERT_TRUE(tickUntil([this] { return !outcomes.empty(); }));

  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].status, 1);
  EXPECT_FALSE(outcomes[0].packet) << "the handshake reports without its answer";
  EXPECT_EQ(outcomes[0].tag, &tagValue);
  EXPECT_TRUE(client->isHandshakeDone());
  EXPECT_TRUE(client->isConnected());
  EXPECT_EQ(client->requestCount(), 0u);
  // Nothing follows the request, so the client sends no message of its own after the handshake.
  EXPECT_TRUE(server->silent());
}

TEST_F(NetClient, AnswersAreFramedByASixteenBitLittleEndianLength) {
  handshake();
  const struct {
    const char* name;
    // The frame's length includes the kind byte and is one more than this. 254 gives 255, which
    // fits the low byte; 255 gives 256, sent as 00 01; 65534 gives 65535, the most 16 bits can
    // hold.
    size_t payload;
  } cases[] = {
      {"kind byte only", 0}, {"length 255", 254}, {"length 256 needs the high byte", 255}, {"largest frame", 65534},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string payload(c.payload, '\0');
    // A repeating alphabet, so that lost or shifted bytes change the text, which a single repeated
    // letter might hide.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>('a' + i % 26);
    const Outcome got = exchange("ask", payload);
    EXPECT_EQ(got.status, 1);
    EXPECT_TRUE(got.packet);
    EXPECT_EQ(got.body, payload);
  }
  EXPECT_EQ(client->requestCount(), 0u);
  EXPECT_TRUE(client->isConnected());
}

TEST_F(NetClient, LengthArrivingOneByteAtATimeStillFramesTheAnswer) {
  handshake();
  client->queue(request("ask"));
  ASSERT_EQ(serverReads(3), "ask");
  const std::string bytes = LoopbackServer::frame(0, std::string(300, 'p'));
  // The length is 301, or 2D 01 on the wire. These four writes are its two bytes, the kind byte
  // and the first letter. Each is read alone, so the client has to remember a half-read length
  // between ticks.
  for (size_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(server->write(bytes.substr(i, 1)));
    tickFor(3);
    EXPECT_TRUE(outcomes.empty());
  }
  ASSERT_TRUE(server->write(bytes.substr(4)));
  ASSERT_TRUE(tickUntil([this] { return !outcomes.empty(); }));
  EXPECT_EQ(outcomes[0].status, 1);
  EXPECT_EQ(outcomes[0].body, std::string(300, 'p'));
}

TEST_F(NetClient, PushedFramesGoToThePushCallbackWhileTheRequestWaits) {
  handshake();
  client->queue(request("ask"));
  ASSERT_EQ(serverReads(3), "ask");
  // Both frames arrive in one write, so the client must split them by length and keep their order;
  // the second has a kind byte and no body.
  ASSERT_TRUE(server->write(LoopbackServer::frame(7, "news") + LoopbackServer::frame(9, "")));
  ASSERT_TRUE(tickUntil([this] { return pushes.size() == 2; }));
  EXPECT_EQ(pushes, (std::vector<std::string>{"7:news", "9:"}));
  EXPECT_TRUE(outcomes.empty());
  EXPECT_EQ(client->requestCount(), 1u) << "a pushed frame never ends the request";

  ASSERT_TRUE(server->write(LoopbackServer::frame(0, "answer")));
  ASSERT_TRUE(tickUntil([this] { return !outcomes.empty(); }));
  EXPECT_EQ(outcomes[0].body, "answer");

  // With nothing queued, frames are still read and pushed.
  ASSERT_TRUE(server->write(LoopbackServer::frame(3, "idle")));
  ASSERT_TRUE(tickUntil([this] { return pushes.size() == 3; }));
  EXPECT_EQ(pushes[2], "3:idle");
  EXPECT_TRUE(client->isConnected());
}

// The limit is inclusive: 14 seconds leave the request waiting and the fifteenth ends it. The
// handler hears -1 either way; the retry flag decides what happens to the queue.
TEST_F(NetClient, UnansweredRequestTimesOutAfterFifteenSeconds) {
  for (const bool retry : {false, true}) {
    SCOPED_TRACE(retry ? "with retry" : "without retry");
    start();
    handshake();
    client->queue(request("slow", retry));
    // A second request shows what becomes of the rest of the queue when the first one fails.
    client->queue(request("next"));
    ASSERT_EQ(serverReads(4), "slow");
    now += 14;
    tickFor(5);
    EXPECT_TRUE(outcomes.empty());
    now += 1;
    ASSERT_TRUE(tickUntil([this] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes[0].status, -1);
    EXPECT_FALSE(outcomes[0].packet);
    EXPECT_FALSE(client->isConnected());
    if (retry) {
      // Only the request that timed out reaches the retry callback, although "next" leaves the
      // queue with it.
      EXPECT_EQ(retried, (std::vector<std::string>{"slow"}));
      EXPECT_EQ(client->requestCount(), 0u) << "the queue is handed over to the retry";
    } else {
      EXPECT_TRUE(retried.empty());
      // Without retry only the late request is dropped, and the next one becomes current. Compare
      // the handshake, where a time-out keeps the request.
      ASSERT_EQ(client->requestCount(), 1u);
      EXPECT_EQ(client->currentRequest()->text, "next");
    }
    // A time-out closes the connection but is not reported as a lost one.
    EXPECT_TRUE(errors.empty());
  }
}

TEST_F(NetClient, SendingThatNeverStartsTimesOut) {
  start(0);
  // The one place in the accept queue is taken, so the client's connection is
  // never answered and never becomes writable.
  Engine::cSocket filler;
  // The filler's own connection must be complete before the client tries, or the client might get
  // the free place.
  ASSERT_TRUE(filler.create());
  filler.connect(htonl(0x7F000001u), server->port());
  ASSERT_TRUE(filler.writable(0, 2));

  client->queue(request("hello"));
  tickFor(20);
  EXPECT_TRUE(outcomes.empty());
  // The 15 seconds also run for a request of which no byte has been sent, so a connection that
  // hangs cannot block the queue.
  now += 15;
  client->tick(0.0f);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].status, -1);
  EXPECT_FALSE(client->isConnected());
  filler.close();
}

// During the handshake each kind of failure ends the same way: one call with -1 and no packet, no
// error callback, and the request still queued.
TEST_F(NetClient, HandshakeFailuresReachTheHandlerAsFailures) {
  const struct {
    const char* name;
    bool refused;
    // Five bytes go out whole. 16 MiB is more than the sockets take while the server is not
    // reading, so that request is still being sent when the peer resets.
    size_t requestSize;
    std::function<void()> provoke;
  } cases[] = {
      {"no answer within 15 s", false, 5, [this] { now += 15; }},
      {"server closes without answering", false, 5, [this] { server->closePeer(); }},
      {"server resets", false, 5, [this] { server->resetPeer(); }},
      {"answer cut short", false, 5,
       [this] {
         // The length promises 5 bytes and only 2 follow. The literal is split because the
         // hexadecimal escape would otherwise take in the letters a and b.
         server->write(std::string("\x05\x00" "ab", 4));
         server->closePeer();
       }},
      {"connection refused", true, 5, [] {}},
      {"send fails on a reset connection", false, 16u << 20, [this] { server->resetPeer(); }},
  };
  // Set for all cases: the send on a reset connection would end the program here if it raised the
  // signal.
  DefaultSigpipe sigpipe;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start(8, c.refused ? test::unusedLoopbackPort() : 0);
    client->queue(request(std::string(c.requestSize, 'h')));
    client->tick(0.0f);
    if (!c.refused) {
      ASSERT_TRUE(server->accept());
      if (c.requestSize > 5) {
        tickFor(5); // the server reads nothing, so only part of the request goes out
        EXPECT_TRUE(outcomes.empty());
      } else {
        ASSERT_EQ(serverReads(5), "hhhhh");
      }
    }
    c.provoke();
    ASSERT_TRUE(tickUntil([this] { return !outcomes.empty(); }));
    // Further ticks, to show that the handler is not called a second time for the same failure.
    tickFor(2);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].status, -1);
    EXPECT_FALSE(outcomes[0].packet);
    // The flag means that the handshake is over, not that it succeeded.
    EXPECT_TRUE(client->isHandshakeDone());
    EXPECT_EQ(client->requestCount(), 1u) << "the request waits for the next connection";
    EXPECT_TRUE(errors.empty());
  }
}

TEST_F(NetClient, RequestKeptAfterAFailedHandshakeIsSentAgainOnANewConnection) {
  client->queue(request("hello"));
  client->tick(0.0f);
  ASSERT_TRUE(server->accept());
  ASSERT_EQ(serverReads(5), "hello");
  server->closePeer();
  ASSERT_TRUE(tickUntil([this] { return !outcomes.empty(); }));
  EXPECT_EQ(outcomes[0].status, -1);
  outcomes.clear();

  client->tick(0.0f);
  ASSERT_TRUE(server->accept());
  ASSERT_EQ(serverReads(5), "hello");
  ASSERT_TRUE(server->write(LoopbackServer::frame(0, "late")));
  ASSERT_TRUE(tickUntil([this] { return !outcomes.empty(); }));
  EXPECT_EQ(outcomes[0].status, 1);
  // This time the body is handed over: the failed first attempt already ended the handshake, so
  // the answer on the new connection is an ordinary one.
  EXPECT_EQ(outcomes[0].body, "late");
  EXPECT_EQ(client->requestCount(), 0u);
}

// The server closes after the whole request has arrived and before any byte of an answer. That
// goes to the request's handler as -1, whereas a close in the middle of a frame goes to the error
// callback.
TEST_F(NetClient, ServerClosingInsteadOfAnsweringFailsTheRequest) {
  for (const bool retry : {false, true}) {
    SCOPED_TRACE(retry ? "with retry" : "without retry");
    start();
    handshake();
    client->queue(request("query", retry));
    ASSERT_EQ(serverReads(5), "query");
    server->closePeer();
    ASSERT_TRUE(tickUntil([this] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes[0].status, -1);
    EXPECT_FALSE(outcomes[0].packet);
    EXPECT_FALSE(client->isConnected());
    outcomes.clear();
    if (retry) {
      // With retry the request leaves the queue and is given to the callback, so there is nothing
      // to send again and the rest of the loop does not apply.
      EXPECT_EQ(retried, (std::vector<std::string>{"query"}));
      EXPECT_EQ(client->requestCount(), 0u);
      continue;
    }
    // The request stays current and goes out whole on the next connection.
    client->tick(0.0f);
    ASSERT_TRUE(server->accept());
    ASSERT_EQ(serverReads(5), "query");
    ASSERT_TRUE(server->write(LoopbackServer::frame(0, "ok")));
    ASSERT_TRUE(tickUntil([this] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes[0].status, 1);
    EXPECT_EQ(outcomes[0].body, "ok");
    EXPECT_TRUE(retried.empty());
  }
}

TEST_F(NetClient, RetriedRequestQueuedAgainIsSentWhole) {
  handshake();
  // Queues from inside the callback, while the client is still dealing with the failure.
  client->setRetryCallback([this](cNetRequest& request) { client->queue(request); });
  client->queue(request("again", true));
  ASSERT_EQ(serverReads(5), "again");
  server->closePeer();
  ASSERT_TRUE(tickUntil([this] { return !outcomes.empty(); }));
  EXPECT_EQ(outcomes[0].status, -1);
  // The request queued by the callback is still there, so emptying the queue does not wipe it.
  ASSERT_EQ(client->requestCount(), 1u);

  client->tick(0.0f);
  ASSERT_TRUE(server->accept());
  // All five letters arrive again: the copy given to the callback starts from its first byte, not
  // from where the earlier sending ended.
  ASSERT_EQ(serverReads(5), "again");
  ASSERT_TRUE(server->write(LoopbackServer::frame(0, "done")));
  ASSERT_TRUE(tickUntil([this] { return outcomes.size() == 2; }));
  EXPECT_EQ(outcomes[1].body, "done");
}

// Once any byte of an answer has come, a close counts as a lost connection: the error callback
// gets true, no handler is called and the whole queue is dropped.
TEST_F(NetClient, TruncatedAnswerIsAConnectionError) {
  const struct {
    const char* name;
    // Each announces 9 bytes or begins to. The last one has the kind byte and 3 of the 8 bytes
    // that should follow.
    std::string sent;
  } cases[] = {
      {"one length byte", std::string("\x09", 1)},
      {"length only", std::string("\x09\x00", 2)},
      {"part of the body", std::string("\x09\x00\x00" "abc", 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    handshake();
    client->queue(request("a"));
    client->queue(request("b"));
    ASSERT_EQ(serverReads(1), "a");
    ASSERT_TRUE(server->write(c.sent));
    // Lets the client take in the partial bytes before the close, so that it is in the middle of a
    // frame when the connection ends.
    tickFor(3);
    server->closePeer();
    ASSERT_TRUE(tickUntil([this] { return !errors.empty(); }));
    EXPECT_EQ(errors, (std::vector<bool>{true}));
    EXPECT_TRUE(outcomes.empty()) << "no handler hears a cut frame";
    EXPECT_EQ(client->requestCount(), 0u);
    EXPECT_FALSE(client->isConnected());
  }
}

TEST_F(NetClient, TruncatedPushWhileIdleIsDroppedWithTheConnection) {
  handshake();
  // The length is 10, but only the kind byte 7 and 3 of the 9 body bytes are sent. The push
  // callback must not see such a part.
  ASSERT_TRUE(server->write(std::string("\x0A\x00\x07" "abc", 6)));
  tickFor(3);
  server->closePeer();
  ASSERT_TRUE(tickUntil([this] { return !client->isConnected(); }));
  EXPECT_TRUE(pushes.empty());

  // The next request opens a new connection.
  client->queue(request("next"));
  client->tick(0.0f);
  ASSERT_TRUE(server->accept());
  ASSERT_EQ(serverReads(4), "next");
}

TEST_F(NetClient, ResetPeerIsAConnectionErrorWithoutSigpipe) {
  DefaultSigpipe sigpipe;
  const struct {
    const char* name;
    // The large request is caught while sending and the small one while waiting for its answer, so
    // both paths meet the reset.
    size_t requestSize;
  } cases[] = {{"while sending", 16u << 20}, {"while waiting for the answer", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    handshake();
    client->queue(request(std::string(c.requestSize, 'r')));
    // Queued only to show that the error drops waiting requests too.
    client->queue(request("b"));
    if (c.requestSize > 3) tickFor(5); // partly sent: the server reads nothing
    else ASSERT_EQ(serverReads(3), "rrr");
    server->resetPeer();
    ASSERT_TRUE(tickUntil([this] { return !errors.empty(); }));
    EXPECT_EQ(errors, (std::vector<bool>{true}));
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(client->requestCount(), 0u);
    EXPECT_FALSE(client->isConnected());
  }
}

TEST_F(NetClient, IdlePeerCloseClosesTheConnectionAndTheNextRequestReconnects) {
  handshake();
  server->closePeer();
  ASSERT_TRUE(tickUntil([this] { return !client->isConnected(); }));
  // A close with no request under way is normal and reports nothing.
  EXPECT_TRUE(errors.empty());
  const Outcome got = [this] {
    client->queue(request("again"));
    client->tick(0.0f);
    EXPECT_TRUE(server->accept());
    EXPECT_EQ(serverReads(5), "again");
    EXPECT_TRUE(server->write(LoopbackServer::frame(0, "yes")));
    EXPECT_TRUE(tickUntil([this] { return !outcomes.empty(); }));
    return outcomes.empty() ? Outcome{0, false, "", nullptr} : outcomes[0];
  }();
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.body, "yes");
}

TEST_F(NetClient, ClosedConnectionLeavesNoStaleDescriptorBehind) {
  client->queue(request("hello"));
  client->tick(0.0f);
  // The descriptor's number is read while the request is current, because the answer removes the
  // request from the queue.
  const int first = client->currentRequest()->packet.socket().handle();
  ASSERT_TRUE(server->accept());
  ASSERT_EQ(serverReads(5), "hello");
  ASSERT_TRUE(server->write(LoopbackServer::frame(0, "welcome")));
  ASSERT_TRUE(tickUntil([this] { return !outcomes.empty(); }));
  tickFor(2); // idle reception reads from the connection now
  server->closePeer();
  ASSERT_TRUE(tickUntil([this] { return !client->isConnected(); }));

  // Another stream takes the closed descriptor's number, holding bytes that would
  // read as a pushed frame.
  int other[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, other), 0);
  // Whatever numbers socketpair gave, dup2 makes sure that the old one now belongs to the other
  // stream.
  ASSERT_EQ(dup2(other[0], first), first);
  // A complete frame: length 2, kind 5 and the letter z. A client still reading the old number
  // would push "5:z".
  ASSERT_EQ(write(other[1], "\x02\x00\x05z", 4), 4);

  client->queue(request("next"));
  client->tick(0.0f);
  ASSERT_TRUE(server->accept());
  ASSERT_EQ(serverReads(4), "next");
  ASSERT_TRUE(server->write(LoopbackServer::frame(0, "ok")));
  // Waits on the queue and not on the outcomes, which still hold the one from "hello".
  ASSERT_TRUE(tickUntil([this] { return client->requestCount() == 0; }));
  ASSERT_TRUE(server->write(LoopbackServer::frame(6, "real")));
  ASSERT_TRUE(tickUntil([this] { return !pushes.empty(); }));
  // Exactly one push, from the new connection; the bytes waiting on the reused number were never
  // read.
  EXPECT_EQ(pushes, (std::vector<std::string>{"6:real"}));
  close(first);
  close(other[0]);
  close(other[1]);
}

TEST_F(NetClient, AnswerTimesAverageTenSamplesAndTheEleventhTriggersTheUpdate) {
  handshake(); // answered at once: the first sample, 0 s
  EXPECT_EQ(client->sampleCount(), 1);
  // Nine more answers after 1 to 9 seconds fill the ten places.
  for (int seconds = 1; seconds <= 9; ++seconds) EXPECT_EQ(exchange("q", "a", seconds).status, 1);
  EXPECT_EQ(client->sampleCount(), 10);
  EXPECT_EQ(client->averageAnswerTime(), 0.0f) << "no update yet";

  // The eleventh is not stored; the answered request, still current, adds its age.
  EXPECT_EQ(exchange("q", "a", 10).status, 1);
  EXPECT_EQ(client->sampleCount(), 0);
  // The sum is 55 over 11 values, so the average is 5 seconds.
  EXPECT_FLOAT_EQ(client->averageAnswerTime(), (0 + 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10) / 11.0f);
}

TEST_F(NetClient, StatisticsCountDownWithTheScaledStep) {
  handshake();
  // Set after the handshake. The helpers tick with a step of 0, so only the explicit steps below
  // use up the period.
  client->setStatisticsPeriod(1.0f);
  EXPECT_EQ(exchange("q", "a", 3).status, 1);
  EXPECT_EQ(client->sampleCount(), 2);
  client->tick(0.4f);
  client->tick(0.4f);
  EXPECT_EQ(client->sampleCount(), 2);
  // The steps now add up to 1.2, past the period of 1; after two they were at 0.8. The update
  // averages the samples and clears them.
  client->tick(0.4f);
  EXPECT_EQ(client->sampleCount(), 0);
  EXPECT_FLOAT_EQ(client->averageAnswerTime(), 1.5f) << "(0 + 3) / 2";

  // A request on its way counts with its age so far.
  client->queue(request("pending"));
  ASSERT_EQ(serverReads(7), "pending");
  now += 6;
  client->tick(1.0f);
  // The samples were cleared by the last update, so the waiting request's 6 seconds are the only
  // value: 6 / 1.
  EXPECT_FLOAT_EQ(client->averageAnswerTime(), 6.0f);
}

TEST_F(NetClient, HostThatIsNotNumericThrowsAndLeavesNothingOpen) {
  // The constructor takes the name without complaint; the refusal comes from the tick that tries
  // to connect.
  cNetClient named("localhost", server->port(), [this] { return now; });
  named.queue(request("x"));
  const int before = openDescriptors();
  // The request stays queued, so each tick tries again and throws again. A descriptor left open by
  // each attempt would raise the count by 50.
  for (int i = 0; i < 50; ++i) {
    try {
      named.tick(0.0f);
      FAIL() << "a name must be refused";
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), "0 == EDefaultAddress for cNetAddrIn");
    }
  }
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_FALSE(named.isConnected());
  EXPECT_FALSE(server->accept(20));
}

TEST_F(NetClient, DisabledClientDoesNothing) {
  client->setEnabled(false);
  // With no period left an update would be due at once, so the disabled client is offered both
  // statistics and a request to act on.
  client->setStatisticsPeriod(0.0f);
  client->queue(request("x"));
  tickFor(5);
  EXPECT_FALSE(client->isConnected());
  EXPECT_FALSE(server->accept(20));

  client->setEnabled(true);
  // The request queued while disabled was kept, and the first enabled tick connects for it.
  client->tick(0.0f);
  EXPECT_TRUE(client->isConnected());
  EXPECT_TRUE(server->accept());
}

// The tunnel flag only fills tunnelPacket. The connection goes straight to the server, and the
// first bytes it reads are the request's own, with nothing after them.
TEST_F(NetClient, TunnelRequestPreparesTheConnectTextButNeverSendsIt) {
  cNetRequest tunnelled = request("tun");
  tunnelled.tunnel = true;
  client->queue(tunnelled);
  client->tick(0.0f);
  ASSERT_NE(client->currentRequest(), nullptr);
  EXPECT_EQ(outContents(client->currentRequest()->tunnelPacket),
            "CONNECT 127.0.0.1:" + std::to_string(server->port()) + " HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(server->accept());
  EXPECT_EQ(serverReads(3), "tun");
  EXPECT_TRUE(server->silent());
}

} // namespace
