#include "flasher/gui/progress_display.h"

#include "flasher/messages.h"
#include "flasher/upgrade_texts.h"

namespace flasher::gui {

void ProgressDisplay::Begin(bool deviceIdentified, bool chinese, int partCount) {
  identified_ = deviceIdentified;
  chinese_ = chinese;
  partCount_ = partCount;
  part_ = 0;
  phase_ = -1;
  ticks_ = 0;
}

ProgressTick ProgressDisplay::Tick(int state, int part, int bytesSent, int dataLength) {
  ProgressTick tick;
  // The worker moves on to the next part only after one that succeeded; its result (1: the device
  // waits for the next part) is known once the worker has moved on, not when the state says
  // "finished", which a failed part reaches too.
  if (part > part_) {
    for (int done = part_; done < part && done + 1 < partCount_; ++done) {
      tick.append += MessageText(Msg::ResultNextPart, chinese_);
    }
    part_ = part;
    phase_ = -1;
  }
  // Until the upgrade object has begun this part, its state is the previous part's "finished".
  if (state == kStateFinished && phase_ < 0) return tick;

  switch (state) {
    case kStateConnecting:
      tick.stopButtonEnabled = 1;
      if (phase_ != kStateConnecting) {
        tick.progress = 0;
        tick.append += MessageText(part_ > 0     ? Msg::NextBlockProbing
                                   : identified_ ? Msg::Probing
                                                 : Msg::ConnectAndProbe,
                                   chinese_);
        ticks_ = 0;
      } else if (++ticks_ % kProbeDotTicks == 0) {
        tick.append += ".";
      }
      break;
    case kStateSending:
      tick.stopButtonEnabled = 1;
      if (phase_ != kStateSending) tick.append += MessageText(Msg::SendingData, chinese_);
      tick.progress = dataLength > 0
                          ? static_cast<int>(static_cast<long long>(bytesSent) * 100 / dataLength)
                          : 0;
      if (tick.progress > 100) tick.progress = 100;
      break;
    case kStateDeviceBusy:
      tick.stopButtonEnabled = 0;
      tick.progress = 100;
      if (phase_ != kStateDeviceBusy) {
        tick.append += MessageText(Msg::SystemConfig, chinese_);
        ticks_ = 0;
      } else if (++ticks_ % kBusyDotTicks == 0) {
        tick.append += ".";
      }
      break;
    case kStateFinished:
      break;
    default:
      break;
  }
  phase_ = state;
  return tick;
}

}  // namespace flasher::gui
