/*
 * Routes each received chunk to one of three places: the running boot machine, a listener for a
 * damaged application, or the application device with upgrade request frames carved out of its
 * byte stream. A request frame is 0x7E, 0x00, a big-endian length, the payload and one checksum
 * byte, so a whole frame is length + 5 bytes. After every boot machine step, AfterBootStep drops a
 * machine that lost power or finished, and sets appDamaged_, which keeps later bytes away from the
 * application until a part is completed. pendingFrame_ is shared by the application and damaged
 * paths and is emptied on a power cut so a half frame never crosses modes.
 */
#include "sim/boot/boot_device.h"

#include <string>

#include "sim/boot/bulk_boot.h"
#include "sim/boot/loader_boot.h"
#include "sim/boot/packet_boot.h"

namespace sim::boot {
namespace {

// Only this byte opens a frame; any other byte met outside a frame is plain application data.
constexpr uint8_t kFrameStart = 0x7E;
constexpr uint8_t kAck = 0x06;
// A length field above this ends collection at the four header bytes instead of waiting for that
// many bytes.
constexpr size_t kMaxRequest = 600;

std::vector<uint8_t> Payload(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace

BootDevice::BootDevice(const EngineProfile& engine, std::unique_ptr<ByteHandler> app)
    : engine_(engine), app_(std::move(app)) {
  // Options() is read here, so option parsing must be finished before the device is built; with
  // --boot-start boot the loader owns the line from the first byte.
  if (Options().startInBoot) EnterBootLoader();
}

void BootDevice::EnterBootLoader() {
  if (engine_.protocol == BootProtocol::kPacket) {
    // A --boot-type of 0 or more overrides the engine's own type; the default -1 keeps it, e.g. an
    // engine with type 20 and no option gets 20.
    const int type = Options().bootType >= 0 ? Options().bootType : engine_.bootType;
    boot_ = std::make_unique<PacketBoot>(type);
  } else {
    // Every engine that is not a packet engine gets the loader-upgrade machine.
    boot_ = std::make_unique<LoaderBoot>();
  }
}

void BootDevice::OnBytes(const uint8_t* data, size_t count, const LineState& line, ByteSink& out) {
  if (boot_) {
    boot_->OnBytes(data, count, line, out);
    // AfterBootStep may reset boot_, so nothing touches it after this call.
    AfterBootStep();
    return;
  }
  if (appDamaged_) {
    OnDamagedBytes(data, count, line, out);
    return;
  }
  OnApplicationBytes(data, count, line, out);
}

void BootDevice::OnTick(uint64_t nowMs, const LineState& line, ByteSink& out) {
  if (boot_) {
    boot_->OnTick(nowMs, out);
    AfterBootStep();
  }
  // The application keeps ticking while a loader runs; only a damaged application is silent.
  if (!appDamaged_) app_->OnTick(nowMs, line, out);
}

void BootDevice::AfterBootStep() {
  // A power cut is checked first because the machine is discarded at once and its other flags no
  // longer matter.
  if (boot_->PowerWasCut()) {
    // Whether the lost machine was a bulk one decides how OnDamagedBytes answers a later '?'
    // probe.
    bulkWasRunning_ = dynamic_cast<BulkBoot*>(boot_.get()) != nullptr;
    boot_.reset();
    pendingFrame_.clear();
    appDamaged_ = true;
    return;
  }
  // The flag is read once here: a completed part repairs the application, unless --boot-stays
  // keeps appDamaged_ true.
  if (boot_->TakeCompletedPart()) appDamaged_ = Options().bootStays;
  if (boot_->ExitToApplication()) {
    bulkWasRunning_ = dynamic_cast<BulkBoot*>(boot_.get()) != nullptr;
    boot_.reset();
  }
}

void BootDevice::OnDamagedBytes(const uint8_t* data, size_t count, const LineState& line,
                                ByteSink& out) {
  // A probe that arrives within 50 ms of the last '<' counts as one already answered.
  constexpr uint64_t kProbeInFlightMs = 50;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t byte = data[i];
    // Only a '?' outside a frame being collected is a probe.
    if (pendingFrame_.empty() && byte == '?') {
      if (!bulkWasRunning_) {
        // The interrupted boot loader takes over the line, this probe included.
        EnterBootLoader();
        // The chunk is passed from the probe on, so the new loader sees the '?' itself.
        boot_->OnBytes(data + i, count - i, line, out);
        AfterBootStep();
        return;
      }
      // A bulk boot loader waits for its request; it answers a probe with its readiness.
      if (NowMs() - lastReadyMs_ > kProbeInFlightMs) {
        lastReadyMs_ = NowMs();
        out.Send("<");
      }
      continue;
    }
    // In this mode any other byte outside a frame is ignored.
    if (pendingFrame_.empty() && byte != kFrameStart) continue;
    pendingFrame_.push_back(byte);
    if (pendingFrame_.size() < 4) continue;
    // Example: header 7E 00 00 0D gives length 13, so the frame is complete at 18 bytes, which
    // fits the 13-character "~UpgradeV1.0~".
    const size_t length = static_cast<size_t>(pendingFrame_[2]) * 256 + pendingFrame_[3];
    if (length > kMaxRequest || pendingFrame_.size() == length + 5) {
      // The checksum is not checked here; only the payload text decides. An over-long frame ends
      // at four bytes with an empty payload.
      const std::string payload =
          pendingFrame_.size() > 5 ? std::string(pendingFrame_.begin() + 4, pendingFrame_.end() - 1)
                                   : std::string();
      pendingFrame_.clear();
      if (payload == "~UpgradeV1.0~") {
        boot_ = std::make_unique<BulkBoot>(out);
        // The rest of the chunk goes to the new bulk machine, which drops it while it still waits
        // for its timed '<'.
        if (i + 1 < count) boot_->OnBytes(data + i + 1, count - i - 1, line, out);
        return;
      }
    }
  }
}

void BootDevice::OnApplicationBytes(const uint8_t* data, size_t count, const LineState& line,
                                    ByteSink& out) {
  // Marks the first byte not yet handed to the application, so each run of plain bytes goes out in
  // one call.
  size_t plainStart = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t byte = data[i];
    if (pendingFrame_.empty() && byte != kFrameStart) {
      // With the stay-app fault every probe is answered here; the plain bytes before it are
      // flushed first to keep the order.
      if (byte == '?' && Options().fault == BootFault::kStayApp) {
        // An application that keeps answering: two '!' for every probe.
        if (i > plainStart) app_->OnBytes(data + plainStart, i - plainStart, line, out);
        plainStart = i + 1;
        out.Send("!!");
      }
      continue;
    }
    // When a frame opens, the plain bytes before it reach the application before any frame
    // handling.
    if (pendingFrame_.empty() && i > plainStart) {
      app_->OnBytes(data + plainStart, i - plainStart, line, out);
    }
    pendingFrame_.push_back(byte);
    // Frame bytes never count as plain bytes; if the frame is not a request it is handed over
    // whole below.
    plainStart = i + 1;
    if (pendingFrame_.size() < 4) continue;
    const size_t length = static_cast<size_t>(pendingFrame_[2]) * 256 + pendingFrame_[3];
    if (length > kMaxRequest || pendingFrame_.size() == length + 5) {
      std::vector<uint8_t> frame;
      frame.swap(pendingFrame_);
      // A frame with a non-zero second byte, a wrong checksum, an unknown payload, or an over-long
      // length (four bytes only) goes to the application as it was collected.
      if (!OnRequestFrame(frame, out)) app_->OnBytes(frame.data(), frame.size(), line, out);
      if (boot_) {
        // The rest of this chunk already belongs to the boot loader.
        if (i + 1 < count) boot_->OnBytes(data + i + 1, count - i - 1, line, out);
        return;
      }
    }
  }
  // Plain bytes after the last frame; a frame still open stays in pendingFrame_ for the next
  // chunk.
  if (pendingFrame_.empty() && plainStart < count) {
    app_->OnBytes(data + plainStart, count - plainStart, line, out);
  }
}

bool BootDevice::OnRequestFrame(const std::vector<uint8_t>& frame, ByteSink& out) {
  if (frame.size() < 5 || frame[1] != 0x00) return false;
  // The checksum starts at 0xFF and XORs every byte from the length field through the last payload
  // byte; e.g. "3G" (00 02 33 47) gives 0x89.
  uint8_t sum = 0xFF;
  for (size_t i = 2; i + 1 < frame.size(); ++i) sum ^= frame[i];
  if (sum != frame.back()) return false;
  const std::string payload(frame.begin() + 4, frame.end() - 1);
  // The ACK goes out even under the stay-app fault, but only without it does the loader take over.
  if (payload == "~upDate~") {
    const uint8_t ack = kAck;
    out.Send(&ack, 1);
    if (Options().fault != BootFault::kStayApp) EnterBootLoader();
    return true;
  }
  if (payload == "~UpgradeV1.0~") {
    // No ACK here: the bulk machine sends its own in its constructor.
    boot_ = std::make_unique<BulkBoot>(out);
    return true;
  }
  if (payload == "3G") {
    // Answer frame: 0x02 0x00 LEN, a first payload byte that carries no data, the text, CHK.
    const std::vector<uint8_t> text = Payload(std::string("G") + engine_.infoText);
    // The length counts the leading 'G' as well: a 30-character info text gives 00 1F.
    std::vector<uint8_t> answer = {0x02, 0x00, static_cast<uint8_t>(text.size() >> 8),
                                   static_cast<uint8_t>(text.size() & 0xFF)};
    answer.insert(answer.end(), text.begin(), text.end());
    uint8_t chk = 0xFF;
    // The same XOR checksum as requests, from the length field through the last text byte.
    for (size_t i = 2; i < answer.size(); ++i) chk ^= answer[i];
    answer.push_back(chk);
    out.Send(answer.data(), answer.size());
    return true;
  }
  return false;
}

}  // namespace sim::boot
