#pragma once

#include <string>

#include "flasher/device_probe.h"
#include "flasher/verify.h"

// What burnwell-cli tells about one port's flash: plain lines (prefixed with the port when
// several devices are flashed at once) or, with --json, one JSON object per line and event.
// Several ports report from their own threads; every line goes out whole.
namespace flasher::cli {

std::string PortName(int port);

class FlashReport {
 public:
  FlashReport(int port, bool json, bool prefixed) : port_(port), json_(json), prefixed_(prefixed) {}

  bool Json() const { return json_; }
  void Probe(const ProbeOutcome& probe);
  void PartStart(int part, int parts, const std::string& type);
  // Progress of the current part; JSON at most four times a second, plain lines (prefixed mode)
  // at every tenth of the part.
  void Progress(int part, int percent, int bytesSent, int dataLength, int bytesPerSecond,
                int secondsLeft, const char* what, uint64_t nowMs);
  void PartEnd(int part, int result);
  void Verify(const VerifyOutcome& outcome, const std::string& text);
  void Result(int exitCode, int result, const std::string& message);
  // A plain line on standard output or standard error (nothing in JSON mode but errors, which
  // go to standard error in both modes).
  void Say(const std::string& text);
  void Error(const std::string& text);

 private:
  void Emit(const std::string& jsonLine);
  std::string Prefix() const;

  const int port_;
  const bool json_;
  const bool prefixed_;
  uint64_t lastProgressMs_ = 0;
  int lastPercentTenth_ = -1;
  int lastPart_ = -1;
};

}  // namespace flasher::cli
