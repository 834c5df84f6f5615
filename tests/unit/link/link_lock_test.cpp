#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "link/command_transport.h"
#include "link/link_lock.h"
#include "support/fake_link.h"

using testsupport::Bytes;
using testsupport::FakeLink;

namespace {

class SeededLock : public devlink::CLinkLock {
 public:
  using CLinkLock::SeedCounters;
};

// Waits until n callers are queued for the lock (or gives up after five seconds).
bool WaitersReach(const devlink::CLinkLock& lock, size_t n) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (lock.Waiters() < n) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

TEST(LinkLock, TokenWrapsToOneAndKeyToTwo) {
  SeededLock lock;
  uint32_t token = 0, key = 0;
  ASSERT_TRUE(lock.Acquire(&token, &key));
  EXPECT_EQ(token, 2u);
  EXPECT_EQ(key, 3u);
  ASSERT_TRUE(lock.Release(key));

  lock.SeedCounters(0xFFFFFFFEu, 0xFFFFFFFFu);
  ASSERT_TRUE(lock.Acquire(&token, &key));
  EXPECT_EQ(token, 0xFFFFFFFFu);
  EXPECT_EQ(key, 2u);
  ASSERT_TRUE(lock.Release(key));
  ASSERT_TRUE(lock.Acquire(&token, &key));
  EXPECT_EQ(token, 1u);
  EXPECT_EQ(key, 3u);
}

TEST(LinkLock, ReleaseRules) {
  devlink::CLinkLock lock;
  EXPECT_TRUE(lock.Release(12345));  // a free lock
  uint32_t token = 0, key = 0;
  ASSERT_TRUE(lock.Acquire(&token, &key));
  uint32_t t2 = 7, k2 = 7;
  EXPECT_FALSE(lock.Acquire(&t2, &k2));
  EXPECT_EQ(t2, 7u);
  EXPECT_FALSE(lock.Release(key - 1));  // stale key
  EXPECT_TRUE(lock.IsLocked());
  EXPECT_TRUE(lock.IsOwner(token));
  EXPECT_FALSE(lock.IsOwner(0));
  EXPECT_TRUE(lock.Release(key));
  EXPECT_FALSE(lock.IsLocked());
  EXPECT_FALSE(lock.IsOwner(token));
}

TEST(LinkLock, AcquireWaitTimesOutOrGetsTheFreedLock) {
  devlink::CLinkLock lock;
  uint32_t token = 0, key = 0;
  ASSERT_TRUE(lock.Acquire(&token, &key));
  uint32_t t2 = 0, k2 = 0;
  EXPECT_FALSE(lock.AcquireWait(30, &t2, &k2));

  std::thread releaser([&] { lock.Release(key); });
  EXPECT_TRUE(lock.AcquireWait(5000, &t2, &k2));
  releaser.join();
  EXPECT_EQ(t2, token + 1);
}

// A caller that waits when the lock is released gets it before the releaser can take it again,
// whether the releaser tries at once or queues up itself; waiters are served in arrival order.
TEST(LinkLock, WaitersAreServedBeforeTheReleaserInArrivalOrder) {
  devlink::CLinkLock lock;
  uint32_t token = 0, key = 0;
  ASSERT_TRUE(lock.Acquire(&token, &key));

  std::mutex orderMutex;
  std::vector<int> order;
  // A waiter served keeps the lock until the releaser has tried to retake it: otherwise both
  // could be through before the releaser's first try, which would then find the lock free.
  std::promise<void> triedAgain;
  const std::shared_future<void> releaserTried = triedAgain.get_future().share();
  auto waiter = [&](int id) {
    uint32_t t = 0, k = 0;
    if (!lock.AcquireWait(5000, &t, &k)) return;
    {
      std::lock_guard<std::mutex> guard(orderMutex);
      order.push_back(id);
    }
    releaserTried.wait_for(std::chrono::seconds(5));
    lock.Release(k);
  };
  std::thread first(waiter, 1);
  ASSERT_TRUE(WaitersReach(lock, 1));
  std::thread second(waiter, 2);
  ASSERT_TRUE(WaitersReach(lock, 2));

  ASSERT_TRUE(lock.Release(key));
  uint32_t t2 = 0, k2 = 0;
  EXPECT_FALSE(lock.Acquire(&t2, &k2));  // the queue comes first
  devlink::CLinkLock::Use tryOnce(lock, 0);
  EXPECT_FALSE(tryOnce);
  triedAgain.set_value();
  ASSERT_TRUE(lock.AcquireWait(5000, &t2, &k2));  // behind both waiters
  {
    std::lock_guard<std::mutex> guard(orderMutex);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
  }
  lock.Release(k2);
  first.join();
  second.join();
}

// A waiter that gives up leaves the queue: those behind it and later callers are not held up.
TEST(LinkLock, AWaiterThatTimesOutLeavesTheQueue) {
  devlink::CLinkLock lock;
  uint32_t token = 0, key = 0;
  ASSERT_TRUE(lock.Acquire(&token, &key));
  bool patientGotIt = false;
  std::thread impatient([&] {
    uint32_t t = 0, k = 0;
    EXPECT_FALSE(lock.AcquireWait(20, &t, &k));
  });
  ASSERT_TRUE(WaitersReach(lock, 1));
  std::thread patient([&] {
    uint32_t t = 0, k = 0;
    patientGotIt = lock.AcquireWait(5000, &t, &k);
    if (patientGotIt) lock.Release(k);
  });
  impatient.join();
  ASSERT_TRUE(WaitersReach(lock, 1));
  ASSERT_TRUE(lock.Release(key));
  patient.join();
  EXPECT_TRUE(patientGotIt);
  EXPECT_EQ(lock.Waiters(), 0u);
  EXPECT_TRUE(lock.Acquire(&token, &key));
}

// Every token-taking operation: refused for a foreign token without touching the link, allowed
// for the owner, and a free lock taken for the call is free again afterwards, whatever the path.
TEST(LinkLock, TransportOperationsFollowTheTokenRule) {
  FakeLink link;
  devlink::CCommandTransport transport;
  transport.SetLink(&link);
  transport.SetTimeout(50);
  uint8_t buffer[16] = {'?'};
  devlink::FramedRequest framed;
  framed.payload = buffer;
  framed.capacity = sizeof buffer;
  devlink::RawRequest raw;
  raw.buffer = buffer;
  raw.capacity = sizeof buffer;

  const std::vector<std::pair<const char*, std::function<int(uint32_t)>>> operations = {
      {"Drain", [&](uint32_t t) { return transport.Drain(t); }},
      {"ReadExact", [&](uint32_t t) { return transport.ReadExact(buffer, 1, 10, t); }},
      {"ReadUpTo", [&](uint32_t t) { return transport.ReadUpTo(buffer, 1, 10, t); }},
      {"ReadOnce", [&](uint32_t t) { return transport.ReadOnce(buffer, 1, t); }},
      {"WriteBytes", [&](uint32_t t) { return transport.WriteBytes(buffer, 1, t); }},
      {"FramedWrite",
       [&](uint32_t t) {
         framed.length = 1;
         return transport.FramedWrite(framed, t);
       }},
      {"Handshake", [&](uint32_t t) { return transport.Handshake(t); }},
      {"FramedProbe", [&](uint32_t t) { return transport.FramedProbe(t); }},
      {"RawTransaction",
       [&](uint32_t t) {
         raw.length = 1;
         return transport.RawTransaction(raw, t);
       }},
      {"FramedTransaction",
       [&](uint32_t t) {
         framed.length = 1;
         return transport.FramedTransaction(framed, t);
       }},
      {"ReadImage",
       [&](uint32_t t) {
         int w = 2, h = 2;
         return static_cast<int>(transport.ReadImage(&w, &h, 0, nullptr, t).size());
       }},
  };

  for (const auto& [name, run] : operations) {
    SCOPED_TRACE(name);
    // Free lock, device answering: taken for the call and released.
    link.OnWrite([](FakeLink& l, const std::vector<uint8_t>&) { l.Feed(Bytes({'!'})); });
    run(0);
    EXPECT_FALSE(transport.IsLocked());
    // Free lock, a failing path (short write): still released.
    link.SetShortWrite(true);
    EXPECT_EQ(run(0), 0);
    EXPECT_FALSE(transport.IsLocked());
    link.SetShortWrite(false);
    // Held lock: a foreign token is refused without a read or write on the link.
    uint32_t token = 0, key = 0;
    ASSERT_TRUE(transport.Acquire(&token, &key));
    const size_t writesBefore = link.Writes().size();
    const int readsBefore = link.ReadCalls();
    link.Feed(Bytes({'!'}));
    EXPECT_EQ(run(token + 1), 0);
    EXPECT_EQ(link.Writes().size(), writesBefore);
    EXPECT_EQ(link.ReadCalls(), readsBefore);
    // The owner goes through and the lock stays held.
    run(token);
    EXPECT_TRUE(transport.IsOwner(token));
    EXPECT_TRUE(transport.Release(key));
    link.FlushInput();
  }
}
