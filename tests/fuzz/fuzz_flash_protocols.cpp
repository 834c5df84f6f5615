// The three upgrade protocols (loader, packet, bulk) against a scripted device that answers each
// write of the flasher with the fuzzer's next reply. The byte channel is replaced here by that
// device (this file defines ByteChannel's functions, so the serial and data-pipe channel is not
// linked) and time is virtual: a silent device costs no real time, and once the script is used
// up the device has gone; a device that stays silent without going is stopped with STOP after two
// virtual minutes. Every run ends, with one of the protocol's verdicts.

#include <cstdlib>
#include <deque>
#include <filesystem>

#include "flasher/byte_channel.h"
#include "flasher/kit_ov3_ugd.h"
#include "flasher/kit_ugd.h"
#include "flasher/kit_usb_ugd.h"
#include "flasher/upgrade_texts.h"
#include "fuzz_clock.h"
#include "fuzz_support.h"

namespace {

// The device's side of the script: one reply (length byte, then the bytes) per host write.
struct ScriptedDevice {
  std::vector<uint8_t> script;
  size_t next = 0;
  std::deque<uint8_t> queued;
  size_t hostBytes = 0;

  void OnHostWrite(int count) {
    hostBytes += static_cast<size_t>(count);
    if (next >= script.size()) return;
    const size_t want = script[next];
    ++next;
    const size_t len = std::min(want, script.size() - next);
    queued.insert(queued.end(), script.begin() + static_cast<long>(next),
                  script.begin() + static_cast<long>(next + len));
    next += len;
  }
  bool Gone() const { return next >= script.size() && queued.empty(); }
};

ScriptedDevice g_device;
// The upgrade that runs, and how long it has waited for a silent device: a person presses STOP
// after two minutes (some waits have no time limit of their own). That is four times the longest
// time-out of the protocols, so each of them, or a few in a row, passes before STOP; every
// virtual minute of waiting costs six thousand passes of the protocols' 10 ms wait loop.
flasher::CvKitUgd* g_running = nullptr;
uint64_t g_silentMs = 0;
constexpr uint64_t kPatienceMs = 120000;

}  // namespace

namespace flasher {

bool ByteChannel::Open(int port, int) {
  port_ = port;
  open_ = true;
  lost_ = false;
  return true;
}
void ByteChannel::Close() {
  open_ = false;
}
bool ByteChannel::PipeReady() {
  // As the library reports it: a device that has gone is a failed pipe.
  if (g_device.Gone()) lost_ = true;
  return open_ && !g_device.Gone();
}
int ByteChannel::Read(uint8_t* buffer, int n) {
  if (!open_ || n <= 0) return 0;
  int got = 0;
  while (got < n && !g_device.queued.empty()) {
    buffer[got++] = g_device.queued.front();
    g_device.queued.pop_front();
  }
  if (got == 0 && g_device.Gone()) lost_ = true;
  return got;
}
int ByteChannel::Write(const uint8_t* buffer, int n) {
  if (!open_ || n <= 0 || buffer == nullptr) return 0;
  g_device.OnHostWrite(n);
  g_silentMs = 0;
  return n;
}
int ByteChannel::WriteByteByByte(const uint8_t* buffer, int n) {
  int done = 0;
  while (done < n && Write(buffer + done, 1) == 1) ++done;
  return done;
}
bool ByteChannel::WaitReadable(int timeoutMs) {
  if (!open_) return false;
  if (!g_device.queued.empty()) return true;
  if (g_device.Gone()) {
    lost_ = true;
    return true;  // a hang-up wakes the waiter
  }
  fuzz::AdvanceMs(static_cast<uint64_t>(std::max(timeoutMs, 0)));
  g_silentMs += static_cast<uint64_t>(std::max(timeoutMs, 0));
  if (g_silentMs > kPatienceMs && g_running != nullptr) g_running->SetAbort(true);
  return false;
}
void ResetDataPipe() {}

}  // namespace flasher

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The maker's RAM loader, where Burnwell looks for it.
  const std::string data = fuzz::ScratchPath("data");
  std::filesystem::create_directories(data + "/Burnwell");
  std::vector<uint8_t> loader(flasher::kRamLoaderSize);
  for (size_t i = 0; i < loader.size(); ++i) loader[i] = static_cast<uint8_t>(i * 13);
  fuzz::WriteFile(data + "/Burnwell/" + flasher::kLoaderRomSst16, loader.data(), loader.size());
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int protocol = in.ConsumeIntegralInRange(0, 2);
  const int port = in.ConsumeBool() ? 0 : 5;
  const int partSize = in.ConsumeIntegralInRange(1, 600);
  const int frameSize = in.ConsumeIntegralInRange(1, 300);
  const bool lastPart = in.ConsumeBool();
  const bool probe = in.ConsumeIntegralInRange(0, 3) != 0;
  g_device = ScriptedDevice{};
  g_device.script = in.ConsumeRemainingBytes<uint8_t>();

  const std::string partPath = fuzz::ScratchPath("part.bin");
  std::vector<uint8_t> part(static_cast<size_t>(partSize));
  for (size_t i = 0; i < part.size(); ++i) part[i] = static_cast<uint8_t>(i);
  fuzz::WriteFile(partPath, part.data(), part.size());
  const std::string logPath = fuzz::ScratchPath("transfer.log");

  int result = 0;
  int sent = 0, length = 0, state = 0;
  g_silentMs = 0;
  auto setUp = [&](flasher::CvKitUgd& ugd) {
    g_running = &ugd;
    ugd.SetPort(port);
    ugd.SetPartPath(partPath);
    ugd.SetProbeEnabled(probe);
  };
  if (protocol == 0) {
    flasher::CvKitUgd ugd(logPath);
    setUp(ugd);
    ugd.SetLoaderName(flasher::kLoaderRomSst16);
    ugd.SetAddress(1);
    result = ugd.RunLoaderUpgrade();
    sent = ugd.BytesSent(), length = ugd.DataLength(), state = ugd.State();
  } else if (protocol == 1) {
    flasher::CvKitOV3Ugd ugd(logPath);
    setUp(ugd);
    ugd.SetPartType("appl");
    ugd.SetTargetFileName("vKit_appl.bin");
    ugd.SetLastPart(lastPart);
    ugd.SetFrameSize(frameSize);
    result = ugd.RunPacketUpgrade();
    sent = ugd.BytesSent(), length = ugd.DataLength(), state = ugd.State();
  } else {
    flasher::CvKitOVUgdUSBV1 ugd(logPath);
    setUp(ugd);
    ugd.SetBulkFlag(true);
    ugd.SetFrameSize(frameSize);
    result = ugd.RunBulkUpgrade();
    sent = ugd.BytesSent(), length = ugd.DataLength(), state = ugd.State();
  }
  g_running = nullptr;
  using namespace flasher;
  FUZZ_CHECK(result == kUpgradeOk || result == kUpgradeNextPart || result == kUpgradeAborted ||
                 result == kUpgradeFileError || result == kUpgradeOpenFailed ||
                 result == kUpgradeTooManyErrors || result == kUpgradeUnexpectedByte ||
                 result == kUpgradeTimeout || result == kUpgradeBadParameter ||
                 result == kUpgradeBadAnswer,
             "a verdict the window does not know");
  FUZZ_CHECK(state == kStateFinished, "the run ended without finishing");
  FUZZ_CHECK(sent >= 0 && sent <= length, "more bytes counted as sent than the part has");
  if (result == kUpgradeOk || result == kUpgradeNextPart)
    FUZZ_CHECK(sent == length && length == partSize, "success before the whole part was sent");
  return 0;
}
