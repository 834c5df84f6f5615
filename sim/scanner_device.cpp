/*
 * Simulates the scanner's reaction to host bytes: OnBytes and OnTick pass input through splitter_,
 * and Handle routes each resulting message to a probe reply, HandleFrame (queries, picture
 * requests, framed sets) or HandleText (set batches, stand-alone commands). Start must run first,
 * since it builds state_ and opens the record and state files. Accepted changes are followed by
 * SaveState, and every message is logged to record_, with a note when refused or ignored.
 * uploading_ and unlocked_ carry over between messages until OnReconnect clears them.
 */
#include "sim/scanner_device.h"

#include <cstdio>

#include "sim/picture.h"
#include "sim/query_answers.h"
#include "sim/scan_format.h"
#include "sim/set_codes.h"
#include "sim/state_file.h"
#include "sim/symbologies.h"
#include "sim/wire_bytes.h"

namespace sim {
namespace {

// Empty forget set, passed to ApplySetBatch when no fault settings are configured.
const std::set<std::string> kForgetNothing;
constexpr const char* kSaveUserDefault = "qxt0001150;";
constexpr const char* kLoadUserDefault = "qxt0001160;";
constexpr const char* kLoadFactoryDefault = "qxt0001000;";
constexpr const char* kCloseProgrammingCode = "qxt0006000;";
constexpr const char* kOpenProgrammingCode = "qxt0006010;";

// Written by the host during a picture upload to stop it.
constexpr uint8_t kCancelUpload = 0x27;

// Device-information strings hold at most 20 bytes.
constexpr size_t kMaxInfoString = 20;

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

void SendByte(ByteSink& out, uint8_t b) {
  out.Send(&b, 1);
}

}  // namespace

ScannerDevice::ScannerDevice(DeviceConfig config) : config_(std::move(config)) {}

// An existing state file overrides the defaults and the applied identity and restores any saved
// user default; a missing one is written at once with no user default. Any file failure stops the
// start.
bool ScannerDevice::Start(std::string* error) {
  state_ = FactoryDefaults(config_.factoryLine);
  ApplyIdentity(config_.identity, &state_);
  if (!config_.recordPath.empty() && !record_.Open(config_.recordPath, error)) return false;
  if (config_.statePath.empty()) return true;
  StoredState stored;
  bool exists = false;
  if (!LoadStateFile(config_.statePath, &stored, &exists, error)) return false;
  if (exists) {
    state_ = stored.current;
    hasUserDefault_ = stored.userDefault.has_value();
    if (hasUserDefault_) userDefault_ = *stored.userDefault;
    return true;
  }
  std::string why;
  if (!SaveStateFile(config_.statePath, {state_, std::nullopt}, &why)) {
    if (error) *error = "cannot write state file " + config_.statePath + ": " + why;
    return false;
  }
  return true;
}

void ScannerDevice::SaveState() {
  // Without a state path nothing persists; a failed write is only reported on stderr.
  if (config_.statePath.empty()) return;
  StoredState stored{state_, std::nullopt};
  if (hasUserDefault_) stored.userDefault = userDefault_;
  std::string why;
  if (!SaveStateFile(config_.statePath, stored, &why)) {
    std::fprintf(stderr, "scanner-sim: cannot save state to %s: %s\n", config_.statePath.c_str(),
                 why.c_str());
  }
}

bool ScannerDevice::AcceptsLine(const LineState& line) const {
  // With checking off or a non-serial line any line is accepted; otherwise baud and stop bits must
  // equal slots (188, 1) and (188, 4).
  if (!config_.checkLine || !line.serial) return true;
  return line.baud == static_cast<int>(state_.Get(188, 1)) &&
         line.stopBits == static_cast<int>(state_.Get(188, 4));
}

void ScannerDevice::OnReconnect() {
  // A command the host finished before it went is carried out, as a real scanner would; its
  // answer has nobody to go to.
  class NoHost : public ByteSink {
   public:
    void Send(const uint8_t*, size_t) override {}
    void HangUp() override {}
  } nowhere;
  std::vector<HostMessage> messages;
  splitter_.CompleteText(&messages);
  for (const auto& m : messages) Handle(m, nowhere);
  // Then the splitter starts empty and the unlock and upload flags drop, so the next host begins
  // from scratch.
  splitter_.Reset();
  unlocked_ = false;
  uploading_ = false;
}

void ScannerDevice::OnBytes(const uint8_t* data, size_t count, const LineState&, ByteSink& out) {
  std::vector<HostMessage> messages;
  // The upload is over once the sink has nothing pending; from then on input is parsed normally.
  if (uploading_ && out.PendingBytes() == 0) uploading_ = false;
  if (uploading_) {
    // While the picture streams out, the only byte that means anything is the cancel byte.
    for (size_t i = 0; i < count; ++i) {
      if (data[i] != kCancelUpload) continue;
      out.DiscardPending();
      uploading_ = false;
      record_.Write({kCancelUpload}, "upload cancelled");
      // Bytes before the cancel byte are dropped and those after it are parsed; a read without one
      // is dropped whole.
      splitter_.Feed(data + i + 1, count - i - 1, lastNowMs_, &messages);
      break;
    }
    for (const auto& m : messages) Handle(m, out);
    return;
  }
  splitter_.Feed(data, count, lastNowMs_, &messages);
  for (const auto& m : messages) Handle(m, out);
}

void ScannerDevice::OnTick(uint64_t nowMs, const LineState&, ByteSink& out) {
  lastNowMs_ = nowMs;
  std::vector<HostMessage> messages;
  splitter_.OnIdle(nowMs, &messages);
  for (const auto& m : messages) Handle(m, out);
}

void ScannerDevice::Handle(const HostMessage& m, ByteSink& out) {
  switch (m.kind) {
    case HostMessage::Kind::kProbe:
      record_.Write(m.raw);
      SendByte(out, kProbeAnswer);
      break;
    case HostMessage::Kind::kFrame:
      HandleFrame(m, out);
      break;
    case HostMessage::Kind::kText:
      HandleText(m, out);
      break;
    case HostMessage::Kind::kNoise:
      record_.Write(m.raw, "ignored");
      break;
  }
}

void ScannerDevice::HandleFrame(const HostMessage& m, ByteSink& out) {
  // A bad checksum gets no reply at all, not even a NAK.
  if (!m.checksumOk) {
    record_.Write(m.raw, "bad checksum");
    return;
  }
  const std::string& p = m.payload;
  // Tests run in order: framed probe, picture request by payload shape, command-type queries, then
  // other command frames as sets; any other frame type is ignored.
  if (m.frameType == kFrameTypeProbe && p == kFramedProbePayload) {
    record_.Write(m.raw);
    SendByte(out, kAck);
  } else if (p.size() == 3 && p[0] == kImageMark && p[2] == 0) {
    // The picture request carries the frame type the host's transport is set to; any is taken.
    record_.Write(m.raw);
    SendPicture(p, out);
  } else if (m.frameType == kFrameTypeCommand && !p.empty() && p[0] == kQueryMark) {
    record_.Write(m.raw);
    SendQueryAnswer(p.substr(1), out);
  } else if (m.frameType == kFrameTypeCommand) {
    HandleFramedSet(m, out);
  } else {
    record_.Write(m.raw, "ignored");
  }
}

void ScannerDevice::SendQueryAnswer(const std::string& query, ByteSink& out) {
  const FaultSettings* f = config_.faults;
  // A muted query and an unknown query both get no reply.
  if (f && f->mute.count(query)) return;
  auto answer = AnswerQuery(state_, query);
  if (!answer) return;
  if (f && f->overlong.count(query)) answer->resize(kOverlongAnswerLen, '\x55');
  std::vector<uint8_t> frame = BuildAnswerFrame(*answer);
  if (f && f->strayBefore.count(query)) {
    frame.insert(frame.begin(), kStrayBytes, kStrayBytes + sizeof kStrayBytes - 1);
  }
  // One write, as a device sends an answer in one go.
  out.Send(frame.data(), frame.size());
}

void ScannerDevice::HandleFramedSet(const HostMessage& m, ByteSink& out) {
  using namespace slots;
  const std::string& p = m.payload;
  auto refuse = [&](const char* why) {
    record_.Write(m.raw, why);
    SendByte(out, kNak);
  };
  // Refusal is checked first, so even the unlock token is NAKed while refusing.
  if (Refusing()) return refuse("nak");
  if (p == kUnlockToken) {
    unlocked_ = true;
    record_.Write(m.raw);
    SendByte(out, kAck);
    return;
  }
  struct Target {
    const char* keyword;
    int slot;
    bool needsUnlock;
  };
  static constexpr Target kTargets[] = {
      {"ESN=", kEsn, false}, {"S/N=", kSerialNumber, true}, {"DATE=", kManufactureDate, true}};
  for (const auto& t : kTargets) {
    if (!StartsWith(p, t.keyword)) continue;
    const std::string value = p.substr(std::string(t.keyword).size());
    // The lock test precedes the length test, so a locked over-long write logs "locked"; the
    // unlock is used up only once both pass.
    if (t.needsUnlock && !unlocked_) return refuse("locked");
    if (value.size() > kMaxInfoString) return refuse("too long");
    // Each manufacturing write needs its own unlock.
    if (t.needsUnlock) unlocked_ = false;
    state_.SetText(kInfoBlock, t.slot, kInfoStringSlots, value, false);
    record_.Write(m.raw);
    SaveState();
    SendByte(out, kAck);
    return;
  }
  record_.Write(m.raw, "ignored");
}

void ScannerDevice::HandleText(const HostMessage& m, ByteSink& out) {
  const std::string& text = m.payload;
  // Restore and set-batch commands are NAKed while Refusing(); stand-alone commands bypass that
  // check.
  if (text == kRestoreCodeIdsCommand) {
    if (Refusing()) {
      record_.Write(m.raw, "nak");
      SendByte(out, kNak);
      return;
    }
    RestoreDefaultCodeIds(&state_);
    record_.Write(m.raw);
    SaveState();
    SendByte(out, kAck);
  } else if (StartsWith(text, kStandalonePrefix)) {
    HandleStandalone(m);
  } else if (StartsWith(text, kSetBatchPrefix)) {
    if (Refusing()) {
      record_.Write(m.raw, "nak");
      SendByte(out, kNak);
      return;
    }
    const BatchResult result =
        ApplySetBatch(text, &state_, config_.faults ? config_.faults->forget : kForgetNothing);
    if (!result.accepted) {
      record_.Write(m.raw, "nak: " + result.error);
      SendByte(out, kNak);
      return;
    }
    record_.Write(m.raw);
    SaveState();
    // The ACK goes out before any hang-up that follows, so the host still learns the batch was
    // accepted.
    SendByte(out, kAck);
    // A new interface or line takes effect at once: the host loses the device until it
    // reconnects with the new settings.
    if (result.interfaceChanged) out.HangUp();
  } else {
    record_.Write(m.raw, "ignored");
  }
}

void ScannerDevice::HandleStandalone(const HostMessage& m) {
  // Stand-alone commands are not answered; the host does not wait for anything.
  const std::string& text = m.payload;
  // Snapshot taken before any change, so keepIdentity can restore info slots 1 onward and (191, 0)
  // after a default loads; info slot 0 comes from the loaded state.
  const DeviceState identityHolder = state_;
  auto keepIdentity = [&] {
    // Manufacturing data and the sensor are not part of any configuration.
    for (int slot = 0; slot < DeviceState::BlockSize(slots::kInfoBlock); ++slot) {
      if (slot == 0) continue;
      state_.Set(slots::kInfoBlock, slot, identityHolder.Get(slots::kInfoBlock, slot));
    }
    state_.Set(191, 0, identityHolder.Get(191, 0));
  };
  if (text == kSaveUserDefault) {
    userDefault_ = state_;
    hasUserDefault_ = true;
  } else if (text == kLoadUserDefault) {
    if (hasUserDefault_) state_ = userDefault_;
    keepIdentity();
  } else if (text == kLoadFactoryDefault) {
    state_ = FactoryDefaults(config_.factoryLine);
    keepIdentity();
  } else if (text == kCloseProgrammingCode) {
    programmingCodeOpen_ = false;
  } else if (text == kOpenProgrammingCode) {
    programmingCodeOpen_ = true;
  } else {
    // Other stand-alone texts go through ApplySetBatch without forget faults; a rejected one is
    // logged and not saved.
    const BatchResult result = ApplySetBatch(text, &state_);
    if (!result.accepted) {
      record_.Write(m.raw, "ignored: " + result.error);
      return;
    }
  }
  // Every recognised command is logged and saved, including a user-default save, which SaveState
  // writes with the current state.
  record_.Write(m.raw);
  SaveState();
}

void ScannerDevice::SendPicture(const std::string& payload, ByteSink& out) {
  const int shift = static_cast<uint8_t>(payload[1]);
  auto pixels =
      CapturedPicture(SensorSize(static_cast<int>(state_.Get(191, 0))), shift, config_.picture);
  // A negative imageCut sends the whole picture; otherwise it caps the byte count.
  if (config_.imageCut >= 0 && pixels.size() > static_cast<size_t>(config_.imageCut)) {
    pixels.resize(static_cast<size_t>(config_.imageCut));
  }
  // An empty picture sends nothing and leaves uploading_ off.
  if (pixels.empty()) return;
  out.Send(pixels.data(), pixels.size());
  // Set after the send, so OnBytes watches for the cancel byte until the sink drains.
  uploading_ = true;
}

bool ScannerDevice::Scan(const std::string& symbologyName, const std::vector<std::string>& data,
                         ByteSink& out, std::string* error) {
  const Symbology* symbology = FindSymbology(symbologyName);
  if (!symbology) {
    *error = "unknown symbology \"" + symbologyName + "\" (known: " + SymbologyNames() + ")";
    return false;
  }
  if (!state_.Get(symbology->enableBlock, symbology->enableSlot)) {
    *error = std::string(symbology->name) + " is disabled on the device";
    return false;
  }
  std::string burst;
  // All data items are formatted and sent in one Send as a single burst.
  for (const auto& d : data) burst += FormatScan(state_, *symbology, d);
  out.Send(burst);
  return true;
}

}  // namespace sim
