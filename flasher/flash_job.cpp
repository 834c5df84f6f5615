/*
 * Turns a firmware file into an ordered list of parts and writes them to a device one at a time,
 * while other threads read the progress. LoadFirmware parses the file once; for a valid kit it
 * records each unpacked part together with its type text. Prepare then checks that kit or plain
 * image against the requested engine and fills parts_. Run must follow a successful Prepare. It
 * picks the upgrade object by engine family, publishes it in current_ for Stop and the progress
 * getters, runs each part through RunPart, keeps the upgrade record current and may wait for the
 * device to come back.
 */
#include "flasher/flash_job.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "flasher/device_exchanges.h"
#include "flasher/kit_ov3_ugd.h"
#include "flasher/kit_usb_ugd.h"
#include "flasher/messages.h"
#include "flasher/products.h"
#include "flasher/upgrade_record.h"
#include "platform/clock.h"

namespace flasher {
namespace {

// Each part starts with this frame size; RunPart raises it only for bulk or packet upgrades over
// the pipe.
constexpr int kDefaultFrameSize = 1024;
constexpr int kBulkFrameSize = 4000;
constexpr int kPacketPipeFrameSize = 8180;
constexpr int kPauseBetweenPartsMs = 200;

// Builds the type text that RunPart and the upgrade receive. Any type other than "flah" is
// returned as is, while "flah" gains its flash slot and a CRLF: slot 3 gives "flah:3\r\n". RunPart
// compares only the first four characters, so both forms start with the bare type.
std::string PartTypeText(const KitTrailer& trailer, int i) {
  const std::string type = trailer.EntryType(i);
  if (type != "flah") return type;
  char text[32];
  std::snprintf(text, sizeof text, "flah:%d\r\n", trailer.EntryFlashSlot(i));
  return text;
}

}  // namespace

// Resets *firmware first, so a failed load never keeps fields of an earlier file. A file that
// parses as no kit but still carries the kit magic counts as an unpack failure. Any other non-kit
// result is taken as a plain image.
FirmwareCheck LoadFirmware(const std::string& path, const std::string& unpackDir,
                           LoadedFirmware* firmware) {
  *firmware = LoadedFirmware{};
  firmware->path = path;
  firmware->unpackDir = unpackDir;
  const int parsed = ParseKit(path, &firmware->trailer, unpackDir);
  const KitTrailer& trailer = firmware->trailer;
  if (parsed == kKitUnreadable) return FirmwareCheck::Unreadable;
  if (parsed == kKitCrcMismatch) return FirmwareCheck::CrcMismatch;
  if (parsed == kKitNotAKit && trailer.HasMagic()) return FirmwareCheck::UnpackFailed;
  if (parsed == kKitValid) {
    firmware->isKit = true;
    // Each kit part pairs its unpacked file path, keyed by the raw entry type, with the type text
    // from PartTypeText.
    for (int i = 0; i < trailer.PartCount(); ++i) {
      firmware->kitParts.push_back(
          {UnpackedPartPath(unpackDir, trailer.EntryType(i)), PartTypeText(trailer, i)});
    }
    return FirmwareCheck::Ok;
  }
  if (trailer.EntrySize(0) == 0) return FirmwareCheck::Unreadable;  // an empty file
  return FirmwareCheck::Ok;
}

// Only a kit, or a file whose trailer carries the magic, can have left unpacked files; a plain
// image is left alone.
void RemoveUnpackedParts(const LoadedFirmware& firmware) {
  if (firmware.isKit || firmware.trailer.HasMagic())
    RemoveUnpackedFiles(firmware.unpackDir, firmware.trailer);
}

// Delegates to the overload below when the load is Ok; otherwise it returns the load's result with
// parts_ empty, so a later Run loops over no parts.
FirmwareCheck FlashJob::Prepare(const FlashRequest& request) {
  LoadedFirmware firmware;
  const FirmwareCheck loaded = LoadFirmware(request.firmwarePath, request.unpackDir, &firmware);
  if (loaded == FirmwareCheck::Ok) return Prepare(request, firmware);
  // Nothing to flash; Cleanup still removes what was unpacked before the check failed.
  request_ = request;
  firmware_ = std::move(firmware);
  parts_.clear();
  return loaded;
}

// request_ and firmware_ are stored before any check, so Cleanup and the accessors see this file
// even on EngineMismatch. A kit must fit the engine as a whole. A plain image is judged by
// CheckFirstWord: a negative value rejects it, 1 gives Warning and other values give Ok.
FirmwareCheck FlashJob::Prepare(const FlashRequest& request, const LoadedFirmware& firmware) {
  request_ = request;
  firmware_ = firmware;
  parts_.clear();
  if (firmware.isKit) {
    if (!KitFitsEngine(request.engine, firmware.trailer)) return FirmwareCheck::EngineMismatch;
    parts_ = firmware.kitParts;
    return FirmwareCheck::Ok;
  }
  const int fit = CheckFirstWord(firmware.path, request.engine);
  if (fit < 0) return FirmwareCheck::EngineMismatch;
  parts_.push_back({firmware.path, request.kernel ? "kern" : "appl"});
  return fit == 1 ? FirmwareCheck::Warning : FirmwareCheck::Ok;
}

// The same upgrade object serves every part, so every setter is applied again for each one.
// Address 1 is the default; a "boot" part on a family at or below kFamilySstLoader uses address 0.
// A packet upgrade is told whether this is the last part and whether to exit after a boot part.
int FlashJob::RunPart(CvKitUgd& upgrade, int family, size_t index) {
  const FlashPart& part = parts_[index];
  const std::string type = part.type.substr(0, 4);
  upgrade.SetProbeEnabled(true);
  upgrade.SetAddress(1);
  auto* packet = dynamic_cast<CvKitOV3Ugd*>(&upgrade);
  if (packet != nullptr) packet->SetExitAfter(type == "boot");
  if (type == "boot" && family <= kFamilySstLoader) upgrade.SetAddress(0);
  // The stop flag is copied in, so a Stop that came between parts aborts this part at once.
  upgrade.SetAbort(stopRequested_.load());
  upgrade.SetPartPath(part.path);
  upgrade.SetPartType(part.type);
  upgrade.SetPort(request_.port);
  upgrade.SetWorkingBaud(request_.workingBaud);
  upgrade.SetBulkFlag(request_.bulkToSerial);
  if (packet != nullptr) packet->SetLastPart(index + 1 == parts_.size());
  upgrade.SetFrameSize(kDefaultFrameSize);

  // Run derives the same value when it chooses the upgrade class, so the two must agree.
  const bool onPipe = request_.port == 0 || request_.bulkToSerial;
  if (family == kFamilyBulk && onPipe) {
    upgrade.SetFrameSize(kBulkFrameSize);
    return upgrade.RunBulkUpgrade();
  }
  // Over the pipe, a packet upgrade uses the large frame and port 0, even when bulkToSerial named
  // a serial port.
  if (family == kFamilyPacket) {
    if (onPipe) {
      upgrade.SetFrameSize(kPacketPipeFrameSize);
      upgrade.SetPort(0);
    }
    return upgrade.RunPacketUpgrade();
  }
  // Every other combination, including a bulk-family engine on a plain serial port, uses the
  // loader protocol.
  return upgrade.RunLoaderUpgrade();
}

// Opens the log in append mode on each call; text for a log that cannot be opened is dropped.
void FlashJob::AppendToLog(const std::string& text) const {
  std::FILE* log = std::fopen(request_.logPath.c_str(), "ab");
  if (log == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), log);
  std::fclose(log);
}

// Saves where the flash stands: the absolute firmware path, or the path as given if absolute()
// fails, plus the part index, the part count and the four-character type. An index past the last
// part records an empty type.
void FlashJob::WriteRecord(const char* protocol, size_t part) {
  if (request_.recordPath.empty()) return;
  UpgradeRecord record;
  record.port = request_.port;
  record.engine = request_.engine;
  record.product = request_.product;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(request_.firmwarePath, ec);
  record.firmwarePath = ec ? request_.firmwarePath : absolute.string();
  record.protocol = protocol;
  record.part = static_cast<int>(part);
  record.parts = static_cast<int>(parts_.size());
  record.partType = part < parts_.size() ? parts_[part].type.substr(0, 4) : "";
  record.bytesSent = BytesSent();
  SaveUpgradeRecord(request_.recordPath, record);
}

// Picks the class once for the whole job. The packet family gets the packet class; the bulk family
// on the pipe gets the USB bulk class; anything else gets the loader class, with the loader chosen
// by ROM-loader family. Except for bulk over the pipe, an identified device is first asked into
// upgrade mode.
int FlashJob::Run() {
  const int family = EngineFamilyOf(request_.engine);
  const bool onPipe = request_.port == 0 || request_.bulkToSerial;
  const char* protocol = "loader";
  if (family == kFamilyPacket) {
    upgrade_ = std::make_unique<CvKitOV3Ugd>(request_.logPath);
    protocol = "packet";
  } else if (family == kFamilyBulk && onPipe) {
    upgrade_ = std::make_unique<CvKitOVUgdUSBV1>(request_.logPath);
    protocol = "bulk";
  } else {
    upgrade_ = std::make_unique<CvKitUgd>(request_.logPath);
    upgrade_->SetLoaderName(family == kFamilyRomLoader ? kLoaderRomSst16 : kLoader7312Sst);
  }
  // Published only once upgrade_ holds the object, so readers on other threads see either nullptr
  // or a complete object.
  current_ = upgrade_.get();
  const bool usesProbe = !(family == kFamilyBulk && onPipe);
  if (usesProbe && request_.deviceIdentified && !stopRequested_.load())
    RequestUpgradeMode(request_.port, request_.baud);

  int result = kUpgradeBadParameter;
  partsWritten_ = 0;
  for (size_t i = 0; i < parts_.size(); ++i) {
    currentPart_ = static_cast<int>(i);
    // The record is written before each part starts, so an interruption during a part leaves that
    // part's index.
    WriteRecord(protocol, i);
    result = RunPart(*upgrade_, family, i);
    lastResult_ = result;
    // Counts only leading parts that succeeded: with three parts and a failure in the second, the
    // count stays 1.
    if (result >= 0) partsWritten_ = static_cast<int>(i) + 1;
    if (result < 0 || stopRequested_.load()) break;
    if (i + 1 < parts_.size()) platform::SleepMs(kPauseBetweenPartsMs);
  }
  // A stop after a successful part that is not the last still counts as an abort. With 3 parts, a
  // stop after part 0 turns its 0 result into kUpgradeAborted; a stop after the final part keeps
  // the success.
  if (stopRequested_.load() && result >= 0 && currentPart_ + 1 < static_cast<int>(parts_.size()))
    result = kUpgradeAborted;
  if (result != kUpgradeOk) {
    // Where it stopped, for the next attempt.
    WriteRecord(protocol, static_cast<size_t>(currentPart_.load()));
    lastResult_ = result;
    return result;
  }
  // Runs only after every part succeeded. verifying_ brackets the wait so the window can show it,
  // the baud is 0 for an unidentified device, and the shared stop flag lets Stop end the wait
  // early. The log receives one of three texts: verified, answered but not verified, or silent.
  if (request_.verifySeconds > 0) {
    upgrade_->CloseChannel();  // the check opens the port itself
    lastResult_ = result;      // the flash itself has succeeded: shown while the check waits
    verifying_ = true;
    verification_ = VerifyDevice(request_.port, request_.deviceIdentified ? request_.baud : 0,
                                 request_.engine, request_.verifySeconds, stopRequested_);
    verifying_ = false;
    AppendToLog(verification_.verified
                    ? std::string(MessageText(Msg::Verified, false)) + verification_.info + "\r\n"
                : verification_.answered ? MessageText(Msg::NotVerifiedEngine, false) +
                                               std::string("(") + verification_.info + ")\r\n"
                                         : MessageText(Msg::NotVerifiedSilent, false));
  }
  // A device that did not come back keeps its record: it may still wait in its boot loader.
  if (!request_.recordPath.empty() && (request_.verifySeconds <= 0 || verification_.verified))
    ClearUpgradeRecord(request_.recordPath);
  lastResult_ = result;
  return result;
}

// An upgrade object created after this call picks up the flag in RunPart.
void FlashJob::Stop() {
  stopRequested_ = true;
  if (CvKitUgd* u = current_.load()) u->SetAbort(true);
}

// Until Run publishes an upgrade object, progress reads as connecting with zero bytes.
int FlashJob::State() const {
  const CvKitUgd* u = current_.load();
  return u ? u->State() : kStateConnecting;
}
int FlashJob::BytesSent() const {
  const CvKitUgd* u = current_.load();
  return u ? u->BytesSent() : 0;
}
int FlashJob::DataLength() const {
  const CvKitUgd* u = current_.load();
  return u ? u->DataLength() : 0;
}

// Works from firmware_ alone, so it applies after either Prepare, including a failed one.
void FlashJob::Cleanup() {
  RemoveUnpackedParts(firmware_);
}

}  // namespace flasher
