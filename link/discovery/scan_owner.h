#pragma once

namespace discovery {

// The window a scan belongs to (the Device Selection dialog, or a command-line driver). It owns
// the poll timer: the engine asks for one shot at a time, and the owner calls ScanTable::Poll on
// its own thread when the shot fires.
class IScanOwner {
 public:
  virtual ~IScanOwner() = default;
  // Arms the one-shot poll timer, replacing a pending one. false when the owner cannot (no
  // window any more).
  virtual bool SchedulePoll(int delayMs) = 0;
  // Disarms a pending shot; harmless when none is pending.
  virtual void CancelPoll() = 0;
};

}  // namespace discovery
