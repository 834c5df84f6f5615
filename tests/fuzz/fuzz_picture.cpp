// The picture upload: whatever the device sends after the upload request is assembled into a
// picture (a short upload keeps its missing pixels black), and the BMP, RAW and PNG writers
// give files that read back to the same pixels.

#include <png.h>

#include "fuzz_link.h"
#include "fuzz_support.h"
#include "tools/image_upload.h"
#include "tools/picture_files.h"

namespace {

void CheckBmp(const tools::GreyPicture& picture, const std::vector<uint8_t>& pixels) {
  const std::vector<uint8_t> bmp = tools::BmpFileBytes(picture);
  const int w = picture.Width(), h = picture.Height(), stride = picture.Stride();
  FUZZ_CHECK(bmp.size() == tools::kBmpFilePixelOffset + static_cast<size_t>(stride) * h,
             "BMP size wrong");
  FUZZ_CHECK(bmp[0] == 'B' && bmp[1] == 'M' && tools::GetLe32(&bmp[2]) == bmp.size(),
             "BMP header wrong");
  FUZZ_CHECK(tools::GetLe32(&bmp[10]) == tools::kBmpFilePixelOffset, "BMP pixel offset wrong");
  FUZZ_CHECK(static_cast<int32_t>(tools::GetLe32(&bmp[18])) == w &&
                 static_cast<int32_t>(tools::GetLe32(&bmp[22])) == h,
             "BMP size fields wrong");
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = &bmp[tools::kBmpFilePixelOffset + static_cast<size_t>(h - 1 - y) * stride];
    FUZZ_CHECK(std::memcmp(row, &pixels[static_cast<size_t>(y) * w], w) == 0, "BMP row differs");
  }
}

void CheckRaw(const tools::GreyPicture& picture, const std::vector<uint8_t>& pixels) {
  const std::vector<uint8_t> raw = tools::RawFileBytes(picture);
  FUZZ_CHECK(raw.size() == tools::kRawHeaderSize + pixels.size(), "RAW size wrong");
  FUZZ_CHECK(tools::GetLe32(&raw[0]) == tools::kRawMagic && tools::GetLe32(&raw[4]) == raw.size() &&
                 tools::GetLe32(&raw[8]) == tools::kRawHeaderSize &&
                 tools::GetLe32(&raw[12]) == static_cast<uint32_t>(picture.Width()) &&
                 tools::GetLe32(&raw[16]) == static_cast<uint32_t>(picture.Height()),
             "RAW header wrong");
  FUZZ_CHECK(std::equal(pixels.begin(), pixels.end(), raw.begin() + tools::kRawHeaderSize),
             "RAW pixels differ");
}

void CheckPng(const tools::GreyPicture& picture, const std::vector<uint8_t>& pixels) {
  std::string error;
  const std::vector<uint8_t> png = tools::PngFileBytes(picture, &error);
  FUZZ_CHECK(!png.empty(), "PNG encoder failed");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  FUZZ_CHECK(png_image_begin_read_from_memory(&image, png.data(), png.size()) != 0,
             "PNG does not read back");
  image.format = PNG_FORMAT_GRAY;
  FUZZ_CHECK(image.width == static_cast<png_uint_32>(picture.Width()) &&
                 image.height == static_cast<png_uint_32>(picture.Height()),
             "PNG size wrong");
  std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
  FUZZ_CHECK(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr) != 0,
             "PNG pixels do not read back");
  FUZZ_CHECK(back == pixels, "PNG pixels differ");
}

tools::UploadResult UploadOnWorker(devlink::CCommandTransport& transport, tools::SensorSize sensor,
                                   int shift) {
  tools::ImageUpload upload(transport);
  FUZZ_CHECK(upload.Start(sensor, shift, 1) == tools::UploadStart::kStarted, "upload not started");
  FUZZ_CHECK(upload.WaitFinished(10000), "upload did not end");
  return upload.Collect();
}

tools::UploadResult UploadHere(devlink::CCommandTransport& transport, tools::SensorSize sensor,
                               int shift) {
  uint32_t token = 0, key = 0;
  FUZZ_CHECK(transport.Acquire(&token, &key), "link lock not taken");
  tools::UploadResult result = tools::ReceivePicture(transport, sensor, shift, 1, nullptr, token);
  transport.Release(key);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const tools::SensorSize sensor = tools::SensorSizeForClass(in.ConsumeIntegralInRange(0, 2));
  // Mostly the smallest pictures, so that whole uploads fit in an input; the larger ratios take
  // the same paths with other sizes, and each of their inputs costs megabytes of fresh memory
  // (the picture and every file image of it), so they come seldom. The same holds for the PNG
  // writer and for the upload's worker thread (a fresh stack and its sanitizer state each time;
  // the other inputs take the same upload on this thread). Each seldom choice is the highest
  // value of its byte, since the fuzzer's inputs run out into zeros far more often.
  const int shift = in.ConsumeIntegralInRange(0, 31) == 31 ? in.ConsumeIntegralInRange(0, 1) : 2;
  const bool png = in.ConsumeIntegralInRange(0, 15) == 15;
  const bool onWorker = in.ConsumeIntegralInRange(0, 31) == 31;
  const std::vector<uint8_t> sent = in.ConsumeRemainingBytes<uint8_t>();

  fuzz::ScriptedLink link;
  link.QueueReply(sent);
  devlink::CCommandTransport transport;
  transport.SetLink(&link);
  const tools::UploadResult result =
      onWorker ? UploadOnWorker(transport, sensor, shift) : UploadHere(transport, sensor, shift);

  const size_t w = static_cast<size_t>(sensor.width >> shift);
  const size_t h = static_cast<size_t>(sensor.height >> shift);
  FUZZ_CHECK(result.expected == w * h, "expected size wrong");
  if (sent.empty()) {
    FUZZ_CHECK(!result.picture && !result.complete, "a picture from nothing");
    return 0;
  }
  FUZZ_CHECK(result.picture != nullptr, "bytes came but no picture");
  FUZZ_CHECK(result.complete == (sent.size() >= w * h), "completeness wrong");
  FUZZ_CHECK(result.received == std::min(sent.size(), w * h), "received count wrong");
  std::vector<uint8_t> pixels(w * h, 0);
  std::copy_n(sent.begin(), std::min(sent.size(), pixels.size()), pixels.begin());
  FUZZ_CHECK(result.picture->TopFirstPixels() == pixels, "assembled pixels differ");
  CheckBmp(*result.picture, pixels);
  CheckRaw(*result.picture, pixels);
  if (png) CheckPng(*result.picture, pixels);
  return 0;
}
