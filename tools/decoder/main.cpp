// velcon-decoder: reads barcodes for the picture tools, one request after another on its
// standard input, each answered on its standard output (see protocol.h). It ends at the end of
// its input, and on a malformed request, which only a broken program would send.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "tools/decoder/protocol.h"
#include "tools/decoder/read_codes.h"

namespace {

enum class Got { kAll, kEnd, kError };

Got ReadAll(uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(STDIN_FILENO, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Got::kError;
    if (n == 0) return done == 0 ? Got::kEnd : Got::kError;
    done += static_cast<size_t>(n);
  }
  return Got::kAll;
}

bool WriteAll(const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main() {
  using namespace tools::decoder;
  std::vector<uint8_t> pixels;
  for (;;) {
    uint8_t header[2 * kNumberSize];
    const Got got = ReadAll(header, sizeof header);
    if (got == Got::kEnd) return 0;
    if (got == Got::kError) return 2;
    const uint32_t width = GetNumber(header), height = GetNumber(header + kNumberSize);
    if (!ValidSize(width, height)) {
      std::fprintf(stderr, "velcon-decoder: a request for a %ux%u picture\n", width, height);
      return 2;
    }
    pixels.resize(static_cast<size_t>(width) * height);
    if (ReadAll(pixels.data(), pixels.size()) != Got::kAll) return 2;
    const std::string text =
        CodesToText(ReadCodes(pixels.data(), static_cast<int>(width), static_cast<int>(height)));
    if (text.size() > kMostAnswer) return 2;
    uint8_t length[kNumberSize];
    PutNumber(static_cast<uint32_t>(text.size()), length);
    if (!WriteAll(length, sizeof length) ||
        !WriteAll(reinterpret_cast<const uint8_t*>(text.data()), text.size())) {
      return 2;
    }
  }
}
