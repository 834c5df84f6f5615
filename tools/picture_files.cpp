/*
 * Turns a grey picture into the bytes of a BMP, raw or PNG file and writes them, choosing the
 * format from the file name's extension. SavePicture picks the format with FormatForFileName,
 * builds the whole file in memory with the matching encoder, and passes it to
 * platform::WriteFileAtomic in one call. The PNG path runs libpng with a sink that appends the
 * output to a vector. Its error handler stores libpng's message in that sink and then jumps back
 * to the writer's setjmp.
 */
#include "tools/picture_files.h"

#include <algorithm>
#include <cctype>
#include <csetjmp>

#include <png.h>

#include "platform/files.h"

namespace tools {

PictureFormat FormatForFileName(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  // A dot before the last slash belongs to a directory name, so "out.d/pic" has no extension and
  // gets a bitmap.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return PictureFormat::kBmp;
  }
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Compared after lowercasing, so "PIC.RAW" is raw and "Pic.Png" is PNG.
  if (ext == "raw") return PictureFormat::kRaw;
  return ext == "png" ? PictureFormat::kPng : PictureFormat::kBmp;
}

std::vector<uint8_t> BmpFileBytes(const GreyPicture& picture) {
  const std::vector<uint8_t>& m = picture.MemoryImage();
  std::vector<uint8_t> out;
  // The memory image's bytes between the file header and the info header are left out, so the file
  // is shorter by the difference of the two pixel offsets.
  out.reserve(m.size() - (kBmpMemoryPixelOffset - kBmpFilePixelOffset));
  out.insert(out.end(), m.begin(), m.begin() + kBmpFileHeaderSize);
  out.insert(out.end(), m.begin() + kBmpInfoOffset, m.end());
  // The memory image counts its alignment gap in the size field; the file has no gap, and a
  // size that overstates the file makes strict readers reject it.
  PutLe32(out.data() + 2, static_cast<uint32_t>(out.size()));
  return out;
}

std::vector<uint8_t> RawFileBytes(const GreyPicture& picture) {
  const std::vector<uint8_t> pixels = picture.TopFirstPixels();
  // The header comes first, then the rows: a 640x480 picture gives 20 + 307200 = 307220 bytes, the
  // value written as the file size.
  std::vector<uint8_t> out(kRawHeaderSize + pixels.size());
  PutLe32(out.data() + 0, kRawMagic);
  PutLe32(out.data() + 4, static_cast<uint32_t>(out.size()));
  PutLe32(out.data() + 8, kRawHeaderSize);
  PutLe32(out.data() + 12, static_cast<uint32_t>(picture.Width()));
  PutLe32(out.data() + 16, static_cast<uint32_t>(picture.Height()));
  std::copy(pixels.begin(), pixels.end(), out.begin() + kRawHeaderSize);
  return out;
}

namespace {

struct PngSink {
  std::vector<uint8_t>* out;
  std::string message;
};

// libpng calls this for each piece of encoded output; it appends the piece to the vector the sink
// points at, which is PngFileBytes' result.
void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->out->insert(sink->out->end(), data, data + length);
}

// libpng takes a flush callback; the output goes to memory, so there is nothing to flush.
void FlushNothing(png_structp) {}

// libpng reports errors by jumping back to the setjmp of the writer.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  static_cast<PngSink*>(png_get_error_ptr(png))->message = message ? message : "PNG error";
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Kept apart from objects with destructors, which a longjmp would skip.
bool EncodePng(const std::vector<uint8_t>& pixels, int width, int height, PngSink* sink) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, &OnPngError, &OnPngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // setjmp returns nonzero when OnPngError jumps back here; both that path and a failed info
  // struct free what was created, passing no info pointer when none was made.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, sink, &AppendPngBytes, &FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // Rows go out top first, each width bytes long, in the layout TopFirstPixels gives.
    png_write_row(png, pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::vector<uint8_t> PngFileBytes(const GreyPicture& picture, std::string* error) {
  std::vector<uint8_t> out;
  // An empty picture is refused before libpng is started, with a message of its own.
  if (picture.Width() <= 0 || picture.Height() <= 0) {
    if (error) *error = "the picture is empty";
    return out;
  }
  const std::vector<uint8_t> pixels = picture.TopFirstPixels();
  PngSink sink{&out, {}};
  if (!EncodePng(pixels, picture.Width(), picture.Height(), &sink)) {
    if (error) *error = sink.message.empty() ? "the PNG encoder failed" : sink.message;
    // A failure can come after some bytes were appended, so the partial output is dropped and the
    // empty result signals the failure.
    out.clear();
  }
  return out;
}

bool SavePicture(const GreyPicture& picture, const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  switch (FormatForFileName(path)) {
    case PictureFormat::kRaw:
      bytes = RawFileBytes(picture);
      break;
    case PictureFormat::kPng:
      bytes = PngFileBytes(picture, error);
      // An empty PNG means failure, and *error is already set; raw and bitmap bytes are passed on
      // unchecked.
      if (bytes.empty()) return false;
      break;
    case PictureFormat::kBmp:
      bytes = BmpFileBytes(picture);
      break;
  }
  return platform::WriteFileAtomic(path, bytes.data(), bytes.size(), error);
}

}  // namespace tools
