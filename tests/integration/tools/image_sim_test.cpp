#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/picture.h"
#include "sim_link.h"
#include "tools/image_upload.h"

namespace tools {
namespace {

using testing::Eventually;

class ImageSimTest : public testing::SimLinkTest {
 protected:
  UploadResult Upload(SensorSize size, int shift) {
    ImageUpload upload(session_.Transport());
    EXPECT_EQ(upload.Start(size, shift, 0), UploadStart::kStarted);
    EXPECT_TRUE(upload.WaitFinished(60000));
    return upload.Collect();
  }
  // The simulator's picture, computed by its own model.
  static std::vector<uint8_t> Expected(SensorSize size, int shift) {
    return sim::CapturedPicture({size.width, size.height}, shift);
  }
};

TEST_F(ImageSimTest, SixteenthOf640x480Is160x120AndMatchesTheDevice) {
  ASSERT_TRUE(StartSim({"--image-size", "640x480"}));
  ASSERT_TRUE(Open());
  UploadResult result = Upload({640, 480}, 2);
  ASSERT_TRUE(result.picture);
  EXPECT_TRUE(result.complete);
  EXPECT_EQ(result.picture->Width(), 160);
  EXPECT_EQ(result.picture->Height(), 120);
  EXPECT_EQ(result.picture->TopFirstPixels(), Expected({640, 480}, 2));
  EXPECT_FALSE(session_.Transport().IsLocked());
}

TEST_F(ImageSimTest, CancelledUploadShowsWhatCame) {
  // Paced at 115200 baud a full 640 x 480 picture takes 27 s; the cancel stops it early.
  ASSERT_TRUE(StartSim({"--pace", "115200"}));
  ASSERT_TRUE(Open());
  ImageUpload upload(session_.Transport());
  ASSERT_EQ(upload.Start({640, 480}, 0, 3), UploadStart::kStarted);
  ASSERT_TRUE(Eventually([&] { return upload.Progress() > 0.01; }));
  EXPECT_TRUE(upload.Cancel());
  ASSERT_TRUE(upload.WaitFinished(10000));
  UploadResult result = upload.Collect();
  ASSERT_TRUE(result.picture);
  EXPECT_FALSE(result.complete);
  EXPECT_GT(result.received, 0u);
  EXPECT_LT(result.received, result.expected / 2);
  const std::vector<uint8_t> expected = Expected({640, 480}, 0);
  const std::vector<uint8_t> got = result.picture->TopFirstPixels();
  EXPECT_TRUE(
      std::equal(got.begin(), got.begin() + static_cast<long>(result.received), expected.begin()));
  // The cancel byte went to the device only; the link is free and usable again.
  EXPECT_FALSE(session_.Transport().IsLocked());
  EXPECT_EQ(session_.Transport().Handshake(0), 1);
}

TEST_F(ImageSimTest, CutOffUploadShowsWhatCame) {
  ASSERT_TRUE(StartSim({"--fault", "hangup:5000"}));
  ASSERT_TRUE(Open());
  UploadResult result = Upload({640, 480}, 1);
  ASSERT_TRUE(result.picture);
  EXPECT_FALSE(result.complete);
  EXPECT_GT(result.received, 0u);
  EXPECT_LE(result.received, 5000u);
  const std::vector<uint8_t> expected = Expected({640, 480}, 1);
  const std::vector<uint8_t> got = result.picture->TopFirstPixels();
  EXPECT_TRUE(
      std::equal(got.begin(), got.begin() + static_cast<long>(result.received), expected.begin()));
  EXPECT_EQ(got.back(), 0);
}

}  // namespace
}  // namespace tools
