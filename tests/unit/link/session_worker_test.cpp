/*
 * Checks the session's single worker: the refusal of a second start, the exit codes of a running,
 * finished or failed worker, and the read-done flag and progress a job reports. It also covers an
 * abort flag that lasts until cleared, the strict start that needs the last worker collected, and
 * that destroying the session stops its job. Gate lets a test hold a job mid-work and then release
 * it.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "link/device_session.h"

namespace {

// Lets a test hold a job in the middle of its work and let it go.
class Gate {
 public:
  // The flag is set under the mutex and the waiters are woken after unlocking, so a wait that
  // starts after Open still sees the flag.
  void Open() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      open_ = true;
    }
    cv_.notify_all();
  }
  bool WaitOpen(int ms) {
    std::unique_lock<std::mutex> guard(mutex_);
    // The predicate also covers spurious wakeups and an Open that came first; false means the time
    // ran out with the gate still shut.
    return cv_.wait_for(guard, std::chrono::milliseconds(ms), [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

using devlink::CDeviceSession;

}  // namespace

TEST(SessionWorker, RunsAJobAndEndsWithThirteen) {
  CDeviceSession session;
  EXPECT_TRUE(session.WorkerFinished());
  Gate release;
  ASSERT_TRUE(session.StartJob([&](devlink::WorkerContext& work) {
    work.SetReadDone(false);
    work.SetProgress(40.0f);
    release.WaitOpen(10000);
    work.SetProgress(100.0f);
    work.SetReadDone(true);
  }));
  // While the job blocks on the gate, the worker reports still active and a short wait fails.
  EXPECT_EQ(session.WorkerExitCode(), CDeviceSession::kWorkerStillActive);
  EXPECT_FALSE(session.WorkerFinished());
  EXPECT_FALSE(session.WaitWorker(20));
  EXPECT_FALSE(session.StartJob([](devlink::WorkerContext&) {}));  // one worker at a time
  release.Open();
  ASSERT_TRUE(session.WaitWorker(10000));
  EXPECT_EQ(session.WorkerExitCode(), CDeviceSession::kWorkerExitCode);
  EXPECT_TRUE(session.ReadDone());
  EXPECT_EQ(session.Progress(), 100.0f);
}

TEST(SessionWorker, StartClearsReadDoneAndProgress) {
  CDeviceSession session;
  ASSERT_TRUE(session.StartJob([](devlink::WorkerContext& work) {
    work.SetReadDone(true);
    work.SetProgress(100.0f);
  }));
  ASSERT_TRUE(session.WaitWorker(10000));
  Gate release;
  ASSERT_TRUE(session.StartJob([&](devlink::WorkerContext&) { release.WaitOpen(10000); }));
  // These are read while the second job is still held, so they show what the start itself reset,
  // not anything the job set.
  EXPECT_FALSE(session.ReadDone());
  EXPECT_EQ(session.Progress(), 0.0f);
  release.Open();
  ASSERT_TRUE(session.WaitWorker(10000));
}

TEST(SessionWorker, AbortStopsARunningJobAndASetFlagSkipsTheNext) {
  CDeviceSession session;
  Gate started;
  std::atomic<int> rounds{0};
  ASSERT_TRUE(session.StartJob([&](devlink::WorkerContext& work) {
    started.Open();
    // A long job looks at the flag between its frames.
    Gate frame;  // never opens: each round is one bounded wait, like a frame's answer
    while (!work.Aborted()) {
      ++rounds;
      frame.WaitOpen(5);
    }
  }));
  ASSERT_TRUE(started.WaitOpen(10000));
  session.RequestAbort();
  ASSERT_TRUE(session.WaitWorker(10000));
  EXPECT_EQ(session.WorkerExitCode(), CDeviceSession::kWorkerExitCode);

  // The abort flag stays set after the worker ends: the next job is started and collected with the
  // normal exit code, but its body never runs.
  bool ran = false;
  ASSERT_TRUE(session.StartJob([&](devlink::WorkerContext&) { ran = true; }));
  ASSERT_TRUE(session.WaitWorker(10000));
  EXPECT_FALSE(ran);
  EXPECT_EQ(session.WorkerExitCode(), CDeviceSession::kWorkerExitCode);

  session.ClearAbort();
  ASSERT_TRUE(session.StartJob([&](devlink::WorkerContext&) { ran = true; }));
  ASSERT_TRUE(session.WaitWorker(10000));
  EXPECT_TRUE(ran);
}

TEST(SessionWorker, StrictStartWaitsUntilTheEndedWorkerIsCollected) {
  CDeviceSession session;
  Gate release;
  ASSERT_TRUE(
      session.StartJobIfNoWorker([&](devlink::WorkerContext&) { release.WaitOpen(10000); }));
  release.Open();
  // Ended or not, a worker not yet collected blocks the strict start.
  while (session.WorkerExitCode() == CDeviceSession::kWorkerStillActive) {
    session.WaitWorker(10000);
  }
  // The wait in the loop collected the worker, so this strict start goes ahead; a second one at
  // once is refused because that new worker has not been collected yet.
  EXPECT_TRUE(session.StartJobIfNoWorker([](devlink::WorkerContext&) {}));
  EXPECT_FALSE(session.StartJobIfNoWorker([](devlink::WorkerContext&) {}));
  ASSERT_TRUE(session.WaitWorker(10000));
  EXPECT_TRUE(session.StartJobIfNoWorker([](devlink::WorkerContext&) {}));
  EXPECT_TRUE(session.WaitWorker(10000));
}

TEST(SessionWorker, AJobThatThrowsEndsTheWorkerAndTheSessionGoesOn) {
  CDeviceSession session;
  ASSERT_TRUE(session.StartJob([](devlink::WorkerContext&) { throw std::runtime_error("x"); }));
  ASSERT_TRUE(session.WaitWorker(10000));
  // A throwing job yields kWorkerFailed instead of ending the process, and the session accepts a
  // new job afterwards.
  EXPECT_EQ(session.WorkerExitCode(), CDeviceSession::kWorkerFailed);
  EXPECT_TRUE(session.StartJob([](devlink::WorkerContext&) {}));
  ASSERT_TRUE(session.WaitWorker(10000));
  EXPECT_EQ(session.WorkerExitCode(), CDeviceSession::kWorkerExitCode);
}

TEST(SessionWorker, DestroyingTheSessionStopsItsWorker) {
  std::atomic<bool> sawAbort{false};
  {
    CDeviceSession session;
    Gate started;
    ASSERT_TRUE(session.StartJob([&](devlink::WorkerContext& work) {
      started.Open();
      Gate frame;
      while (!work.Aborted()) frame.WaitOpen(5);
      sawAbort = true;
    }));
    ASSERT_TRUE(started.WaitOpen(10000));
  }
  // The flag being set once the scope ends shows the destructor raised the abort and waited for
  // the job to finish.
  EXPECT_TRUE(sawAbort);
}

TEST(Session, ANewSessionIsClosedAndNotConnected) {
  CDeviceSession session;
  EXPECT_FALSE(session.Link().IsOpen());
  EXPECT_EQ(session.Kind(), devlink::kLinkNotConnected);
  EXPECT_EQ(session.Transport().Link(), &session.Link());
  // A new session's transport uses the session's own link with a 2000 ms default timeout, and a
  // connection check on the closed link returns 0.
  EXPECT_EQ(session.Transport().Timeout(), 2000);
  EXPECT_EQ(session.CheckConnection(nullptr), 0);
}
