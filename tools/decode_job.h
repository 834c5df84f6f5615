#pragma once

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "tools/picture_decode.h"

namespace tools {

class GreyPicture;

// Decodes one picture on a worker thread, so that a large picture never holds up the window.
// The worker works on its own copy of the pixels; the window thread polls Finished() and then
// collects the codes. One job at a time.
class DecodeJob {
 public:
  DecodeJob() = default;
  ~DecodeJob();
  DecodeJob(const DecodeJob&) = delete;
  DecodeJob& operator=(const DecodeJob&) = delete;

  // False when a job is still running or not yet collected.
  bool Start(const GreyPicture& picture);
  bool Running() const { return worker_.joinable(); }
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  // The number of the picture being decoded.
  int PictureNumber() const { return number_; }
  // Waits for the worker and hands over what it found; *failed tells whether the decoder broke
  // down on the picture.
  std::vector<FoundCode> Collect(bool* failed = nullptr);

 private:
  std::thread worker_;
  int number_ = -1;
  std::atomic<bool> finished_{false};
  std::vector<FoundCode> found_;  // written by the worker before finished_, read after it
  bool failed_ = false;           // the same
};

}  // namespace tools
