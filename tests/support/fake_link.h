#pragma once

// A device link whose device is played by the test, for unit tests of everything above the
// channel (transport, frames, jobs, tools) without a port. Two ways to play the device:
//
//  - reactive: the test feeds bytes (Feed, Schedule, HangUp) and an optional reaction answers
//    each write (OnWrite); waiting blocks on a condition variable, as the real channels block in
//    the operating system, and silence lasts the wait's whole time-out;
//  - scripted: a function turns each written text into the device's reply (FakeLink(Script)).
//    The device has then said all it will say, so waiting on silence ends at once (kGone),
//    which keeps tests of time-outs fast.
//
// Every write is kept (Writes, AllWritten, WrittenTexts). A closed link writes nothing.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "link/device_link.h"

namespace testsupport {

class FakeLink : public devlink::CDeviceLink {
 public:
  using Reaction = std::function<void(FakeLink&, const std::vector<uint8_t>& written)>;
  using Script = std::function<std::string(const std::string& written)>;

  FakeLink() = default;
  explicit FakeLink(Script script);

  bool IsOpen() const override;
  int Open() override;
  int Close() override;
  int Read(uint8_t* buffer, int max) override;
  int Write(const uint8_t* buffer, int count) override;
  devlink::WaitResult WaitReadable(int timeoutMs) override;
  void FlushInput() override;

  // The device sends bytes now.
  void Feed(const std::vector<uint8_t>& bytes);
  void FeedText(const std::string& text);
  // Chunks the device sends later, one every gapMs (counted from now, then from the previous
  // chunk), delivered while the reader waits.
  void Schedule(std::vector<std::vector<uint8_t>> chunks, int gapMs);
  // The device is gone: waits end with kGone.
  void HangUp();
  void SetOpen(bool open);
  // Every write reports one byte fewer than it was given.
  void SetShortWrite(bool shortWrite);
  // Runs for every write, outside the link's lock, so it may Feed.
  void OnWrite(Reaction reaction);
  // Waiting on silence ends at once with kGone instead of lasting the time-out.
  void SetSilenceEndsAtOnce(bool atOnce);

  std::vector<std::vector<uint8_t>> Writes() const;
  std::vector<uint8_t> AllWritten() const;
  std::vector<std::string> WrittenTexts() const;
  // The time-out of every wait, in order.
  std::vector<int> Waits() const;
  size_t Pending() const;
  int ReadCalls() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<uint8_t> input_;
  std::vector<std::vector<uint8_t>> writes_;
  std::vector<int> waits_;
  std::deque<std::vector<uint8_t>> scheduled_;
  int gapMs_ = 0;
  std::chrono::steady_clock::time_point lastDelivery_;
  int reads_ = 0;
  bool open_ = true;
  bool gone_ = false;
  bool shortWrite_ = false;
  bool silenceEndsAtOnce_ = false;
  Reaction reaction_;
};

// Bytes written as numbers and characters: Bytes({0x02, 'G', 0x00}).
std::vector<uint8_t> Bytes(std::initializer_list<int> values);

}  // namespace testsupport
