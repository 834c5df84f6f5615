#pragma once

// Window ids of Burnwell's main window: the control ids of the flasher's dialog template, so that
// tests and tools find every control by the number its users and documents know.
namespace flasher::gui {

enum ControlId : int {
  kIdExit = 2,
  kIdBrowse = 1001,
  kIdFlash = 1003,
  kIdFirmwarePath = 1042,
  kIdDeviceInfo = 1025,
  kIdFirmwareLabel = 1022,
  kIdPortList = 1034,
  kIdProductList = 1035,
  kIdProgress = 1047,
  kIdDeviceInfoLabel = 1053,
  kIdProductLabel = 1054,
  kIdMessages = 1055,
  kIdBulkToSerial = 1058,
  kIdApplication = 1059,
  kIdKernel = 1060,
  kIdPortLabel = 1061,
  // Not in the template: Linux has no system menu to carry the About item.
  kIdAbout = 1100,
  kIdRate = 1101,  // rate and time left beside the progress bar
};

// Ids of the firmware open dialog's own controls.
enum OpenDialogId : int {
  kIdOpenFileList = 1200,
  kIdOpenInformation = 1201,
  kIdOpenProducts = 1202,
  kIdOpenAll = 1203,
};

constexpr int kUpgradeTimerId = 500;
constexpr int kUpgradeTimerMs = 10;

}  // namespace flasher::gui
