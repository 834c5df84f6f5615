// Decoding and quality of pictures as the simulated engine captures them, and of pictures that
// hold no code at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/picture.h"
#include "tools/grey_picture.h"
#include "tools/picture_decode.h"
#include "tools/picture_quality.h"
#include "tools/visible_text.h"

namespace tools {
namespace {

// Pixels of one capture, with the width and height they were taken at.
struct Captured {
  std::vector<uint8_t> pixels;
  int width = 0, height = 0;
};

// Each sensor side is shifted right by shift, so shift 1 on 640x480 gives 320x240 and shift 2
// gives 160x120.
Captured Capture(const sim::PictureScene& scene, int shift = 0,
                 sim::PictureSize sensor = {640, 480}) {
  return {sim::CapturedPicture(sensor, shift, scene), sensor.width >> shift,
          sensor.height >> shift};
}

std::vector<FoundCode> Decode(const Captured& c) {
  return DecodePixels(c.pixels.data(), c.width, c.height);
}

PictureQuality Quality(const Captured& c) {
  return MeasureQuality(c.pixels.data(), c.width, c.height);
}

struct SymbologyCase {
  const char* symbology;
  const char* format;
};

TEST(PictureDecode, EverySymbologyTheEngineDrawsDecodesToItsData) {
  // Each entry pairs the name the engine draws with the format the decoder reports; both linear
  // names come back as Code128.
  const SymbologyCase cases[] = {
      {"CODE128", "Code128"}, {"EAN13", "Code128"},  // linear codes are drawn as Code 128
      {"QR", "QRCode"},       {"DATAMATRIX", "DataMatrix"},
      {"PDF417", "PDF417"},   {"AZTEC", "Aztec"}};
  for (const SymbologyCase& c : cases) {
    SCOPED_TRACE(c.symbology);
    const std::vector<FoundCode> found = Decode(Capture({c.symbology, "VELCON-SIM-0001"}));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].format, c.format);
    EXPECT_EQ(found[0].text, "VELCON-SIM-0001");
    // The outline lies on the label in the middle band of the picture.
    const CodeBox box = BoundingBox(found[0]);
    // Middle band of 640x480: columns 80 to 560 and rows 180 to 300, with a width over 10 so a
    // near-empty box fails.
    EXPECT_GE(box.left, 640 / 8);
    EXPECT_LE(box.right, 640 - 640 / 8);
    EXPECT_GE(box.top, 480 * 3 / 8);
    EXPECT_LE(box.bottom, 480 * 5 / 8);
    EXPECT_GT(box.Width(), 10);
  }
}

TEST(PictureDecode, ControlCharactersArriveAndAreShownByName) {
  const std::vector<FoundCode> found = Decode(Capture({"CODE128", "AB\r\nC\tD"}));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text, "AB\r\nC\tD");
  EXPECT_EQ(VisibleControls(found[0].text), "AB<CR><LF>C<HT>D");
  // The literal is split after \x7f because "\x7fa" would read as one hex escape; the length 4
  // keeps the leading NUL.
  EXPECT_EQ(VisibleControls(std::string("\x00\x1b\x7f"
                                        "a",
                                        4)),
            "<NUL><ESC><DEL>a");
}

// The picture turned a quarter clockwise, or mirrored left to right.
Captured Turned(const Captured& c) {
  // Width and height swap, and pixel (x, y) moves to row x, column height-1-y; on 640x480 the
  // top-left pixel lands at column 479 of row 0, the top-right corner.
  Captured t{std::vector<uint8_t>(c.pixels.size()), c.height, c.width};
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      t.pixels[static_cast<size_t>(x) * t.width + (c.height - 1 - y)] =
          c.pixels[static_cast<size_t>(y) * c.width + x];
    }
  }
  return t;
}

// Takes its argument by value and reverses each row in place, so the caller's picture stays
// upright.
Captured Mirrored(Captured c) {
  for (int y = 0; y < c.height; ++y) {
    auto row = c.pixels.begin() + static_cast<long>(y) * c.width;
    std::reverse(row, row + c.width);
  }
  return c;
}

TEST(PictureDecode, TurnedOrMirroredCodesDecode) {
  for (const char* symbology : {"CODE128", "QR"}) {
    SCOPED_TRACE(symbology);
    const Captured upright = Capture({symbology, "TURN-1"});
    for (const Captured& c : {Turned(upright), Mirrored(upright), Mirrored(Turned(upright))}) {
      // The width tells a turned layout (480 wide) from the plain mirror (640 wide) in failure
      // output.
      SCOPED_TRACE(c.width);
      const std::vector<FoundCode> found = Decode(c);
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].text, "TURN-1");
    }
  }
}

// Two pictures one above the other: a sheet with two labels.
Captured Stacked(const Captured& top, const Captured& bottom) {
  // Both pictures must share a width; the bottom rows follow the top ones, so they start at y =
  // top.height.
  Captured c = top;
  c.pixels.insert(c.pixels.end(), bottom.pixels.begin(), bottom.pixels.end());
  c.height += bottom.height;
  return c;
}

TEST(PictureDecode, SeveralLabelsInOnePicture) {
  // Two labels with the same linear code once made the decoder abort the program while it
  // compared them; one of them is reported.
  const Captured same = Capture({"CODE128", "SAME-1"});
  const std::vector<FoundCode> linear = Decode(Stacked(same, same));
  ASSERT_EQ(linear.size(), 1u);
  EXPECT_EQ(linear[0].text, "SAME-1");
  // Several codes of a matrix symbology are all reported, each where it is.
  const std::vector<FoundCode> matrix =
      Decode(Stacked(Capture({"QR", "UPPER"}), Capture({"QR", "LOWER"})));
  ASSERT_EQ(matrix.size(), 2u);
  for (const FoundCode& code : matrix) {
    // Rows above 480 come from the upper capture, so each code's box centre must lie in the half
    // that holds its text.
    EXPECT_EQ(BoundingBox(code).CentreY() < 480, code.text == "UPPER") << code.text;
  }
}

TEST(PictureDecode, PicturesWithoutACodeFindNothingAndStillMeasure) {
  const Captured full = Capture({"QR", "VELCON-SIM-0001"});
  Captured cutOff = full;  // an upload that ended above the code: the rest stays black
  // Everything from row height/3 (160 of 480) down is set to 0, covering the label band.
  std::fill(cutOff.pixels.begin() + static_cast<long>(full.width) * (full.height / 3),
            cutOff.pixels.end(), 0);
  struct Case {
    const char* name;
    Captured picture;
  };
  // Degenerate inputs: all black, all white, cut off, a single 640-pixel row (row 240) and a
  // single pixel; none may decode, yet each must measure within range.
  const Case cases[] = {
      {"black", {std::vector<uint8_t>(640 * 480, 0), 640, 480}},
      {"white", {std::vector<uint8_t>(640 * 480, 255), 640, 480}},
      {"cut off", cutOff},
      {"one row",
       {std::vector<uint8_t>(full.pixels.begin() + 640 * 240, full.pixels.begin() + 640 * 241), 640,
        1}},
      {"one pixel", {{128}, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Decode(c.picture).empty());
    const PictureQuality q = Quality(c.picture);
    EXPECT_GE(q.sharpness, 0);
    EXPECT_LE(q.sharpness, 100);
    EXPECT_LE(q.darkLevel, q.brightLevel);
  }
  // A null buffer or a zero width must give an empty result.
  EXPECT_TRUE(DecodePixels(nullptr, 640, 480).empty());
  EXPECT_TRUE(DecodePixels(full.pixels.data(), 0, 480).empty());

  // Index 0 is the black case and index 1 the white one, in the order of cases.
  const PictureQuality black = Quality(cases[0].picture);
  EXPECT_EQ(black.sharpness, 0);
  EXPECT_EQ(black.contrastRating, Rating::kLow);
  EXPECT_EQ(black.exposureRating, Rating::kLow);
  EXPECT_DOUBLE_EQ(black.blackPercent, 100.0);
  const PictureQuality white = Quality(cases[1].picture);
  EXPECT_EQ(white.exposureRating, Rating::kHigh);
  EXPECT_DOUBLE_EQ(white.whitePercent, 100.0);
}

TEST(PictureQualityTest, SharpWellLitPictureRatesGood) {
  for (const char* symbology : {"CODE128", "QR"}) {
    SCOPED_TRACE(symbology);
    const PictureQuality q = Quality(Capture({symbology, "VELCON-SIM-0001"}));
    EXPECT_GE(q.sharpness, 90);
    EXPECT_EQ(q.sharpnessRating, Rating::kGood);
    EXPECT_EQ(q.contrastRating, Rating::kGood);
    EXPECT_EQ(q.exposureRating, Rating::kGood);
    // The printed label's ink and paper, as the sensor sees them.
    EXPECT_NEAR(q.darkLevel, sim::kInkLevel, 10);
    EXPECT_NEAR(q.brightLevel, sim::kPaperLevel, 10);
  }
}

TEST(PictureQualityTest, BlurLowersSharpnessStepByStep) {
  // Starts above the maximum of 100, so the unblurred capture passes; each stronger blur after it
  // must rate strictly lower.
  int previous = 101;
  // The third scene field is the blur sigma.
  for (double sigma : {0.0, 1.0, 2.0, 4.0}) {
    SCOPED_TRACE(sigma);
    const PictureQuality q = Quality(Capture({"QR", "VELCON-SIM-0001", sigma}));
    EXPECT_LT(q.sharpness, previous);
    previous = q.sharpness;
  }
  EXPECT_EQ(Quality(Capture({"QR", "VELCON-SIM-0001", 4.0})).sharpnessRating, Rating::kLow);
}

TEST(PictureQualityTest, LightMovesExposureAndContrast) {
  // The fourth scene field sets the light; 25 gives a dim capture and 300 an overexposed one.
  const PictureQuality dark = Quality(Capture({"CODE128", "VELCON-SIM-0001", 0.0, 25}));
  EXPECT_EQ(dark.exposureRating, Rating::kLow);
  EXPECT_EQ(dark.contrastRating, Rating::kLow);
  EXPECT_LT(dark.brightLevel, 64);
  // Sharpness does not depend on the light.
  EXPECT_GE(dark.sharpness, 90);

  const PictureQuality bright = Quality(Capture({"CODE128", "VELCON-SIM-0001", 0.0, 300}));
  EXPECT_EQ(bright.exposureRating, Rating::kHigh);
  EXPECT_GT(bright.whitePercent, 50.0);
}

}  // namespace
}  // namespace tools
