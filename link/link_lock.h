#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace devlink {

// Keeps two threads from interleaving bytes on one link. The holder is known by its token (given
// to every transport call) and frees the lock with its key. Token 0 means "not holding".
// The hand-over is fair: callers that wait are served in the order they came, and a free lock is
// not taken by anyone else while a waiter is queued, so a thread that releases and at once tries
// again (a monitor that ticks) cannot starve a waiting command.
class CLinkLock {
 public:
  static constexpr uint32_t kNoToken = 0;

  CLinkLock() = default;
  virtual ~CLinkLock() = default;
  CLinkLock(const CLinkLock&) = delete;
  CLinkLock& operator=(const CLinkLock&) = delete;

  // Takes the free lock: token and key go up by one (token never 0, key wraps to 2). Returns
  // false, and leaves the outputs alone, when the lock is held or others wait for it.
  bool Acquire(uint32_t* token, uint32_t* key);
  // Queues behind earlier waiters and waits up to ms for its turn, then takes the lock.
  bool AcquireWait(int ms, uint32_t* token, uint32_t* key);
  // Frees the lock with the current key. A free lock: true. A stale key: false, the lock stays.
  bool Release(uint32_t key);
  bool IsOwner(uint32_t token) const;
  bool IsLocked() const;
  // How many callers wait in the queue.
  size_t Waiters() const;

  // The rule of every operation that takes a token: a held lock lets only its owner through; a
  // free lock is taken for the operation and released when it ends, on every return path.
  class Use {
   public:
    // waitMs >= 0: a caller that is not the owner waits up to waitMs for its turn.
    Use(CLinkLock& lock, uint32_t token, int waitMs = -1);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;
    explicit operator bool() const { return allowed_; }

   private:
    CLinkLock& lock_;
    bool allowed_ = false;
    bool took_ = false;
    uint32_t key_ = 0;
  };

  // Holds the lock for a whole job (a read, a save): waits up to waitMs for its turn and frees
  // the lock when it goes out of scope. Every transport call of the job passes Token().
  class Hold {
   public:
    Hold(CLinkLock& lock, int waitMs);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    bool Held() const { return held_; }
    uint32_t Token() const { return token_; }

   private:
    CLinkLock& lock_;
    uint32_t token_ = kNoToken;
    uint32_t key_ = 0;
    bool held_ = false;
  };

 protected:
  // Sets the counters, as a program that has run for a long time would have them (tests of the
  // wrap-around start near it).
  void SeedCounters(uint32_t token, uint32_t key);

 private:
  bool TakeLocked(uint32_t* token, uint32_t* key);
  // Takes a ticket and waits for its turn; the lock is held on true.
  bool WaitTurnLocked(std::unique_lock<std::mutex>& guard, int ms, uint32_t* token, uint32_t* key);

  mutable std::mutex mutex_;
  std::condition_variable freed_;
  // Tickets of the callers waiting, oldest first. A waiter that gives up leaves the queue.
  std::deque<uint64_t> waiting_;
  uint64_t nextTicket_ = 0;
  uint32_t token_ = 1;
  uint32_t key_ = 2;
  bool locked_ = false;
};

}  // namespace devlink
