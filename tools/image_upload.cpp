/*
 * Runs one picture upload on a worker thread. Start takes the link lock and launches Work, which
 * runs ReceivePicture, stores the result and then signals that it has finished. The window thread
 * polls or waits, may Cancel, and must Collect to join the worker and give back the lock. The
 * destructor collects an uncollected upload, so the thread is always joined.
 */
#include "tools/image_upload.h"

#include <chrono>
#include <cmath>

#include "tools/tool_texts.h"

namespace tools {

ImageUpload::~ImageUpload() {
  if (running_) Collect();
}

UploadStart ImageUpload::Start(SensorSize size, int shift, int pictureNumber) {
  if (running_) return UploadStart::kAlreadyRunning;
  if (!transport_.IsLinkOpen()) return UploadStart::kNoLink;
  // Acquire fills token and key; when it fails nothing has been started.
  if (!transport_.Acquire(&token_, &key_)) return UploadStart::kBusy;
  // The result and flags are reset before the thread starts, so a new upload never shows old
  // state.
  result_ = UploadResult{};
  progress_.store(0.0);
  finished_.store(false);
  running_ = true;
  worker_ = std::thread(&ImageUpload::Work, this, size, shift, pictureNumber);
  return UploadStart::kStarted;
}

UploadResult ReceivePicture(devlink::CCommandTransport& transport, SensorSize size, int shift,
                            int pictureNumber, std::atomic<double>* progress, uint32_t token) {
  int width = size.width;
  int height = size.height;
  std::atomic<double> ownProgress{0.0};
  // A local fraction stands in when no progress is given, so the completeness check below always
  // has a value to read.
  if (!progress) progress = &ownProgress;
  const std::vector<uint8_t> pixels = transport.ReadImage(&width, &height, shift, progress, token);
  UploadResult result;
  // ReadImage receives width and height by pointer, and the expected size uses their values after
  // the call.
  result.expected = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (!pixels.empty()) {
    const double fraction = progress->load();
    result.complete = fraction >= 1.0;
    // 640 x 480 with progress 0.5: 307200 expected, 153600 received.
    result.received =
        result.complete
            ? result.expected
            : static_cast<size_t>(std::llround(fraction * static_cast<double>(result.expected)));
    result.picture =
        std::make_unique<GreyPicture>(pictureNumber, pixels.data(), pixels.size(), width, height);
  }
  return result;
}

void ImageUpload::Work(SensorSize size, int shift, int pictureNumber) {
  UploadResult result = ReceivePicture(transport_, size, shift, pictureNumber, &progress_, token_);
  result_ = std::move(result);
  {
    // Setting the flag under the mutex that WaitFinished waits on means the notify cannot fall
    // between its check and its wait.
    std::lock_guard<std::mutex> lock(finishedMutex_);
    finished_.store(true, std::memory_order_release);
  }
  finishedSignal_.notify_all();
}

bool ImageUpload::WaitFinished(int ms) {
  std::unique_lock<std::mutex> lock(finishedMutex_);
  return finishedSignal_.wait_for(lock, std::chrono::milliseconds(ms),
                                  [this] { return Finished(); });
}

bool ImageUpload::Cancel() {
  if (!running_ || Finished()) return false;
  const uint8_t cancel = kUploadCancelByte;
  return transport_.WriteBytes(&cancel, 1, token_) == 1;
}

UploadResult ImageUpload::Collect() {
  if (!running_) return {};
  if (worker_.joinable()) worker_.join();
  // The lock is given back only after the join, while the worker no longer uses the link.
  transport_.Release(key_);
  running_ = false;
  token_ = key_ = 0;
  return std::move(result_);
}

}  // namespace tools
