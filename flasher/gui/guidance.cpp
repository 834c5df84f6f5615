/*
 * Builds the guidance text and control flags from one snapshot of the window's state. It gives one
 * status line first, then optional notes for the bulk-to-serial box and the application/kernel
 * choice, then one firmware line. flashEnabled is set only on the two final paths, so every early
 * return leaves FLASH disabled.
 */
#include "flasher/gui/guidance.h"

#include "flasher/messages.h"
#include "flasher/products.h"

namespace flasher::gui {

Guidance MakeGuidance(const GuidanceInput& in) {
  Guidance g;
  auto add = [&](Msg id) { g.text += MessageText(id, in.chinese); };
  const int family = EngineFamilyOf(in.engine);

  if (in.bootLoader) {
    add(Msg::BootLoaderWaiting);
    // Nothing is guessed: a boot loader does not say which engine it is.
    if (!in.engineKnown) {
      add(Msg::ChooseProductForBootLoader);
      return g;
    }
  } else {
    add(in.deviceIdentified ? Msg::Connected : Msg::NotConnected);
  }
  // Port 0 is the data pipe, so the bulk-to-serial check is offered only on a serial port with a
  // bulk-family engine.
  if (in.port > 0 && family == kFamilyBulk) {
    g.showBulkToSerial = true;
    add(Msg::CheckBulkToSerial);
  }
  if (family == kFamilyPacket) {
    g.showApplicationKernel = true;
    // A kit and its two failure kinds skip the application/kernel prompt; no file or a plain image
    // still asks for it.
    if (in.firmware != FirmwareKind::Kit && in.firmware != FirmwareKind::DamagedKit &&
        in.firmware != FirmwareKind::UnpackedPart) {
      add(Msg::SelectAppOrKernel);
    }
  }

  switch (in.firmware) {
    case FirmwareKind::None:
      add(Msg::LoadFirmware);
      return g;
    case FirmwareKind::DamagedKit:
      add(Msg::KitCrcMismatch);
      return g;
    case FirmwareKind::UnpackedPart:
      add(Msg::KitUnpackFailed);
      return g;
    case FirmwareKind::Kit:
      if (!in.kitFitsEngine) {
        add(Msg::KitEngineMismatch);
        // A kit made for another engine hides the application/kernel choice again, even for a
        // packet-family engine.
        g.showApplicationKernel = false;
        return g;
      }
      break;
    case FirmwareKind::PlainImage:
      if (in.firstWordCheck < 0) {
        add(Msg::ImageEngineMismatch);
        return g;
      }
      if (in.firstWordCheck > 0) add(Msg::ImageEngineMismatch);  // a warning: flashing goes on
      break;
  }

  // In the boot loader, the continue line replaces the ready line, and the connect hint is never
  // added.
  if (in.bootLoader) {
    add(Msg::ContinueUpgrade);
    g.flashEnabled = true;
    return g;
  }
  add(Msg::ReadyToFlash);
  if (!in.deviceIdentified) add(Msg::ConnectWhenProbing);
  g.flashEnabled = true;
  return g;
}

}  // namespace flasher::gui
