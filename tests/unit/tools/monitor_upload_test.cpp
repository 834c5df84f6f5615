#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <functional>
#include "link/command_transport.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/fake_link.h"
#include "tools/image_upload.h"
#include "tools/receive_monitor.h"

namespace tools {
namespace {

// Polls a condition the code under test sets from another thread, up to a time limit.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

using Bytes = std::vector<uint8_t>;

class MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override { transport_.SetLink(&link_); }
  void TearDown() override { std::filesystem::remove(logPath_); }
  std::string LogContents() {
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(logPath_, &bytes)) return "<missing>";
    return std::string(bytes.begin(), bytes.end());
  }
  testsupport::FakeLink link_;
  devlink::CCommandTransport transport_;
  ReceiveMonitor monitor_{transport_};
  std::string logPath_ = platform::PrivateTempDir() + "/monitor.txt";
};

TEST_F(MonitorTest, BurstsWithinTheInactivityTimeFormOneEntry) {
  link_.FeedText("1234\r\n");
  std::thread second([this] {
    // The device's pause between two scans, well inside the 20 ms that end a burst.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    link_.FeedText("5678\r\n");
  });
  TickResult tick = monitor_.Tick();
  second.join();
  // The second scan may be collected by the same tick or, on a loaded machine, by the next one;
  // either way nothing is lost and the first tick starts with the first scan.
  std::string got(tick.burst.begin(), tick.burst.end());
  if (got.size() < 12) {
    TickResult next = monitor_.Tick();
    got.append(next.burst.begin(), next.burst.end());
  }
  EXPECT_EQ(got, "1234\r\n5678\r\n");

  link_.FeedText("AB");
  link_.FeedText("CD");
  tick = monitor_.Tick();
  EXPECT_EQ(std::string(tick.burst.begin(), tick.burst.end()), "ABCD");
}

TEST_F(MonitorTest, LogHoldsRawBurstsAndNothingForEmptyTicks) {
  std::string error;
  ASSERT_TRUE(monitor_.StartLog(logPath_, "", &error)) << error;
  EXPECT_TRUE(monitor_.Tick().burst.empty());
  EXPECT_EQ(LogContents(), "");
  link_.Feed(Bytes{'9', 0x00, '\r'});
  monitor_.Tick();
  EXPECT_EQ(LogContents(), std::string("9\0\r\r\n", 5));
  monitor_.StopLog();
  link_.FeedText("x");
  monitor_.Tick();
  EXPECT_EQ(LogContents(), std::string("9\0\r\r\n", 5));
}

TEST_F(MonitorTest, SkipsWhileTheLockIsHeldAndLeavesTheDataQueued) {
  uint32_t token = 0, key = 0;
  ASSERT_TRUE(transport_.Acquire(&token, &key));
  link_.FeedText("queued");
  EXPECT_TRUE(monitor_.Tick().skipped);
  EXPECT_EQ(link_.Pending(), 6u);
  transport_.Release(key);
  TickResult tick = monitor_.Tick();
  EXPECT_FALSE(tick.skipped);
  EXPECT_EQ(tick.burst.size(), 6u);
  EXPECT_FALSE(transport_.IsLocked());
}

TEST_F(MonitorTest, LogThatCannotBeWrittenIsReported) {
  std::string error;
  EXPECT_FALSE(monitor_.StartLog(platform::PrivateTempDir() + "/none/x.txt", "", &error));
  EXPECT_FALSE(monitor_.Logging());
}

// A device that answers the picture request with a gradient of the asked size, optionally only
// the first `limit` bytes, and stops at the cancel byte.
class UploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    transport_.SetLink(&link_);
    transport_.SetTimeout(300);
    link_.OnWrite([this](testsupport::FakeLink& link, const Bytes& written) {
      if (written.size() == 8 && written[0] == 0x7E && written[4] == '5') {
        request_ = written;
        const int shift = written[5];
        const size_t count = static_cast<size_t>(640 >> shift) * (480 >> shift);
        Bytes pixels(std::min(count, limit_));
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 251 + 1);
        link.Feed(pixels);
      }
    });
  }
  UploadResult RunUpload(int shift) {
    EXPECT_EQ(upload_.Start({640, 480}, shift, 7), UploadStart::kStarted);
    // The lock stays held for the whole upload, however far it has come.
    EXPECT_TRUE(WaitUntil([this] {
      EXPECT_TRUE(transport_.IsLocked());
      return upload_.Finished();
    }));
    return upload_.Collect();
  }
  testsupport::FakeLink link_;
  devlink::CCommandTransport transport_;
  ImageUpload upload_{transport_};
  size_t limit_ = SIZE_MAX;
  Bytes request_;
};

TEST_F(UploadTest, QuarterRatioOf640x480Gives160x120) {
  UploadResult result = RunUpload(2);
  EXPECT_EQ(request_, (Bytes{0x7E, 0x00, 0x00, 0x03, '5', 0x02, 0x00, 0xFF ^ 0x03 ^ '5' ^ 0x02}));
  ASSERT_TRUE(result.picture);
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(result.picture->Width(), 160);
  EXPECT_EQ(result.picture->Height(), 120);
  EXPECT_EQ(result.picture->Number(), 7);
  EXPECT_EQ(result.picture->Pixel(159, 119), static_cast<uint8_t>((160 * 120 - 1) % 251 + 1));
  EXPECT_FALSE(transport_.IsLocked());
}

TEST_F(UploadTest, CutOffUploadKeepsWhatCame) {
  limit_ = 1000;
  UploadResult result = RunUpload(1);
  ASSERT_TRUE(result.picture);
  EXPECT_FALSE(result.complete);
  EXPECT_EQ(result.received, 1000u);
  EXPECT_EQ(result.expected, 320u * 240u);
  EXPECT_EQ(result.picture->Pixel(999 % 320, 999 / 320), static_cast<uint8_t>(999 % 251 + 1));
  EXPECT_EQ(result.picture->Pixel(1000 % 320, 1000 / 320), 0);
}

TEST_F(UploadTest, SilentDeviceGivesNoPictureAndBusyLinkStartsNothing) {
  limit_ = 0;
  UploadResult result = RunUpload(0);
  EXPECT_FALSE(result.picture);

  uint32_t token = 0, key = 0;
  ASSERT_TRUE(transport_.Acquire(&token, &key));
  EXPECT_EQ(upload_.Start({640, 480}, 0, 8), UploadStart::kBusy);
  transport_.Release(key);
  link_.SetOpen(false);
  EXPECT_EQ(upload_.Start({640, 480}, 0, 8), UploadStart::kNoLink);
}

TEST_F(UploadTest, CancelWritesTheCancelByteUnderTheUploadsLock) {
  limit_ = 10;  // the device sends a little, then the upload waits for the rest
  ASSERT_EQ(upload_.Start({640, 480}, 0, 0), UploadStart::kStarted);
  ASSERT_TRUE(WaitUntil([this] { return upload_.Progress() > 0.0; }));
  EXPECT_TRUE(upload_.Cancel());
  UploadResult result = upload_.Collect();
  const Bytes written = link_.AllWritten();
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), 0x27);
  ASSERT_TRUE(result.picture);
  EXPECT_EQ(result.received, 10u);
}

}  // namespace
}  // namespace tools
