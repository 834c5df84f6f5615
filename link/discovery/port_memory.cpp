#include "link/discovery/port_memory.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "link/discovery/scan_values.h"
#include "link/velcon_files.h"
#include "platform/file_lock.h"
#include "platform/files.h"

namespace discovery {
namespace {

constexpr const char* kFileName = "ports";
constexpr const char* kHeader = "# The line settings at which each serial port last answered.\n";
constexpr char kParityLetters[] = "NOEMS";
// A file of 256 short lines; anything much larger is not ours.
constexpr size_t kMaxFileBytes = 64 * 1024;

// Devices worked on at once remember their ports from several threads, each through a memory
// of its own: the file is read, changed and rewritten by one of them at a time, and by one
// program at a time through the lock file beside it, so no port's line is lost.
std::mutex g_rewriteMutex;
template <size_t N>
bool Listed(const std::array<int, N>& values, int value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

std::map<int, ScanTry> ReadAll(const std::string& path) {
  std::map<int, ScanTry> lines;
  std::vector<uint8_t> bytes;
  if (path.empty() || !platform::ReadWholeFile(path, &bytes, nullptr, kMaxFileBytes)) return lines;
  std::string text(bytes.begin(), bytes.end());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    int port = 0;
    ScanTry line;
    if (PortMemory::ParseLine(text.substr(start, end - start), &port, &line)) lines[port] = line;
    start = end + 1;
  }
  return lines;
}

}  // namespace

PortMemory::PortMemory(std::string path) : path_(std::move(path)) {}

std::string PortMemory::DefaultPath() {
  return devlink::VelconStatePath(kFileName);
}

std::string PortMemory::FormatLine(int port, const ScanTry& line) {
  const char parity = line.parity >= 0 && line.parity <= 4 ? kParityLetters[line.parity] : '?';
  char text[64];
  std::snprintf(text, sizeof text, "COM%d %d %d%c%d", port, line.baud, line.dataBits, parity,
                line.stopBits);
  return text;
}

bool PortMemory::ParseLine(const std::string& text, int* port, ScanTry* line) {
  int p = 0, baud = 0, dataBits = 0, stopBits = 0, consumed = 0;
  char parity = 0;
  if (std::sscanf(text.c_str(), "COM%d %d %1d%c%1d%n", &p, &baud, &dataBits, &parity, &stopBits,
                  &consumed) != 5)
    return false;
  if (static_cast<size_t>(consumed) != text.size() && text.substr(consumed) != "\r") return false;
  const char* letter = std::find(kParityLetters, kParityLetters + 5, parity);
  if (letter == kParityLetters + 5) return false;
  // Only what a search could have found is taken back.
  if (p < kFirstPort || p > kLastPort || !Listed(kBaudRates, baud) ||
      !Listed(kDataBitsValues, dataBits) || !Listed(kStopBitsValues, stopBits))
    return false;
  *port = p;
  line->baud = baud;
  line->dataBits = dataBits;
  line->stopBits = stopBits;
  line->parity = static_cast<int>(letter - kParityLetters);
  return true;
}

std::optional<ScanTry> PortMemory::Find(int port) const {
  // The file is only ever replaced whole, so a read needs no lock.
  const std::map<int, ScanTry> lines = ReadAll(path_);
  const auto it = lines.find(port);
  if (it == lines.end()) return std::nullopt;
  return it->second;
}

bool PortMemory::Remember(const devlink::SerialSettings& settings, std::string* error) {
  if (!settings.useSerial || path_.empty()) return true;
  ScanTry line;
  line.baud = settings.baud;
  line.dataBits = settings.dataBits;
  line.stopBits = settings.stopBits;
  line.parity = settings.parity;
  int parsedPort = 0;
  ScanTry parsed;
  // Settings no search would try (an odd rate given by hand) are not worth keeping.
  if (!ParseLine(FormatLine(settings.port, line), &parsedPort, &parsed)) return true;

  std::lock_guard lock(g_rewriteMutex);
  const platform::FileLock fileLock(path_ + ".lock");
  std::map<int, ScanTry> lines = ReadAll(path_);
  const auto it = lines.find(settings.port);
  if (it != lines.end() && it->second.baud == parsed.baud &&
      it->second.dataBits == parsed.dataBits && it->second.stopBits == parsed.stopBits &&
      it->second.parity == parsed.parity)
    return true;  // nothing new: the file is left as it is
  lines[settings.port] = parsed;
  std::string text = kHeader;
  for (const auto& [port, kept] : lines) text += FormatLine(port, kept) + "\n";
  return platform::WriteFileAtomic(path_, text, error);
}

}  // namespace discovery
