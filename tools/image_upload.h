#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "link/command_transport.h"
#include "tools/grey_picture.h"
#include "tools/picture_size.h"

namespace tools {

// What an upload brought: the picture (none when no pixel came) and whether it is complete.
struct UploadResult {
  std::unique_ptr<GreyPicture> picture;
  bool complete = false;
  size_t received = 0;  // picture bytes that arrived
  size_t expected = 0;
};

// The upload itself, on the calling thread, which holds the link lock as `token`: asks the device
// for the picture (size, halved `shift` times) and assembles what comes. `progress` (when given)
// follows the bytes as they arrive.
UploadResult ReceivePicture(devlink::CCommandTransport& transport, SensorSize size, int shift,
                            int pictureNumber, std::atomic<double>* progress, uint32_t token);

enum class UploadStart { kStarted, kNoLink, kBusy, kAlreadyRunning };

// One picture upload on a worker thread that holds the link lock from Start until Collect, so
// that nothing else talks to the device in between. The window thread polls Finished() and
// Progress(); only Cancel() touches the link from outside the worker, under the upload's token.
class ImageUpload {
 public:
  explicit ImageUpload(devlink::CCommandTransport& transport) : transport_(transport) {}
  ~ImageUpload();
  ImageUpload(const ImageUpload&) = delete;
  ImageUpload& operator=(const ImageUpload&) = delete;

  UploadStart Start(SensorSize size, int shift, int pictureNumber);
  // Started and not yet collected.
  bool Running() const { return running_; }
  bool Finished() const { return finished_.load(std::memory_order_acquire); }
  // Blocks up to ms for the worker to end; true when it has.
  bool WaitFinished(int ms);
  double Progress() const { return progress_.load(); }
  // Asks the device to stop sending (the byte 0x27). False when no upload runs or it failed.
  bool Cancel();
  // Waits for the worker, gives back the lock and hands over the result.
  UploadResult Collect();

 private:
  void Work(SensorSize size, int shift, int pictureNumber);

  devlink::CCommandTransport& transport_;
  std::thread worker_;
  bool running_ = false;
  uint32_t token_ = 0;
  uint32_t key_ = 0;
  std::atomic<bool> finished_{false};
  std::mutex finishedMutex_;
  std::condition_variable finishedSignal_;
  std::atomic<double> progress_{0.0};
  UploadResult result_;  // written by the worker before finished_, read after it
};

}  // namespace tools
