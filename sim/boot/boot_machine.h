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

  // What becomes of a received data frame. kTake: keep its data and acknowledge it; kDropped:
  // it was asked for again; kDead: the loader falls silent; kHungUp: the line was dropped.
  enum class FrameFate { kTake, kDropped, kDead, kHungUp };
  // Judges data frame `index`: a damaged one is asked for again with askAgain; a whole one meets
  // the injected fault (which applies to the first frame), whose answer goes out here
  // (askAgain for a rejection, unexpected for the unexpected-answer fault). A frame to take is
  // not acknowledged yet: the loader does that once it has kept the data. Any other frame is
  // dropped from frame_.
  FrameFate JudgeFrame(bool intact, int index, uint8_t askAgain, uint8_t unexpected, ByteSink& out);

  // Adds a received byte to frame_: true once the frame holds `size` bytes.
  bool CollectFrame(uint8_t byte, size_t size) {
    frame_.push_back(byte);
    return frame_.size() == size;
  }

  void LeaveToApplication() { exitToApp_ = true; }
  void CompletedPart() { completedPart_ = true; }
  // With --power-cut-at: true (once per simulator run) when received of total bytes have
  // reached the cut; the line is then dropped and the machine must fall silent.
  bool CutPowerAt(size_t received, size_t total, ByteSink& out);

  // Answers the probe that wakes the loader: '<', or with the bang-first fault (once a run of
  // the loader) a '!' first and the '<' a moment later.
  void AnswerFirstProbe(ByteSink& out);
  // Answers a probe with '<'. A probe that comes soon after the last '<' was already on its way
  // and is not answered again; a later one is a new probe (the host looked for the device again).
  void AnswerProbe(ByteSink& out);
  bool IsFreshProbe() const;

  // The data frame being received, for loaders that take frames byte by byte.
  std::vector<uint8_t> frame_;

 private:
  struct Timed {
    uint64_t dueMs;
    Action action;
  };
  FrameFate FateOfFrame(bool intact, int index, uint8_t askAgain, uint8_t unexpected,
                        ByteSink& out);

  std::vector<Timed> timed_;
  uint64_t lineBusyUntilUs_ = 0;
  int rejectsDone_ = 0;
  bool bangSent_ = false;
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
