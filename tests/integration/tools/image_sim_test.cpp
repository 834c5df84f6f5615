/*
 * Uploads pictures from the simulator at different subsamplings and checks them against
 * sim::CapturedPicture, the simulator's own model of what it sends. Each case starts scanner-sim
 * with picture options, opens the session, then runs ImageUpload through Start, WaitFinished and
 * Collect, in that order. Shift 0 gives the full 640 x 480, shift 1 a quarter (320 x 240) and
 * shift 2 a sixteenth (160 x 120). Cut-short uploads are checked against the model only for the
 * pixels that arrived, then the complete pictures are decoded and rated for quality.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/picture.h"
#include "sim_link.h"
#include "tools/image_upload.h"
#include "tools/picture_decode.h"
#include "tools/picture_quality.h"

namespace tools {
namespace {

using testing::Eventually;

class ImageSimTest : public testing::SimLinkTest {
 protected:
  // EXPECT rather than ASSERT, so a failed start or time-out still returns whatever Collect holds,
  // and the caller's own checks report it.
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
  // A finished upload must release the transport, or later commands on the session could not use
  // the link.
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
  // Under half of the expected bytes shows the cancel stopped the transfer well before its paced
  // end, not after it.
  EXPECT_LT(result.received, result.expected / 2);
  const std::vector<uint8_t> expected = Expected({640, 480}, 0);
  const std::vector<uint8_t> got = result.picture->TopFirstPixels();
  // Only the first `received` pixels are compared; the rest of the picture never came from the
  // device.
  EXPECT_TRUE(
      std::equal(got.begin(), got.begin() + static_cast<long>(result.received), expected.begin()));
  // The cancel byte went to the device only; the link is free and usable again.
  EXPECT_FALSE(session_.Transport().IsLocked());
  // A handshake answering 1 shows the device is back in command mode after the cancel.
  EXPECT_EQ(session_.Transport().Handshake(0), 1);
}

TEST_F(ImageSimTest, CutOffUploadShowsWhatCame) {
  ASSERT_TRUE(StartSim({"--fault", "hangup:5000"}));
  ASSERT_TRUE(Open());
  UploadResult result = Upload({640, 480}, 1);
  ASSERT_TRUE(result.picture);
  EXPECT_FALSE(result.complete);
  EXPECT_GT(result.received, 0u);
  // The simulator hangs up after 5000 bytes, so no more than that can have arrived.
  EXPECT_LE(result.received, 5000u);
  const std::vector<uint8_t> expected = Expected({640, 480}, 1);
  const std::vector<uint8_t> got = result.picture->TopFirstPixels();
  EXPECT_TRUE(
      std::equal(got.begin(), got.begin() + static_cast<long>(result.received), expected.begin()));
  // Pixels after the cut-off are left at 0, as the last one shows.
  EXPECT_EQ(got.back(), 0);
}

struct DecodeCase {
  const char* scanData;
  int shift;
  bool decodes;  // at 640 x 480
};

// What a technician sees uploading at each subsampling: at 1:1 and 1:4 both kinds of code read;
// at 1:16 (160 x 120) the linear code's 2-pixel modules shrink to half a pixel and it no longer
// reads, while the QR Code's 4-pixel modules keep one pixel each and it still does.
TEST_F(ImageSimTest, UploadedPicturesDecodeToTheScanData) {
  const DecodeCase cases[] = {
      {"CODE128:VELCON-SIM-0001", 0, true},  {"CODE128:VELCON-SIM-0001", 1, true},
      {"CODE128:VELCON-SIM-0001", 2, false}, {"QR:VELCON-SIM-0001", 0, true},
      {"QR:VELCON-SIM-0001", 1, true},       {"QR:VELCON-SIM-0001", 2, true},
  };
  // Scan data of the simulator now running; it restarts only when a case changes it, so the six
  // grouped cases need two starts.
  std::string running;
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(std::string(c.scanData) + " shift " + std::to_string(c.shift));
    if (running != c.scanData) {
      // The session is closed before the simulator stops, then reopened on the new one.
      session_.Close();
      sim_.Stop();
      ASSERT_TRUE(StartSim({"--scan-data", c.scanData}));
      ASSERT_TRUE(Open());
      running = c.scanData;
    }
    UploadResult result = Upload({640, 480}, c.shift);
    ASSERT_TRUE(result.picture);
    ASSERT_TRUE(result.complete);
    const std::vector<FoundCode> found = DecodePicture(*result.picture);
    if (!c.decodes) {
      EXPECT_TRUE(found.empty());
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, "VELCON-SIM-0001");
    // Data starting with "QR" must decode as QRCode, any other as Code128.
    EXPECT_EQ(found[0].format, running.rfind("QR", 0) == 0 ? "QRCode" : "Code128");
  }
}

TEST_F(ImageSimTest, BlurAndLightOfTheDeviceShowInTheQuality) {
  ASSERT_TRUE(StartSim({"--scan-data", "QR:VELCON-SIM-0001"}));
  ASSERT_TRUE(Open());
  UploadResult sharp = Upload({640, 480}, 0);
  session_.Close();
  sim_.Stop();
  // Same code, restarted with blur and less light, so the two uploads differ only in those
  // settings and the quality figures can be compared.
  ASSERT_TRUE(
      StartSim({"--scan-data", "QR:VELCON-SIM-0001", "--image-blur", "3", "--image-light", "25"}));
  ASSERT_TRUE(Open());
  UploadResult poor = Upload({640, 480}, 0);
  ASSERT_TRUE(sharp.picture && poor.picture);
  const PictureQuality good = MeasureQuality(*sharp.picture);
  const PictureQuality bad = MeasureQuality(*poor.picture);
  EXPECT_EQ(good.sharpnessRating, Rating::kGood);
  EXPECT_EQ(good.exposureRating, Rating::kGood);
  EXPECT_LT(bad.sharpness, good.sharpness);
  EXPECT_EQ(bad.sharpnessRating, Rating::kLow);
  EXPECT_EQ(bad.exposureRating, Rating::kLow);
}

}  // namespace
}  // namespace tools
