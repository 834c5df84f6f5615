#pragma once

#include <string>

// The "@ " lines that tell the user what is still to do before FLASH, and which of the optional
// controls apply.
namespace flasher::gui {

// What the window knows about the chosen firmware file.
enum class FirmwareKind {
  None,          // no file chosen
  PlainImage,    // one part; its first word is checked against the engine
  Kit,           // a kit whose CRC matched
  DamagedKit,    // a kit whose CRC failed: never flashed
  UnpackedPart,  // a kit whose parts could not be written out: never flashed
};

struct GuidanceInput {
  bool chinese = false;
  bool deviceIdentified = false;
  int port = 0;  // 0 = data pipe
  std::string engine;
  FirmwareKind firmware = FirmwareKind::None;
  bool kitFitsEngine = false;  // a kit: its Engine field begins with the selected engine
  int firstWordCheck = -1;     // a plain image: -1 mismatch, 0 match, 1 suspicious match
  // The device waits in its boot loader (an upgrade was cut off). FLASH continues that upgrade
  // once the engine is known: from the upgrade's record, or from a product the user chose.
  bool bootLoader = false;
  bool engineKnown = true;
};

struct Guidance {
  std::string text;
  bool showBulkToSerial = false;
  bool showApplicationKernel = false;
  bool flashEnabled = false;  // also: the choices are complete and worth remembering
};

Guidance MakeGuidance(const GuidanceInput& input);

}  // namespace flasher::gui
