#include "tools/decode_job.h"

#include <utility>

#include "tools/grey_picture.h"

namespace tools {

DecodeJob::~DecodeJob() {
  // The decoder cannot be interrupted; it ends on its own within its time for one picture.
  if (worker_.joinable()) worker_.join();
}

bool DecodeJob::Start(const GreyPicture& picture) {
  if (worker_.joinable()) return false;
  number_ = picture.Number();
  finished_.store(false);
  found_.clear();
  failed_ = false;
  worker_ = std::thread([this, pixels = picture.TopFirstPixels(), width = picture.Width(),
                         height = picture.Height()] {
    found_ = DecodePixels(pixels.data(), width, height, &failed_);
    finished_.store(true, std::memory_order_release);
  });
  return true;
}

std::vector<FoundCode> DecodeJob::Collect(bool* failed) {
  if (worker_.joinable()) worker_.join();
  finished_.store(false);
  if (failed) *failed = failed_;
  return std::move(found_);
}

}  // namespace tools
