/*
 * Turns one port's flash events into output lines. Each FlashReport keeps its port and mode, and
 * each method either builds a JSON object and hands it to Emit or builds a plain line; both paths
 * end in WriteLine. WriteLine holds one process-wide mutex across the write and the flush, so
 * reports from several port threads never interleave inside a line. PartStart resets the progress
 * throttles that Progress consults, so it comes before each part's progress calls.
 */
#include "flasher/cli/flash_report.h"

#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>

#include "flasher/transfer_rate.h"

namespace flasher::cli {
namespace {

constexpr uint64_t kJsonProgressMs = 250;  // at most four progress events a second

// Shared by every FlashReport in the process, and it guards standard output and standard error
// alike.
std::mutex g_outputMutex;

void WriteLine(std::FILE* stream, const std::string& line) {
  std::lock_guard<std::mutex> lock(g_outputMutex);
  std::fputs(line.c_str(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

std::string PortName(int port) {
  // Port 0 is the data pipe; any other number becomes a serial name, for example 3 gives "COM3".
  return port == 0 ? "USB" : "COM" + std::to_string(port);
}

std::string FlashReport::Prefix() const {
  return prefixed_ ? PortName(port_) + ": " : "";
}

void FlashReport::Emit(const std::string& jsonLine) {
  WriteLine(stdout, jsonLine);
}

void FlashReport::Probe(const ProbeOutcome& p) {
  if (!json_) return;
  // A port counts as answered when a baud rate was found or a boot loader replied.
  nlohmann::json j = {{"event", "probe"},
                      {"port", PortName(port_)},
                      {"answered", p.baud > 0 || p.bootLoader},
                      {"bootLoader", p.bootLoader},
                      {"identified", p.identified},
                      {"baud", p.baud},
                      {"engine", p.engine},
                      {"info", p.info}};
  // The replace handler turns invalid UTF-8 in device texts into a replacement character, so dump
  // does not throw.
  Emit(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void FlashReport::PartStart(int part, int parts, const std::string& type) {
  // Reset so that the first progress call of this part always prints, in either mode.
  lastPercentTenth_ = -1;
  lastProgressMs_ = 0;
  lastPart_ = part;
  if (json_) {
    nlohmann::json j = {{"event", "part-start"},
                        {"port", PortName(port_)},
                        {"part", part + 1},
                        {"parts", parts},
                        {"type", type.substr(0, 4)}};
    Emit(j.dump());
  } else if (prefixed_) {
    WriteLine(stdout, Prefix() + "part " + std::to_string(part + 1) + "/" + std::to_string(parts) +
                          " (" + type.substr(0, 4) + ")");
  }
}

void FlashReport::Progress(int part, int percent, int bytesSent, int dataLength, int bytesPerSecond,
                           int secondsLeft, const char* what, uint64_t nowMs) {
  if (json_) {
    // A lastProgressMs_ of 0 lets the first event through. After an event at 1000 ms, a call at
    // 1100 is dropped and one at 1250 goes out.
    if (lastProgressMs_ != 0 && nowMs - lastProgressMs_ < kJsonProgressMs) return;
    lastProgressMs_ = nowMs;
    nlohmann::json j = {{"event", "progress"},
                        {"port", PortName(port_)},
                        {"part", part + 1},
                        {"percent", percent},
                        {"bytes", bytesSent},
                        {"length", dataLength},
                        {"bytesPerSecond", bytesPerSecond},
                        {"secondsLeft", secondsLeft},
                        {"state", what}};
    Emit(j.dump());
    return;
  }
  // Plain progress lines appear only in prefixed mode, once per tenth: 37% and 39% share tenth 3
  // and print once, and 40% starts tenth 4.
  if (!prefixed_ || percent / 10 == lastPercentTenth_) return;
  lastPercentTenth_ = percent / 10;
  std::string line = Prefix() + "part " + std::to_string(part + 1) + ": " + what + " " +
                     std::to_string(percent) + "%";
  const std::string rate = RateText(bytesPerSecond, secondsLeft);
  if (!rate.empty()) line += ", " + rate;
  WriteLine(stdout, line);
}

void FlashReport::PartEnd(int part, int result) {
  if (json_) {
    nlohmann::json j = {
        {"event", "part-end"}, {"port", PortName(port_)}, {"part", part + 1}, {"result", result}};
    Emit(j.dump());
  }
}

void FlashReport::Verify(const VerifyOutcome& v, const std::string& text) {
  if (json_) {
    nlohmann::json j = {{"event", "verify"},      {"port", PortName(port_)},
                        {"verified", v.verified}, {"answered", v.answered},
                        {"engine", v.engine},     {"info", v.info},
                        {"message", text}};
    Emit(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return;
  }
  // A failed verification goes to standard error and a passed one to standard output.
  WriteLine(v.verified ? stdout : stderr, Prefix() + text);
}

void FlashReport::Result(int exitCode, int result, const std::string& message) {
  if (!json_) return;
  nlohmann::json j = {{"event", "result"},
                      {"port", PortName(port_)},
                      {"exitCode", exitCode},
                      {"result", result},
                      {"message", message}};
  Emit(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

namespace {

// A line without the line ends the device texts carry at their end.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

void FlashReport::Say(const std::string& text) {
  if (!json_) WriteLine(stdout, Prefix() + Trimmed(text));
}

void FlashReport::Error(const std::string& text) {
  // Unlike Say, errors print in JSON mode too, on standard error and outside the JSON stream.
  WriteLine(stderr, "burnwell-cli: " + Prefix() + Trimmed(text));
}

}  // namespace flasher::cli
