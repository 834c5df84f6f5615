/*
 * Gives the boot loaders their shared machinery: timed actions drained by OnTick, an optional
 * pacing clock that holds replies back until received bytes would have crossed a real line, probe
 * answers, the power-cut trigger, and the injected fault decision for data frames. A loader should
 * call Received for each chunk before it calls Reply, so pacing sees the bytes. JudgeFrame empties
 * frame_ for any frame that is not taken. WriteReceived stores a finished image under the output
 * folder.
 */
#include "sim/boot/boot_machine.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/clock.h"

namespace sim::boot {
namespace fs = std::filesystem;

uint64_t NowMs() {
  return platform::MonotonicMs();
}

void BootMachine::OnTick(uint64_t nowMs, ByteSink& out) {
  // Actions may schedule further actions; run the due ones in their order.
  for (;;) {
    // The search restarts from the front each time, so due actions run in the order they were
    // added; an action added during the loop runs in this call only if its due time is not after
    // nowMs.
    auto due = std::find_if(timed_.begin(), timed_.end(),
                            [nowMs](const Timed& t) { return t.dueMs <= nowMs; });
    if (due == timed_.end()) return;
    // The action is moved out and erased before it runs, because it may add to timed_ and so
    // invalidate the iterator.
    Action action = std::move(due->action);
    timed_.erase(due);
    action(out);
  }
}

uint64_t BootMachine::NextDueMs() const {
  uint64_t due = 0;
  for (const Timed& t : timed_) {
    if (due == 0 || t.dueMs < due) due = t.dueMs;
  }
  return due;
}

void BootMachine::After(int ms, Action action) {
  // Negative delays are clamped to 0.
  timed_.push_back({NowMs() + static_cast<uint64_t>(std::max(ms, 0)), std::move(action)});
}

void BootMachine::Received(size_t count, const LineState& line) {
  if (!Options().pace || line.baud <= 0) return;
  const uint64_t nowUs = NowMs() * 1000;
  const uint64_t start = std::max(nowUs, lineBusyUntilUs_);
  // Each byte takes 10 bit times; e.g. 100 bytes at 9600 baud keep the line busy for 104166 µs,
  // queued after bytes still in flight.
  lineBusyUntilUs_ = start + count * 10ull * 1000000ull / static_cast<uint64_t>(line.baud);
}

void BootMachine::Reply(ByteSink& out, const std::vector<uint8_t>& bytes) {
  const uint64_t nowUs = NowMs() * 1000;
  if (lineBusyUntilUs_ <= nowUs) {
    out.Send(bytes.data(), bytes.size());
    return;
  }
  // The remaining wait is rounded down to whole milliseconds.
  After(static_cast<int>((lineBusyUntilUs_ - nowUs) / 1000),
        [bytes](ByteSink& o) { o.Send(bytes.data(), bytes.size()); });
}

constexpr uint64_t kProbeInFlightMs = 50;

bool BootMachine::IsFreshProbe() const {
  return NowMs() - lastProbeAnswerMs_ > kProbeInFlightMs;
}

void BootMachine::AnswerFirstProbe(ByteSink& out) {
  // The bang goes out at most once per machine because bangSent_ is a member.
  if (Options().fault != BootFault::kBangFirst || bangSent_) {
    AnswerProbe(out);
    return;
  }
  bangSent_ = true;
  out.Send("!");
  After(100, [this](ByteSink& o) { AnswerProbe(o); });
}

void BootMachine::AnswerProbe(ByteSink& out) {
  lastProbeAnswerMs_ = NowMs();
  out.Send("<");
}

bool BootMachine::CutPowerAt(size_t received, size_t total, ByteSink& out) {
  BootOptions& o = Options();
  // powerCutDone lives in the global options, so only one cut happens per run, even across new
  // machines.
  if (o.powerCutAt < 0 || o.powerCutDone || total == 0) return false;
  // The comparison avoids division: with powerCutAt 50 and total 1000, the cut comes once 500
  // bytes are received.
  if (received * 100 < total * static_cast<size_t>(o.powerCutAt)) return false;
  o.powerCutDone = true;
  powerCut_ = true;
  // Answers still scheduled are dropped so nothing is sent after the hang-up.
  timed_.clear();
  out.HangUp();
  return true;
}

BootMachine::FrameFate BootMachine::JudgeFrame(bool intact, int index, uint8_t askAgain,
                                               uint8_t unexpected, ByteSink& out) {
  const FrameFate fate = FateOfFrame(intact, index, askAgain, unexpected, out);
  if (fate != FrameFate::kTake) frame_.clear();
  return fate;
}

BootMachine::FrameFate BootMachine::FateOfFrame(bool intact, int index, uint8_t askAgain,
                                                uint8_t unexpected, ByteSink& out) {
  // A damaged frame is always asked for again and does not count toward the reject fault.
  if (!intact) {
    Reply(out, askAgain);
    return FrameFate::kDropped;
  }
  const BootOptions& o = Options();
  const bool first = index == 0;
  switch (o.fault) {
    case BootFault::kReject:
      // Example reject:2: the first intact frame is rejected twice, and its third arrival is
      // taken.
      if (!first || rejectsDone_ >= o.faultCount) return FrameFate::kTake;
      ++rejectsDone_;
      Reply(out, askAgain);
      return FrameFate::kDropped;
    case BootFault::kUnexpected:
      if (!first) return FrameFate::kTake;
      Reply(out, unexpected);
      return FrameFate::kDead;
    case BootFault::kSilent:
      // The silent fault applies to any frame index.
      return FrameFate::kDead;
    case BootFault::kHangUp:
      if (!first) return FrameFate::kTake;
      out.HangUp();
      return FrameFate::kHungUp;
    default:
      return FrameFate::kTake;
  }
}

void WriteReceived(const std::string& kind, const std::vector<uint8_t>& bytes,
                   const std::string& info) {
  const std::string& dir = Options().outDir;
  if (dir.empty()) return;
  // The counters are static, so numbering per kind continues across machines for the whole
  // process.
  static std::map<std::string, int> counts;
  const int n = ++counts[kind];
  const fs::path base = fs::path(dir) / (kind + "-" + std::to_string(n));
  const fs::path temp = fs::path(dir) / (".incoming-" + kind);
  {
    std::ofstream infoFile(base.string() + ".info", std::ios::binary | std::ios::trunc);
    infoFile << info;
  }
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::error_code ec;
  // Only the .bin goes through the rename; the .info file is written in place.
  fs::rename(temp, base.string() + ".bin", ec);
  if (ec)
    std::fprintf(stderr, "scanner-sim: cannot write %s.bin: %s\n", base.c_str(),
                 ec.message().c_str());
}

}  // namespace sim::boot
