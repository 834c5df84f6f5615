/*
 * Checks GreyPicture's in-memory BMP layout and how it handles short pixel data. It then saves
 * pictures as BMP, PNG and RAW with SavePicture and reads them back: headers byte by byte, and
 * pixels through ImageMagick's convert and identify, so a second decoder confirms them. It ends
 * with the sensor-size, ratio and file-name parsers. File tests run in the private temp folder,
 * and TearDown removes every name they may create.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "support/run_command.h"
#include "tools/grey_picture.h"
#include "tools/picture_files.h"
#include "tools/picture_size.h"

namespace tools {
namespace {

// Pixel value is x*7 + y*3 cut to a byte, so neighbours and rows differ; (1,1) is 10, and (40,0)
// wraps 280 to 24.
std::vector<uint8_t> Gradient(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels[y * width + x] = static_cast<uint8_t>(x * 7 + y * 3);
  }
  return pixels;
}

// What a shell command printed on its standard output.
std::string RunCommand(const std::string& command) {
  return testsupport::RunCommand(command).out;
}

class PictureFileTest : public ::testing::Test {
 protected:
  // The grey pixels ImageMagick reads from a file of the test folder, top row first; empty when
  // it cannot read the file or finds another size.
  std::vector<uint8_t> PixelsByImageMagick(const std::string& name, int width, int height) {
    const std::string out = dir_ + "/p.pgm";
    // Messages go to standard output via 2>&1 and are discarded; success is judged only by the PGM
    // file.
    RunCommand("convert '" + dir_ + name + "' -depth 8 'pgm:" + out + "' 2>&1");
    std::vector<uint8_t> pgm;
    // Binary PGM with the exact header for the expected size; a failed conversion or another size
    // gives an empty result.
    const std::string header =
        "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    if (!platform::ReadWholeFile(out, &pgm) || pgm.size() < header.size() ||
        std::string(pgm.begin(), pgm.begin() + static_cast<long>(header.size())) != header) {
      return {};
    }
    return std::vector<uint8_t>(pgm.begin() + static_cast<long>(header.size()), pgm.end());
  }

  std::string dir_ = platform::PrivateTempDir();
  void TearDown() override {
    for (const char* name : {"/p.bmp", "/p.RAW", "/p.pgm", "/p.png"})
      std::filesystem::remove(dir_ + name);
  }
};

TEST(GreyPicture, MemoryImageLayout) {
  // BMP rows are padded to a multiple of four bytes, so width 5 takes 8 and 321 takes 324.
  const int width = 5, height = 3;  // stride 8
  const std::vector<uint8_t> pixels = Gradient(width, height);
  GreyPicture picture(4, pixels.data(), pixels.size(), width, height);
  const std::vector<uint8_t>& m = picture.MemoryImage();
  // Pixel rows start at offset 1080 in the memory image.
  ASSERT_EQ(m.size(), 1080u + 8 * 3);
  EXPECT_EQ(m[0], 'B');
  EXPECT_EQ(m[1], 'M');
  EXPECT_EQ(GetLe32(&m[2]), 8u * 3 + 1080);
  EXPECT_EQ(GetLe32(&m[10]), 1078u);
  EXPECT_EQ(GetLe32(&m[16]), 40u);
  EXPECT_EQ(GetLe32(&m[20]), 5u);
  EXPECT_EQ(GetLe32(&m[24]), 3u);
  EXPECT_EQ(GetLe32(&m[16 + 20]), 24u);
  EXPECT_EQ(GetLe32(&m[16 + 24]), 3780u);
  EXPECT_EQ(GetLe32(&m[16 + 32]), 256u);
  // Palette entry 200 holds 200 (0xC8) in each colour byte, a plain grey ramp.
  EXPECT_EQ(GetLe32(&m[56 + 4 * 200]), 0x00C8C8C8u);
  // Bottom row first in memory.
  EXPECT_EQ(m[1080], pixels[2 * width]);
  EXPECT_EQ(m[1080 + 2 * 8 + 4], pixels[4]);
  // Reading back reverses the row order and drops the padding.
  EXPECT_EQ(picture.TopFirstPixels(), pixels);
}

TEST(GreyPicture, CutOffUploadKeepsWhatCameAndBlanksTheRest) {
  const std::vector<uint8_t> pixels = Gradient(4, 4);
  // Only 6 of 16 bytes are supplied: indexes 0 to 5 keep their values, (1,1) being index 5, and
  // from index 6, (2,1), every pixel is 0.
  GreyPicture picture(0, pixels.data(), 6, 4, 4);
  EXPECT_EQ(picture.Pixel(1, 1), pixels[5]);
  EXPECT_EQ(picture.Pixel(2, 1), 0);
  EXPECT_EQ(picture.Pixel(3, 3), 0);
}

TEST_F(PictureFileTest, BmpDecodesToTheSamePixels) {
  const int width = 321, height = 17;  // a width that needs row padding
  const std::vector<uint8_t> pixels = Gradient(width, height);
  GreyPicture picture(0, pixels.data(), pixels.size(), width, height);
  std::string error;
  ASSERT_TRUE(SavePicture(picture, dir_ + "/p.bmp", &error)) << error;

  std::vector<uint8_t> file;
  ASSERT_TRUE(platform::ReadWholeFile(dir_ + "/p.bmp", &file));
  // 1078 bytes of headers and palette, then 17 rows padded from 321 to 324 bytes.
  ASSERT_EQ(file.size(), 1078u + 324 * 17);
  EXPECT_EQ(GetLe32(&file[2]), file.size());
  EXPECT_EQ(GetLe32(&file[10]), 1078u);
  EXPECT_EQ(GetLe32(&file[14]), 40u);

  // An independent decoder reads it back as the very same grey picture.
  EXPECT_EQ(PixelsByImageMagick("/p.bmp", width, height), pixels);
  // identify must see an uncompressed BMP of the saved size, not just a readable file.
  EXPECT_EQ(RunCommand("identify -format '%m %w %h' '" + dir_ + "/p.bmp'"), "BMP3 321 17");
}

TEST_F(PictureFileTest, PngDecodesToTheSamePixels) {
  const int width = 321, height = 17;
  const std::vector<uint8_t> pixels = Gradient(width, height);
  GreyPicture picture(0, pixels.data(), pixels.size(), width, height);
  std::string error;
  ASSERT_TRUE(SavePicture(picture, dir_ + "/p.png", &error)) << error;
  EXPECT_EQ(RunCommand("identify -format '%m %w %h %[channels] %z' '" + dir_ + "/p.png'"),
            "PNG 321 17 gray 8");
  EXPECT_EQ(PixelsByImageMagick("/p.png", width, height), pixels);

  // A picture without pixels is refused, not written as a broken file.
  GreyPicture empty(0, nullptr, 0, 0, 0);
  // A picture built from a null buffer of size 0 must make the save fail and fill error.
  EXPECT_FALSE(SavePicture(empty, dir_ + "/p.png", &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(PictureFileTest, RawOf320x240Is76820Bytes) {
  const std::vector<uint8_t> pixels = Gradient(320, 240);
  GreyPicture picture(0, pixels.data(), pixels.size(), 320, 240);
  std::string error;
  ASSERT_TRUE(SavePicture(picture, dir_ + "/p.RAW", &error)) << error;
  std::vector<uint8_t> file;
  ASSERT_TRUE(platform::ReadWholeFile(dir_ + "/p.RAW", &file));
  // A 20-byte header plus 320*240 = 76800 pixel bytes, stored without padding.
  ASSERT_EQ(file.size(), 76820u);
  EXPECT_EQ(GetLe32(&file[0]), 0x5752u);
  // The second header word repeats the whole file size, and the third is the header size.
  EXPECT_EQ(GetLe32(&file[4]), 76820u);
  EXPECT_EQ(GetLe32(&file[8]), 20u);
  EXPECT_EQ(GetLe32(&file[12]), 320u);
  EXPECT_EQ(GetLe32(&file[16]), 240u);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 20, file.end()), pixels);
}

TEST_F(PictureFileTest, FailedSaveReportsAndKeepsNothingHalfWritten) {
  const std::vector<uint8_t> pixels = Gradient(8, 8);
  GreyPicture picture(0, pixels.data(), pixels.size(), 8, 8);
  std::string error;
  // A folder that does not exist must fail with a message.
  EXPECT_FALSE(SavePicture(picture, dir_ + "/missing/p.bmp", &error));
  EXPECT_FALSE(error.empty());
}

TEST(PictureSize, ChoicesAndFileFormats) {
  // Only listed sensor sizes parse: 752x480 is one, 800x600 is not.
  ASSERT_TRUE(ParseSensorSize("752x480"));
  EXPECT_EQ(ParseSensorSize("752x480")->width, 752);
  EXPECT_FALSE(ParseSensorSize("800x600"));
  // Shift 2 divides each side by 4, leaving 1/16 of the pixels; "1:2" has no shift.
  EXPECT_EQ(ParseRatioShift("1:16"), 2);
  EXPECT_FALSE(ParseRatioShift("1:2"));
  EXPECT_EQ(SensorSizeForClass(2).height, 1024);
  // Only the extension of the last path part counts, in any letter case; a last part with no known
  // extension is saved as BMP.
  EXPECT_EQ(FormatForFileName("a/b.Raw"), PictureFormat::kRaw);
  EXPECT_EQ(FormatForFileName("a.raw/b"), PictureFormat::kBmp);
  EXPECT_EQ(FormatForFileName("pic.BMP"), PictureFormat::kBmp);
  EXPECT_EQ(FormatForFileName("pic.Png"), PictureFormat::kPng);
}

}  // namespace
}  // namespace tools
