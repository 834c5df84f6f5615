#pragma once

#include <string>

// Turns the running upgrade's state, read every timer tick, into the progress bar, the lines of
// the message panel and whether STOP may be pressed.
namespace flasher::gui {

struct ProgressTick {
  std::string append;          // text for the message panel; empty for none
  int progress = -1;           // 0..100; -1 leaves the bar as it is
  int stopButtonEnabled = -1;  // 1 enable, 0 disable (the device programs its flash), -1 as is
};

class ProgressDisplay {
 public:
  static constexpr int kProbeDotTicks = 100;
  static constexpr int kBusyDotTicks = 120;

  void Begin(bool deviceIdentified, bool chinese, int partCount);
  // state: the upgrade object's state; part: the index of the part being flashed.
  ProgressTick Tick(int state, int part, int bytesSent, int dataLength);

 private:
  bool identified_ = false;
  bool chinese_ = false;
  int partCount_ = 1;
  int part_ = 0;
  int phase_ = -1;  // the state last shown for this part; -1 none yet
  int ticks_ = 0;
};

}  // namespace flasher::gui
