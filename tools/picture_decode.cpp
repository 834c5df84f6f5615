#include "tools/picture_decode.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/posix/helper_process.h"
#include "tools/decoder/protocol.h"

namespace tools {

namespace {

// The one decoder helper of this program, started on the first picture and again after one
// that cost it its life. Pictures are decoded one at a time.
struct Decoder {
  std::mutex mutex;
  platform::HelperProcess helper;
  std::string program;  // empty: the one installed with this program
  int timeoutMs = kDecodeTimeoutMs;
};

Decoder& TheDecoder() {
  static Decoder decoder;
  return decoder;
}

// Named by VELCON_DECODER (a build's tests, a helper kept elsewhere); else beside the program, as
// in a build tree; else in libexec/velcon, as installed.
std::string InstalledDecoder() {
  if (const char* chosen = std::getenv("VELCON_DECODER"); chosen && *chosen) return chosen;
  const std::string beside = platform::ProgramBesideThis(decoder::kProgramName);
  std::error_code ec;
  if (std::filesystem::exists(beside, ec)) return beside;
  return (std::filesystem::path(platform::ExecutableDir()) / "../libexec/velcon" /
          decoder::kProgramName)
      .lexically_normal()
      .string();
}

bool Exchange(platform::HelperProcess& helper, const uint8_t* pixels, uint32_t width,
              uint32_t height, uint64_t deadline, std::string* text) {
  uint8_t header[2 * decoder::kNumberSize];
  decoder::PutNumber(width, header);
  decoder::PutNumber(height, header + decoder::kNumberSize);
  if (!helper.Send(header, sizeof header, deadline) ||
      !helper.Send(pixels, static_cast<size_t>(width) * height, deadline)) {
    return false;
  }
  uint8_t length[decoder::kNumberSize];
  if (!helper.Receive(length, sizeof length, deadline)) return false;
  const uint32_t size = decoder::GetNumber(length);
  if (size > decoder::kMostAnswer) return false;
  text->assign(size, '\0');
  return helper.Receive(text->data(), size, deadline);
}

}  // namespace

std::string DecoderProgram() {
  Decoder& d = TheDecoder();
  std::lock_guard<std::mutex> lock(d.mutex);
  return d.program.empty() ? InstalledDecoder() : d.program;
}

void UseDecoderProgram(const std::string& program, int timeoutMs) {
  Decoder& d = TheDecoder();
  std::lock_guard<std::mutex> lock(d.mutex);
  d.helper.Stop();
  d.program = program;
  d.timeoutMs = timeoutMs;
}

std::vector<FoundCode> DecodePixels(const uint8_t* pixels, int width, int height, bool* failed) {
  bool dummy = false;
  if (!failed) failed = &dummy;
  *failed = false;
  if (!pixels || width <= 0 || height <= 0) return {};
  if (!decoder::ValidSize(static_cast<uint32_t>(width), static_cast<uint32_t>(height))) {
    *failed = true;
    return {};
  }
  Decoder& d = TheDecoder();
  std::lock_guard<std::mutex> lock(d.mutex);
  const uint64_t deadline = platform::MonotonicMs() + static_cast<uint64_t>(d.timeoutMs);
  std::string text;
  bool done = false;
  // A helper left from earlier pictures may have been ended meanwhile (by the system, or by a
  // user): one fresh start is tried before the picture is given up.
  for (int attempt = 0; attempt < 2 && !done; ++attempt) {
    const bool fresh = !d.helper.Started();
    if (fresh && !d.helper.Start(d.program.empty() ? InstalledDecoder() : d.program, {}, nullptr)) {
      break;
    }
    done = Exchange(d.helper, pixels, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                    deadline, &text);
    if (!done) d.helper.Stop();
    if (fresh) break;  // a fresh helper that failed failed on this picture
  }
  if (!done) {
    *failed = true;
    return {};
  }
  return decoder::CodesFromText(text, failed);
}

}  // namespace tools
