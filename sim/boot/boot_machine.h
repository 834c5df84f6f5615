#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "sim/boot/boot_options.h"
#include "sim/byte_handler.h"

// What the three boot loaders share: timed answers, the line-rate pace of received bytes, fault
// injection at the first data frame, and writing what was received to files.
namespace sim::boot {

class BootMachine {
 public:
  virtual ~BootMachine() = default;
  virtual void OnBytes(const uint8_t* data, size_t count, const LineState& line, ByteSink& out) = 0;
  void OnTick(uint64_t nowMs, ByteSink& out);
  // The earliest timed answer still to go out (0: none).
  uint64_t NextDueMs() const;
  // The loader has finished or was told to leave: the application runs again.
  bool ExitToApplication() const { return exitToApp_; }
  // The power failed in the middle of a transfer: the device restarts into its boot loader.
  bool PowerWasCut() const { return powerCut_; }
  // A part was completely received and programmed (read once: the flag clears).
  bool TakeCompletedPart() { return std::exchange(completedPart_, false); }

 protected:
  using Action = std::function<void(ByteSink&)>;
  // Runs the action after ms milliseconds (from the next tick on).
  void After(int ms, Action action);
  // Counts received bytes against the line rate when pacing; Reply then waits until they would
  // have arrived on a real line.
  void Received(size_t count, const LineState& line);
  void Reply(ByteSink& out, const std::vector<uint8_t>& bytes);
  void Reply(ByteSink& out, uint8_t byte) { Reply(out, std::vector<uint8_t>{byte}); }

  enum class FrameVerdict { kAccept, kReject, kUnexpected, kSilent, kHangUp };
  // What to do with a good data frame: the injected fault applies to the first one.
  FrameVerdict VerdictForFrame(int index);

  void LeaveToApplication() { exitToApp_ = true; }
  void CompletedPart() { completedPart_ = true; }
  // With --power-cut-at: true (once per simulator run) when received of total bytes have
  // reached the cut; the line is then dropped and the machine must fall silent.
  bool CutPowerAt(size_t received, size_t total, ByteSink& out);

  // Answers a probe with '<'. A probe that comes soon after the last '<' was already on its way
  // and is not answered again; a later one is a new probe (the host looked for the device again).
  void AnswerProbe(ByteSink& out);
  bool IsFreshProbe() const;

 private:
  struct Timed {
    uint64_t dueMs;
    Action action;
  };
  std::vector<Timed> timed_;
  uint64_t lineBusyUntilUs_ = 0;
  int rejectsDone_ = 0;
  uint64_t lastProbeAnswerMs_ = 0;
  bool exitToApp_ = false;
  bool powerCut_ = false;
  bool completedPart_ = false;
};

// Writes a received loader or part to <out>/<kind>-<n>.bin (n counts from 1 per kind), through a
// temporary file so a reader never sees half of it; info lines go to <kind>-<n>.info. Nothing is
// written without an output folder.
void WriteReceived(const std::string& kind, const std::vector<uint8_t>& bytes,
                   const std::string& info);

uint64_t NowMs();

}  // namespace sim::boot
